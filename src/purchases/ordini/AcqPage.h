#pragma once

// The supplier-order (Modo 1: ORDINI / ARCART_O) and return (Modo 2: ACQUISTI / ARCART_R)
// editor. It is the purchase editor with the line grid, overlays, picker, totals, payment fields
// and save unit of that editor; what is its own is the opening, the numbering, the transport and
// return fields, the save's extra header columns and the prints, preview and mail of an order.
// Saving, printing and mailing end by saving the document and closing the editor.

#include "purchases/editor/AAcqPage.h"
#include "purchases/ordini/StampaOrdine.h"

class QLineEdit;
namespace plat {
class DBCheckBox;
class DBComboBox;
} // namespace plat

class TFAcqPage : public TFAAcqPage {
    Q_OBJECT
  public:
    explicit TFAcqPage(QWidget *parent = nullptr);
    ~TFAcqPage() override;

    void DBClienteChange() override;
    void RecalcTable() override;
    void BSalvaClick() override;
    void BUscitaClick() override;
    void RxSpeedButton1Click() override; // Stampa
    void bantepClick();                  // Anteprima
    void bemailClick();                  // Invia
    void isaccontiClick();
    // What the print (or, `anteprima`, the preview and the mail) draws of the open document, read now.
    OrdineStampa DatiStampa(bool anteprima = false);

    int Stampato = 0;
    bool CalcPeso = false, PrezzoDDT = false;

    QToolButton *bantep, *bemail;
    QWidget *PT; // Spedizione
    plat::DBEdit *dbdatat, *dboratr, *dbcolli, *dbpeso;
    plat::DBComboBox *dbconsegna;
    QLineEdit *ecausale, *easpetto;
    QWidget *PR; // the return's payment marks
    plat::DBCheckBox *cbanca, *csaldata, *cacconti;

  protected:
    void apriDocumento() override;
    void documentoCaricato() override {} // the down payment stays hidden here
    void documentoPronto() override;
    bool uscitaSalva() const override { return Stampato != 0 || TFAAcqPage::uscitaSalva(); }

  private:
    bool controlliStampa(); // supplier, then date (the date field focused when it fails)
    bool salvaOrdine();
    // What the grid holds handed over and the totals recomputed before a print or a mail; false,
    // with the message said, when they cannot be.
    bool consegnaPerStampa();
};

extern TFAcqPage *FAcqPage;

namespace db {
class Table;
}

// Opens the editor in the work panel `pannello` on `testata` (ORDINI for Modo 1, ACQUISTI for
// Modo 2), deleting the previous one: a new document appended when it shows, or the row of
// `testata` with that NUMREG (nullptr when there is none). `testata` stays the caller's.
TFAcqPage *NuovoOrdineReso(QWidget *pannello, db::Table &testata, int Modo);
TFAcqPage *ApriOrdineReso(QWidget *pannello, db::Table &testata, int Modo, int NumReg);
// Deletes the editor when it is open on `testata`.
void ChiudiOrdineReso(db::Table &testata);
