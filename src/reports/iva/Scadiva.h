#pragma once

// The monthly VAT schedule "Scadenzario mensile dell'IVA", shown by the cash journal: the twelve
// months of the chosen year with, below, the documents of the month selected, and the year and
// month prints.

#include "db/Table.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTabWidget;
class QToolButton;
namespace plat {
class DBGrid;
}

class TFScadIva : public QDialog {
    Q_OBJECT
  public:
    explicit TFScadIva(db::Database *database, QWidget *parent = nullptr); // FormCreate
    ~TFScadIva() override; // the global forgets a form that is gone

    void FormActivate(); // at each showing: the last three years, the current one computed
    void CAnnoChange();
    void CalcoloAnnuale();
    void SpeedButton3Click(); // Stampa: the year
    void bstampaClick();      // Mese: the month selected
    void BUscitaClick();

    QComboBox *CAnno;
    QLabel *lanno;
    plat::DBGrid *g1;
    QTabWidget *notebook;
    plat::DBGrid *gAcquisti, *gVendite, *gRicevute, *gBanco;
    QToolButton *RxSpeedButton2, *RxSpeedButton3, *RxSpeedButton1;
    db::Table TScadIvaA;
    db::Table QAcquisti, QVendite, QRicevute, QBanco;

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override; // FormClose

  private:
    void meseScelto(); // the detail tabs follow the month selected
    // The documents another program changed: the months computed again, the one selected kept.
    void documentiRiletti();
    void chiudi();
    bool m_calcolo = false;
};

extern TFScadIva *FScadIva;
