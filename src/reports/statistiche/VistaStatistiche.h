#pragma once

// The body the sales statistics by article and of one customer share: period, order and filters,
// the grid over TABLE5 and the three totals. The forms around it add their buttons.

#include "db/Table.h"
#include "reports/statistiche/Statistiche.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace plat {
class DBGrid;
}

class VistaStatistiche : public QWidget {
    Q_OBJECT
  public:
    // conFornitori: the supplier filter is offered (the statistics by article).
    VistaStatistiche(bool conFornitori, QWidget *parent);

    int Codice = 0; // customer; 0 = all

    // Set-up of a showing: period "Anno Corrente", order "Descrizione", filters emptied (the
    // supplier filter stays), then the computation.
    void Inizializza();
    void Chiudi(); // closes the tables
    void LoadTable();
    void RecalcTable();
    void ECodiceChange();
    void cdataChange();
    void cordineChange();
    QString TestoPeriodo() const;

    db::Table TTable5, TArticoli, TCategor, TFornitor;

    QComboBox *cdata, *cordine, *ccategorie, *cfornitori = nullptr;
    QToolButton *bclearC, *bclearf = nullptr;
    QWidget *PData;
    QLineEdit *dal, *al, *ECodice, *ecodedue, *ECerca;
    plat::DBGrid *grid;
    QLabel *lquantita, *ltotali, *lutile;
    QString Anno, Mese;

  protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

  private:
    void riempiCombo(QComboBox *combo, db::Table &t, const char *valore);
    bool Caricamento = true;
    bool m_adatta; // the statistics by article: the description takes the grid's free width
};
