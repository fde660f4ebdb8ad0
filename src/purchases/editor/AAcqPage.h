#pragma once

// The purchase invoice (Modo 0, ACQUISTI / ARCART_A) and supplier delivery-note (Modo 1,
// BOLLEACQ / ARCART_C) editor. Embedded in the main window's work panel; the opener sets Testata,
// Nuovo and Modo and shows it (see AprireAcquisto.h), and the set-up runs when it shows.
//
// The line grid works as the sales editor's (the same overlays, padding and line rules); the
// payment page is the sales editors' payment panel on the purchase header, whose instalment
// columns are the same.

#include "db/Table.h"
#include "foundation/startup/EditorRegistry.h"
#include "purchases/editor/Acquisto.h"
#include "purchases/prints/StampaAcquisto.h"
#include "sales/editor/TotaliTestata.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace plat {
class DBEdit;
class DBGrid;
class DBLookupCombo;
} // namespace plat
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TPagamentoPanel;
struct GrigliaDocumento;
struct OverlayDocumento;

class TFAAcqPage : public QWidget {
    Q_OBJECT
  public:
    explicit TFAAcqPage(QWidget *parent = nullptr); // FormCreate
    ~TFAAcqPage() override;

    // Set by the opener before showing.
    db::Table *Testata = nullptr;
    int Nuovo = 1;
    int Modo = 0;

    void FormShow();
    void FitLayout();
    virtual void OpenDocument();

    // Header.
    virtual void DBClienteChange();
    void bc1Click();
    void DBScontoChange();
    void tsChange(int tab);
    void cforClick();

    // Totals.
    virtual void RecalcTable();
    std::vector<RigaTotali> righeTotali();

    // Lines.
    void LookupScelto(int codice);
    void LookCodedueScelto(int codice);
    void LookUpCodiceInvio();
    void RxSpeedButton3Click(); // Articoli
    void AddPicked(int codice); // the picker's choice
    void SpeedButton2Click();   // Elimina
    void IMClick();
    void BSTORICOClick();
    void plabelsClick(); // Etichette
    void dbprezzoScelto(int indice);
    void dbprezzoInvio();
    void invioGriglia();

    // Tool bar.
    virtual void BSalvaClick();
    virtual void BUscitaClick();        // Annulla
    virtual void RxSpeedButton1Click(); // Stampa
    bool Aperto() const { return TElementi.active(); }
    bool ModificheNonSalvate();
    bool Lascia();
    void CloseDocument();
    // What the print draws of the open document, read now.
    DocumentoAcquistoStampa DocumentoDaStampare();

    // State.
    int Caricamento = 0;
    int NumFat = 0; // load number proposed to a new document
    bool TestataScritta = false;
    int NumReg = 0;
    QString Lettera;
    double Totale = 0;
    double TotaleIniziale = 0;
    double AccontoIniziale = 0;
    int ColonnaRitorno = 2;
    bool StampaPrezzi = false, AggPrezzi = false, PrezzoMedio = false, PrezziVendita = false;
    QString TabellaRighe;

    db::Table TElementi, TArticoli, TCodice, TBarcode, TClienti;

    QLabel *lname;
    plat::DBLookupCombo *DBCliente;
    QToolButton *bc1;
    plat::DBEdit *numfat, *datafat, *DBEdit1, *dbsconto, *dbspesei, *DBText2, *DBText3, *DBTotale;
    QWidget *pnc, *PSpese;
    QLabel *LNetto;
    QToolButton *BUscita, *BSalva, *RxSpeedButton1;
    QToolButton *BSTORICO, *SpeedButton2, *RxSpeedButton3, *plabels;
    QCheckBox *IM, *cfor;
    QTabWidget *ts;
    QWidget *PD;
    TPagamentoPanel *PP;
    plat::DBGrid *gvendita;
    QComboBox *Lookup, *LookCodedue, *dbprezzo;
    QLineEdit *LookUpCodice;

  protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

    // The supplier-order and return editor is this editor with its own opening, save and prints.
  protected:
    // A line of the element table as the document prints it.
    static RigaAcquistoStampa rigaStampa(db::Table &e);
    OverlayDocumento overlay();
    GrigliaDocumento righeMostrate(); // the grid as the save and the prints read it
    void creaRighe(QWidget *page);
    void colonneGriglia();
    void editTestata();
    bool posizionaFornitore();
    bool fornitoreScelto();
    QString pagamentoFornitore();
    void nascondiOverlay();
    void piazzaOverlay();
    void cellaCambiata();
    void aggiungiArticolo(db::Table &articolo, double quantita, int colonna, bool postaPrima);
    void prezzoDigitato();
    bool controlli(bool fornitorePrima); // date, supplier, number with their messages
    bool salva();                        // true once stored
    // Stores `s` all or nothing, the header given back as it was when a step fails.
    bool registra(SalvataggioAcquisto &s);
    void scarta();

    std::vector<int> m_codiciDescr, m_codiciCodedue;
    bool m_listePronte = false;
    int m_colonna = -1;
    int m_inMovimento = 0;
    int m_inApertura = 0;
    std::unique_ptr<db::Table> m_lettore;
    // Whether the last recalculation put its totals in the header; a save stops when it did not.
    TotaliTestata m_totali;
    QStringList m_testataIniziale;
    EditorRegistry::Registration m_registro;
};

extern TFAAcqPage *FAAcqPage;
