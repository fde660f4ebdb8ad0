#pragma once

// The customer archive "Archivio Clienti", shown inside the main window's work panel: the
// customers in name order with what was billed ("Dare"), collected ("Avere") and the difference
// ("Saldo"); searches, the card, the list print, the export, the labels, and the period panel of
// the account statement and the turnover.

#include "foundation/accounts/ArchivioContiForm.h"

#include <QStringList>

class QToolButton;

class TFClienti : public TArchivioConti {
    Q_OBJECT
  public:
    explicit TFClienti(QWidget *parent = nullptr); // FormCreate
    ~TFClienti() override;

    void ECodiceChange();
    void bcercaClick();         // by VAT number
    void RxSpeedButton2Click(); // by telephone
    void b2Click();             // by mobile
    void b3Click();             // by fax
    void SpeedButton3Click();   // Nuovo
    void BModificaClick();
    void SpeedButton4Click();        // Elimina
    void btnfatturatoClick(int tag); // 0 statement, 1 turnover
    void btncancelClick();
    void BCliForClick(int tag); // 0 Stampa, 1 Anteprima
    void BistogrammaClick();
    void baccontiClick();
    void BArcRidiClick();
    void bvenditeClick();
    void RxSpeedButton9Click(); // Etichette
    void bprintClick();
    void BEsportaClick();
    void BUscitaClick();

    // The balances of the current row: false when it gets none (a code of 30000 or more).
    bool saldoCorrente(double &dare, double &avere);
    // What the list print and the export show, over the rows the filter lets through.
    ElencoConti elenco();
    QStringList righeExport();
    // The turnover pages of the current customer over the panel's period.
    void disegnaFatturato(plat::Canvas &canvas);

    db::Table TVendite; // VENDITE, tag CLIENTE: the delete check
    bool ModoEstratto = true;

    QToolButton *RxSpeedButton5, *RxSpeedButton6, *RxSpeedButton7, *RxSpeedButton8, *RxSpeedButton9,
        *Bistogramma, *bacconti, *BArcRiba, *bvendite, *bstampa, *bprint, *RxSpeedButton3, *RxSpeedButton4;
    QToolButton *bcerca, *RxSpeedButton2, *b2, *b3;
    QToolButton *RxSpeedButton1, *bantep, *btncancel;

  private:
    void cerca(const QString &prompt, const QString &colonna);
    void statement(bool anteprima);
    void abilita(bool on) override;
};

extern TFClienti *FClienti;
