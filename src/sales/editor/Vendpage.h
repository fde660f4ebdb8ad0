#pragma once

// The sales document editor: one form for the immediate invoice (Modo 0), the delivery note (1),
// the quote (2) and the order confirmation (3). Embedded in the main window's work panel; the
// caller sets Testata, Nuovo and Modo and shows it, and everything else happens when it shows.
//
// The cascades the old data controls made by themselves (customer -> payment term ->
// instalments, "Abbuono" -> discount -> totals, down payment -> payment term) are explicit calls
// here; Caricamento silences every handler while the editor sets itself up or closes.

#include "db/Table.h"
#include "foundation/startup/EditorRegistry.h"
#include "sales/editor/RigaArticolo.h"
#include "sales/editor/Totali.h"
#include "sales/editor/TotaliTestata.h"

#include <QWidget>

#include <vector>

namespace plat {
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBGrid;
class DBLookupCombo;
} // namespace plat
class QCheckBox;
class QDate;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TPagamentoPanel;
struct DocumentoStampa;
struct GrigliaDocumento;
struct OverlayDocumento;
struct PageStyle;

class TFVendPage : public QWidget {
    Q_OBJECT
  public:
    explicit TFVendPage(QWidget *parent = nullptr); // FormCreate
    ~TFVendPage() override;

    // Set by the caller before showing.
    db::Table *Testata = nullptr;
    int Nuovo = 1;
    int Modo = 0;

    void FormShow(); // FitToPanel, then OpenDocument
    void FitToPanel();
    void OpenDocument();
    void FormHide();

    // Header and customer.
    void DBClienteChange();
    void bclientiClick();
    void dbsuffissoChange();
    void dbconsegnaChange();
    void dbportoChange();
    void totaliChange(); // SCONTO, SPESEI, SPESET typed
    void TabSet1Change(int t);
    void bcausaleClick();
    void baspettoClick();
    void bvettoreClick();

    // Totals.
    void RecalcTable();
    void RecalcIVA();
    void bAbbuonoClick();
    std::vector<RigaTotali> righeTotali();
    TestataTotali testataTotali();

    // Lines.
    void LookupScelto(int codice);      // a description chosen
    void LookCodedueScelto(int codice); // a user code chosen
    void LookUpCodiceInvio();           // Enter in the barcode box
    void bArticoliClick();
    void AddPicked(int codice);
    void bEliminaClick();
    void civatoClick();
    void cmanualeClick();
    void bStoricoClick();
    void cbcategoriaChange();
    void bRimuoviCategoriaClick();
    void dbprezzoScelto(int indice);
    void dbprezzoInvio();
    void prezzoDigitato(); // the price typed into dbprezzo, onto its row
    void invioGriglia();   // Enter in the grid: next column, or next row from the discount on
    void ShowListino();

    // Tool bar.
    void BSalvaClick();
    bool WriteDocumentHead();
    void BUscitaClick(); // Annulla
    // Open on a document: from its set-up until it saves or cancels.
    bool Aperto() const { return TElementi.active(); }
    // Printed or mailed and not saved yet, or the header, the totals or the down payment changed.
    bool ModificheNonSalvate();
    // Leaving the program: as "Annulla", but asking before anything typed is dropped. True once
    // the editor is closed.
    bool Lascia();
    void BAnteprimaClick();
    void BStampaClick(); // the whole print: checks, copies, the head written, the pages, the save
    void BInviaClick();
    // What the print and the preview draw of the open document, read now.
    DocumentoStampa DocumentoDaStampare(const PageStyle &stile);
    void CloseEditor();

    // State (read by the print and the preview).
    int Caricamento = 0;
    int Emesso = 0;
    int NumReg = 0;
    int NumFat = 0;
    QString Tipo;
    QString DataOggi;
    QString Listino = QStringLiteral("1");
    bool IsEsente = false;
    bool IsIvato = false;
    bool IsCalcPeso = false;
    bool IsDisponibilita = false;
    bool IsVocisped = false;
    bool IsPrnBCode = false;
    bool StampaPrezzi = false;
    double Totale = 0;
    double TotaleIniziale = 0;
    double AccontoIniziale = 0;
    int ColonnaInvio = 0;
    int InMovimento = 0;
    int PassaTasto = 0;

