#pragma once

// "Grafico di Vendita" of one article: the quantities sold by month or day, as a line or as bars,
// beside the list of the articles.

#include "db/Table.h"
#include "reports/statistiche/Grafici.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace plat {
class DBGrid;
}

class TFGrafico : public QDialog {
    Q_OBJECT
  public:
    explicit TFGrafico(QWidget *parent = nullptr);
    ~TFGrafico() override;

    void DrawChart();
    void RxSpeedButton9Click(); // Stampa
    const QImage &picture() const { return m_picture; }
    const ValoriArticolo &valori() const { return m_valori; }

    db::Table TArticoli;
    plat::DBGrid *grid;
    QLineEdit *Eart;
    QComboBox *CAnno, *CMesi;
    QRadioButton *RAnni, *RMesi, *rlLinea, *rlBarra;
    QLabel *LTotale, *paint;
    QToolButton *RxSpeedButton9, *BUscita;

  protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void done(int r) override;

  private:
    bool Caricamento = true;
    ValoriArticolo m_valori;
    QImage m_picture;
};

extern TFGrafico *FGrafico;

void ApriGrafico();
