#pragma once

// The purchase invoice (Modo 0, ACQUISTI / ARCART_A) and supplier delivery-note (Modo 1,
// BOLLEACQ / ARCART_C) editor. Embedded in the main window's work panel; it opens by Apri
// (header table, new or stored, Modo; see AprireAcquisto.h), and the set-up runs when it shows.
//
// The line grid works as the sales editor's (the same overlays, padding and line rules); the
// payment page is the sales editors' payment panel on the purchase header, whose instalment
// columns are the same.

#include "purchases/editor/Acquisto.h"
#include "purchases/prints/StampaAcquisto.h"
#include "sales/editor/EditorDocumento.h"

#include <vector>

namespace plat {
class DBLookupCombo;
} // namespace plat

class TFAAcqPage : public TEditorDocumento {
    Q_OBJECT
  public:
    explicit TFAAcqPage(QWidget *parent = nullptr); // FormCreate
    ~TFAAcqPage() override;

    // Header.
    virtual void DBClienteChange();
    void bc1Click();
    void tsChange(int tab);
    void cforClick();

    // Totals.
    void RecalcTable() override;
    std::vector<RigaTotali> righeTotali();

    // Lines.
    void RxSpeedButton3Click() { bArticoliClick(); }
    void SpeedButton2Click() { bEliminaClick(); }
    void IMClick();
    void BSTORICOClick();
    void plabelsClick(); // Etichette

    // Tool bar.
    void BSalvaClick() override;
    virtual void RxSpeedButton1Click(); // Stampa
    // What the print draws of the open document, read now.
    DocumentoAcquistoStampa DocumentoDaStampare();

    // State (NumFat: the load number proposed to a new document).
    bool TestataScritta = false;
    QString Lettera;
    bool AggPrezzi = false, PrezzoMedio = false, PrezziVendita = false;

    QLabel *lname;
    plat::DBLookupCombo *DBCliente;
    QToolButton *bc1;
    plat::DBEdit *numfat, *datafat, *DBEdit1, *dbsconto, *dbspesei, *DBText2, *DBText3, *DBTotale;
    QWidget *pnc, *PSpese;
    QLabel *LNetto;
    QToolButton *RxSpeedButton1;
    QToolButton *BSTORICO, *SpeedButton2, *RxSpeedButton3, *plabels;
    QCheckBox *IM, *cfor;
    QTabWidget *ts;
    QWidget *PD;
    TPagamentoPanel *PP;

    // The supplier-order and return editor is this editor with its own opening, save and prints.
  protected:
    void apriDocumento() override;
    void documentoCaricato() override;
    void documentoPronto() override;
    void colonneGriglia() override;
    void riempiRiga(db::Table &articolo, double quantita, int colonna) override;
    void preparaArticoli() override;
    bool emesso() const override { return TestataScritta; }
    // A line of the element table as the document prints it.
    static RigaAcquistoStampa rigaStampa(db::Table &e);
    void creaRighe(QWidget *page);
    void legaFornitore(); // the supplier box on the header's NUMFOR
    bool posizionaFornitore();
    bool fornitoreScelto();
    bool controlli(bool fornitorePrima); // date, supplier, number with their messages
    bool salva();                        // true once stored
    // The save of the document as the screen shows it: kind, number, supplier and the lines
    // shown, each stored with the letter `tipo`.
    SalvataggioAcquisto salvataggio(const QString &tipo);
    // Stores `s` all or nothing, the header given back as it was when a step fails.
    bool registra(SalvataggioAcquisto &s);
};

extern TFAAcqPage *FAAcqPage;
