#pragma once

// The supplier card "SCHEDA FORNITORE": one row of FORNITOR edited in place. Opened by Apri on a
// new supplier or a stored one; once saved, codice() and nome() give the supplier.

#include "foundation/cards/SchedaConto.h"

class TFFornitore : public TSchedaConto {
    Q_OBJECT
  public:
    explicit TFFornitore(QWidget *parent = nullptr); // FormCreate
    ~TFFornitore() override;

    // TTable: FORNITOR, tag CODICE
    plat::DBEdit *DBCitta, *dbavere;
    plat::DBLookupCombo *dbcitt1;

  protected:
    bool leggiConto() override;
    bool verifica() override;
    bool salvaConto() override;
    QWidget *nextField(QObject *field) override;

  private:
    db::RowsAsRead m_letta; // the supplier as the card read it
};

extern TFFornitore *FFornitore;
