#pragma once

// The cash journal screen "Prima Nota", embedded in the main window's work panel by PRIMA NOTA:
// the journal of the period typed in DAL and AL, the balances of cash, bank and other, the manual
// journals, the VAT schedule and the printed journal.

#include "CostruisciPrimaNota.h"
#include "db/Table.h"

#include <QWidget>

class QLabel;
class QToolButton;
namespace plat {
class CampoData;
class DBGrid;
}

class TFPrimaNota : public QWidget {
    Q_OBJECT
  public:
    explicit TFPrimaNota(db::Database *database, QWidget *parent = nullptr); // FormCreate
    ~TFPrimaNota() override; // the global forgets a form that is gone

    void FormShow(); // the set-up of one showing: this month up to today, then the build
    void BuildPrimaNota();
    void daChange();
    void RxSpeedButton1Click(); // cash journal BANK0
    void RxSpeedButton2Click(); // bank journal BANK1
    void RxSpeedButton6Click(); // other journal BANK3
    void bscadivaClick();
    void RxSpeedButton10Click(); // Stampa
    void RxSpeedButton4Click();  // Uscita

    plat::CampoData *da;
    plat::CampoData *al;
    plat::DBGrid *DBGrid;
    QLabel *t1, *t2, *t4;
    QToolButton *RxSpeedButton1, *RxSpeedButton2, *RxSpeedButton6;
    QToolButton *bscadiva, *RxSpeedButton3, *RxSpeedButton11;
    db::Table TPrimaNota;
    EsitoPrimaNota esito; // of the last build

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void mostraSaldi();
    // The rows another program changed: the balances of the rows as they are now.
    void saldiDelleRighe();
    void giornale(const QString &tabella, const QString &entrata, const QString &uscita,
                  const QString &labelE, const QString &labelU, const QString &titolo);
    db::Database *m_database;
    bool m_occupato = false;
};

extern TFPrimaNota *FPrimaNota;
