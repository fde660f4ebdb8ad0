#pragma once

// The receipt editor: a fiscal receipt (or, with "Attiva Buoni di Consegna", a delivery voucher)
// for a named customer. The till's screen with a customer and the customer's price list, no cash
// register, no special barcodes and no permanent mode. Stored in RICEVUTE (TIPO "Z") and ARCART_F.

#include "sales/till/Banco.h"

namespace plat {
class DBLookupCombo;
}

class TFRicepage : public TFBanco {
    Q_OBJECT
  public:
    explicit TFRicepage(QWidget *parent = nullptr);
    ~TFRicepage() override;

    void BSalvaClick() override;
    void SpeedButton3Click() override; // the receipt print, then the save
    void DBClienteChange();
    void bc1Click();

    QString Listino = QStringLiteral("1");
    bool Buoni = false;
    plat::DBLookupCombo *DBCliente;
    QToolButton *bc1;

  protected:
    void apriDocumento() override; // OpenReceipt
    QString tabellaRighe() const override { return QStringLiteral("ARCART_F"); }
    bool conReparto() const override { return false; }
    bool codiciNegozio() const override { return false; }
    int listino() const override;
    double prezzoArticolo(db::Table &articolo, bool dalPicker) override;
    bool rigaAmmessa() override;
    void scriviTestata() override;

  private:
    bool posizionaCliente() { return posizionaAnagrafica("NUMCLI"); }
    bool clienteScelto();
};

extern TFRicepage *FRicepage;
