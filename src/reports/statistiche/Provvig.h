#pragma once

// "Calcolo delle Provvigioni": the agents, the sales documents credited to the chosen one in a
// period with their totals and commissions, and the commission statement. Shown in the main
// window's work panel by the agent archive.

#include "db/Table.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace plat {
class DBGrid;
}

class TFProvvigioni : public QWidget {
    Q_OBJECT
  public:
    explicit TFProvvigioni(QWidget *parent = nullptr);
    ~TFProvvigioni() override;

    void Inizializza();
    void ResizeColumns(); // the columns share out the grids' widths
    void Seleziona();
    void RecalcTable();
    void SpeedButton3Click(); // Stampa
    void BUscitaClick();
    // The period keys of the choice; both empty for any date.
    std::pair<QString, QString> chiavi() const;
    QString testoPeriodo() const;

    db::Table TAgenti, TDetail;
    plat::DBGrid *g2, *g1;
    QComboBox *cdata;
    QWidget *PData;
    QLineEdit *dal, *al;
    QLabel *pi, *pv, *pt, *pp;
    QToolButton *SpeedButton3, *BUscita;

  protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

  private:
    bool Caricamento = true;
    QString Anno, Mese;
};

extern TFProvvigioni *FProvvigioni;

// Shows the commissions in the main window's work panel.
void ApriProvvigioni();
