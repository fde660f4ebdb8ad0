#pragma once

// The supplier archive "Archivio Fornitori", shown inside the main window's work panel: the
// suppliers in name order with what was paid to them ("Dare"), what they billed ("Avere") and the
// difference ("Saldo"); the card, the list print, the export and the account statement.

#include "foundation/accounts/ArchivioContiForm.h"

#include <QStringList>

class QToolButton;

class TFFornitori : public TArchivioConti {
    Q_OBJECT
  public:
    explicit TFFornitori(QWidget *parent = nullptr); // FormCreate
    ~TFFornitori() override;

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

    QToolButton *RxSpeedButton5, *RxSpeedButton6, *RxSpeedButton7, *Bistogramma, *RxSpeedButton1, *BArcRiba,
        *RxSpeedButton8, *bprint, *RxSpeedButton3, *RxSpeedButton2;
    QToolButton *RxSpeedButton4, *btncancel;
};

extern TFFornitori *FFornitori;
