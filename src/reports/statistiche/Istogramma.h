#pragma once

// "Grafico di Vendita": the histogram of invoiced, collected or profit amounts on sales, of the
// purchases or payments, or of the counter sales, by month of a year or by day of a month.

#include "reports/statistiche/Grafici.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;
class QToolButton;

class TFIstogramma : public QDialog {
    Q_OBJECT
  public:
    explicit TFIstogramma(QWidget *parent = nullptr);
    ~TFIstogramma() override;

    bool IsCliente = true;
    int Modo = 0; // 0 VENDITE, 1 ACQUISTI, 2 BANCO
    int Codice = 0;
    QString Titolo;

    void DrawChart();
    void RxSpeedButton11Click(); // Stampa
    SceltaIstogramma scelta() const;
    const QImage &picture() const { return m_picture; }
    const Valori &valori() const { return m_valori; }

    QComboBox *CAnno, *CMesi;
    QRadioButton *RAnni, *RMesi;
    QComboBox *rif;
    QLabel *LTotale, *paint, *header;
    QToolButton *RxSpeedButton11, *BUscita;

  protected:
    void showEvent(QShowEvent *e) override;

  private:
    void setUp();
    bool Caricamento = true;
    Valori m_valori;
    QImage m_picture;
};

extern TFIstogramma *FIstogramma;

// Opens the histogram modally: modo 0 sales (isCliente true), 1 purchases (false), 2 counter
// sales; codice the customer or supplier, 0 for all; titolo drawn at the top right.
void ApriIstogramma(int modo, int codice, bool isCliente, const QString &titolo);
