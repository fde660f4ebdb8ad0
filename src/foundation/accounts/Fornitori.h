#pragma once

// The supplier archive "Archivio Fornitori", shown inside the main window's work panel: the
// suppliers in name order with what was paid to them ("Dare"), what they billed ("Avere") and the
// difference ("Saldo"); the card, the list print, the export and the account statement.

#include "foundation/accounts/ArchivioConti.h"
#include "db/Table.h"

#include <QStringList>
#include <QWidget>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace plat {
class DBGrid;
}

class TFFornitori : public QWidget {
    Q_OBJECT
  public:
    explicit TFFornitori(QWidget *parent = nullptr); // FormCreate
    ~TFFornitori() override;

    void FormShow();
    void OpenArchive();
    void RecalcTotals();
    void ENomeChange();
    void SpeedButton3Click(); // Nuovo
    void BModificaClick();
    void SpeedButton4Click(); // Elimina
    void BistogrammaClick();
    void RxSpeedButton1Click(); // Acconti
    void BArcRidiClick();
    void RxSpeedButton8Click(); // period panel
    void RxSpeedButton4Click(); // the statement
    void btncancelClick();
    void bprintClick();
    void RxSpeedButton10Click(); // Esporta
    void BUscitaClick();

    ElencoConti elenco();
    QStringList righeExport();

    db::Table TTable; // FORNITOR, tag NOME

    plat::DBGrid *g1;
    QLineEdit *ENome, *Ecodice;
    QLabel *pd, *pa, *ps;
    QToolButton *RxSpeedButton5, *RxSpeedButton6, *RxSpeedButton7, *Bistogramma, *RxSpeedButton1, *BArcRiba,
        *RxSpeedButton8, *bprint, *RxSpeedButton3, *RxSpeedButton2;
    QFrame *PnFatturato;
    QLabel *pr1;
    QLineEdit *dei, *def;
    QToolButton *RxSpeedButton4, *btncancel;
    QWidget *ToolBar;

    // The name column takes the grid's width less the other columns; the name search as wide.
    void LayoutArchive();

  protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void abilita(bool on);
    SaldiConti m_saldi;
    QGridLayout *m_dettaglio = nullptr;
    int m_rigaNote = 0;
    QLabel *m_didascalia = nullptr;
    QWidget *m_note = nullptr;
};

extern TFFornitori *FFornitori;