    db::Table TElementi, TArticoli, TCodice, TBarcode, TClienti;
    QString TabellaRighe; // ARCART_V, ARCART_B, ARCART_P or ARCART_L

    // Header strip.
    QLabel *lname;
    plat::DBEdit *numfat, *datafat, *datacons;
    plat::DBComboBox *dbsuffisso;
    plat::DBLookupCombo *DBCliente;
    QToolButton *bclienti;
    QLabel *ldatacons;
    QTabWidget *TabSet1;
    QWidget *plinee, *pcliente, *pspedizione;
    TPagamentoPanel *ppagamento;
    // Customer page.
    plat::DBEdit *dbaddress, *dbcap, *dbcitta, *dbprov, *dbpivacf, *dbcodfisc, *dbagente, *dbdestinazio,
        *dbdestinazi1, *dbannotaz;
    // Shipping page.
    plat::DBComboBox *dbcausale, *dbaspetto, *dbconsegna, *dbvettore, *dbporto;
    plat::DBEdit *dbdatat, *dboratr, *dbcolli, *dbpeso, *dbspesei, *dbspeset;
    QToolButton *bcausale, *baspetto, *bvettore;
    // Bottom bar.
    QWidget *putile;
    plat::DBEdit *dbutile, *dbsconto, *dbimponibile, *dbimposta, *dbtotale;
    QToolButton *bAbbuono;
    QLabel *LNetto;
    // Tool bar.
    QToolButton *BUscita, *BSalva, *BStampa, *BAnteprima, *BInvia;
    // Lines page.
    plat::DBGrid *gvendita;
    QCheckBox *cmanuale, *civato;
    QToolButton *bStorico, *bElimina, *bArticoli, *bRimuoviCategoria;
    QComboBox *cbcategoria;
    QComboBox *Lookup, *LookCodedue, *dbprezzo;
    QLineEdit *LookUpCodice;

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    OverlayDocumento overlay();
    GrigliaDocumento righeMostrate(); // the grid as the save and the prints read it
    void creaRighe(QWidget *page);
    void creaCliente(QWidget *page);
    void creaSpedizione(QWidget *page);
    void colonneGriglia();
    void caricaLookup();
    void caricaCategorie();
    void caricaListe();
    void nuovaVoce(db::Table &lista, const QString &titolo, const QString &prompt, const QString &colonna);
    bool posizionaCliente(); // TClienti on the document's customer
    QString pagamentoCliente();
    bool clienteScelto();
    void nascondiOverlay();
    void piazzaOverlay();
    void cellaCambiata();
    void aggiungiArticolo(db::Table &articolo, double quantita, int colonna, bool postaPrima);
    bool nessunCliente();              // the message when no customer is chosen; true then
    bool rigaSenzaCliente();           // as nessunCliente, and the line typed is dropped
    bool controlliStampa(QDate &data); // date, customer and number, with their messages
    void preparaStampa();              // the typed line posted and every total recomputed
    void editTestata();
    void postaRiga();
    void abilitaSpedizione();
    void salvaInTransazione();
    void scriviTestata();
    ListinoCliente listino() const;
    void scarta(); // the pending header dropped, the editor closed

    std::vector<int> m_codiciDescr, m_codiciCodedue;
    int m_colonna = -1;
    bool m_listePronte = false;
    std::unique_ptr<db::Table> m_lettore;
    QStringList m_testataIniziale; // the header as it was opened
    int m_inApertura = 0;          // events run while a document loads: nothing may close it then
    EditorRegistry::Registration m_registro;
    // Whether the last recomputation put its totals in the header: a save then stops instead of
    // storing the totals of an earlier state.
    TotaliTestata m_totali;
    bool totaliScritti(); // false, with the message shown, when the header misses its totals
};

extern TFVendPage *FVendPage;
