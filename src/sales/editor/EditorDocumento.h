#pragma once

// What every document editor does alike, sales or purchase: the work tables (the lines in
// ELEMENTI, the article cursors by description, user code and barcode, the customer or supplier
// cursor), the line grid with its overlays, the keys and clicks on them, an article added, a row
// deleted, the question at the exit, the closing and the registration that lets the program ask an
// open editor before it quits. Each editor builds its own header, tabs and totals around the grid
// and fills in the few hooks below where it really behaves otherwise.

#include "db/Table.h"
#include "foundation/startup/EditorRegistry.h"
#include "sales/editor/TotaliTestata.h"
#include "sales/editor/UscitaEditor.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace plat {
class DBEdit;
class DBGrid;
class DBLookupCombo;
class DBCheckBox;
class DBComboBox;
} // namespace plat
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TPagamentoPanel;
struct GrigliaDocumento;
struct OverlayDocumento;
struct CampiTestata;

// A kind of document as an editor shows and stores it; each editor keeps one row per Modo.
struct GenereDocumento {
    const char *titolo;       // the caption over the editor
    const char *tabellaRighe; // the table its lines are stored in
    const char *tipo;         // the TIPO letter of the header and of the stored lines
    bool sconto;              // the head discount may be typed
    bool spedizione;          // the shipping page is shown
    bool pagamento;           // the payment page and its down payment are shown
    bool dataConsegna;        // the delivery date is shown beside the header
};

// The row of `generi` for `modo`, the first one for a Modo out of range.
template <size_t N> const GenereDocumento &GenereDi(const GenereDocumento (&generi)[N], int modo)
{
    return generi[modo >= 0 && size_t(modo) < N ? size_t(modo) : 0];
}

// A page of an editor's tab strip: shown with its caption, or hidden.
struct Scheda {
    QWidget *pagina;
    const char *titolo;
    bool mostrata = true;
};
// The tab strip rebuilt with the pages shown, the others hidden; the first page current.
void MostraSchede(QTabWidget *schede, std::initializer_list<Scheda> pagine);

// A total at the foot of an editor: caption and a right-aligned edit named `nome`, wide enough for
// millions, added to `riga`.
plat::DBEdit *CampoTotale(QWidget *sopra, QHBoxLayout *riga, const char *nome, const QString &etichetta);
// The same with its caption above the edit, for a row that has no room for captions beside.
plat::DBEdit *CampoTotaleSotto(QWidget *sopra, QHBoxLayout *riga, const char *nome, const QString &etichetta);
// The start of an editor's totals row: the caption "Netto" and the label "LNetto" (returned) that
// shows the lines' net, then the room that pushes the totals to the right.
QLabel *NettoRighe(QWidget *sopra, QHBoxLayout *riga);
// The computed totals: shown with the totals' decimals, never typed into nor reached by Tab.
void TotaliCalcolati(std::initializer_list<plat::DBEdit *> caselle);

// How a kind's lines are typed: over the article lists (the overlays, the picker, the barcode), as
// free lines with no article behind them (the deferred invoices' extra lines), or not at all (the
// deferred purchase invoice: its delivery notes stand for its lines, and the core makes no grid).
enum class RigheEditor { Articoli, Libere, Nessuna };

// What an editor opens on: its header table (`testata`: a row is appended there for a new
// document, a stored one is its current row), new or stored, and the kind (`modo`, for the editors
// that keep several kinds of document).
struct DocumentoDaAprire {
    db::Table *testata = nullptr;
    bool nuovo = true;
    int modo = 0;
};

class TEditorDocumento : public QWidget {
    Q_OBJECT
  public:
    // `anagrafica` is the table of the document's other party (CLIENTI or FORNITOR).
    TEditorDocumento(QWidget *parent, const QString &nome, const QString &anagrafica,
                     RigheEditor righe = RigheEditor::Articoli);
    ~TEditorDocumento() override;

    // Opens the editor on `documento` over the whole of its panel; the set-up runs as it shows.
    void Apri(const DocumentoDaAprire &documento);
    db::Table *testata() const { return Testata; }
    bool nuovo() const { return Nuovo != 0; }
    int modo() const { return Modo; }

    void FormShow(); // FitToPanel, then OpenDocument
    virtual void FitToPanel();
    // The document loaded: a new one appended to Testata, or the current row with its lines. An
    // editor that cannot be prepared says why and closes, with nothing stored.
    void OpenDocument();
    virtual void RecalcTable() = 0;
    virtual void BSalvaClick() = 0;
    virtual void BUscitaClick(); // Annulla

    // Open on a document: from its set-up until it saves or cancels.
    bool Aperto() const { return m_righe == RigheEditor::Nessuna ? m_aperto : TElementi.active(); }
    // Printed or mailed and not saved yet, or the header, the totals, the down payment or a line
    // shown changed.
    bool ModificheNonSalvate();
    // Leaving the program: as "Annulla", but asking before anything typed is dropped. True once
    // the editor is closed.
    bool Lascia();
    void CloseEditor();

    // Lines.
    void LookupScelto(int codice);      // a description chosen
    void LookCodedueScelto(int codice); // a user code chosen
    // Enter in the barcode box; false when the article typed could not be added (said).
    bool LookUpCodiceInvio();
    void bArticoliClick();              // the article picker
    void AddPicked(int codice);         // the picker's choice
    void bEliminaClick();               // the current row deleted
    void dbprezzoScelto(int indice);
    void dbprezzoInvio();
    void prezzoDigitato(); // the price typed into dbprezzo, onto its row
    void invioGriglia();   // Enter in the grid: next column, or next row from the discount on

    // State.
    int Caricamento = 0;
    int NumReg = 0;
    int NumFat = 0;
    bool StampaPrezzi = false; // the print shows the lines' prices
    double Totale = 0;
    double TotaleIniziale = 0;
    double AccontoIniziale = 0;
    bool IsDisponibilita = false; // the stock column and the picker's availability
    int ColonnaInvio = 0;         // the column Enter goes back to on the next row
    QString TabellaRighe;

    db::Table TElementi, TArticoli, TCodice, TBarcode, TClienti;

    QToolButton *BUscita, *BSalva;
    plat::DBGrid *gvendita = nullptr;
    QComboBox *Lookup = nullptr, *LookCodedue = nullptr, *dbprezzo = nullptr;
    QLineEdit *LookUpCodice = nullptr;

  protected:
    // What the editor was opened on (Apri).
    db::Table *Testata = nullptr;
    int Nuovo = 1;
    int Modo = 0;

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

    // Hooks.
    // The code typed in the barcode box (`testo`, not empty) added as a line, once the row may
    // take it: false when it could not be (said).
    virtual bool aggiungiCodice(const QString &testo);
    // The kind's screen and header set up and the document loaded (Caricamento is set); a table
    // error closes the editor.
    virtual void apriDocumento() = 0;
    // Once loaded, before the first totals and the state the exit compares with.
    virtual void documentoCaricato() {}
    // After that state is taken.
    virtual void documentoPronto() {}
    // The grid's own layout run before the first paint, and the columns made on the final size.
    void assesta();
    virtual void colonneGriglia() = 0;
    // The line an article makes, written into the row being added.
    virtual void riempiRiga(db::Table &articolo, double quantita, int colonna) = 0;
    // False, with the editor's message, when no line may be added now.
    virtual bool rigaAmmessa() { return true; }
    // The picker set for this editor's prices.
    virtual void preparaArticoli() {}
    // Printed, mailed or stored already: leaving saves without asking.
    virtual bool emesso() const { return false; }
    // The exit saves without asking (printed, mailed or stored already).
    virtual bool uscitaSalva() const { return emesso(); }
    // Closing, after the lines' grid let go of its table: the kind's own grids and tables.
    virtual void documentoChiuso() {}

    // The grid with its overlays, added to `col` on the lines page `pagina`; `manuale` is the box
    // that lets lines be typed freely.
    void creaGriglia(QWidget *pagina, QVBoxLayout *col, QCheckBox *manuale);
    // The pieces of the lines page's bar that every editor has, under the editor's own names: the
    // box for free typing, and the buttons that delete the current row and open the picker.
    QCheckBox *creaManuale(QWidget *pagina, const char *nome);
    QToolButton *creaElimina(QWidget *pagina, const char *nome);
    QToolButton *creaArticoli(QWidget *pagina, const char *nome);
    // The same pieces on the bar of an editor that shows the party's history, in the order of
    // `pezzi` and under the `nomi` given: the free-typing box, an option box captioned `opzione`,
    // "Storico" with `storico` as its tip, and the delete and picker buttons.
    struct PezziBarraStorico {
        QCheckBox *&manuale;
        QCheckBox *&opzione;
        QToolButton *&storico;
        QToolButton *&elimina;
        QToolButton *&articoli;
    };
    void creaBarraStorico(QWidget *pagina, const PezziBarraStorico &pezzi,
                          const std::array<const char *, 5> &nomi, const QString &opzione,
                          const QString &storico);
    // The payment page reading this editor's total, loading state and party's payment term.
    void collegaPagamento(TPagamentoPanel *pagamento);
    // The payment page on the header, with no down payment until the document's own is read.
    void preparaPagamento();
    // A new document's payment: the party list on its first row, its default term and instalments.
    void pagamentoNuovo();
    // The header's figures typed into `caselle` (discount, costs): the totals follow, unless a
    // document is loading.
    void totaliSeguono(std::initializer_list<QLineEdit *> caselle);
    // The rows of `cursori` read again after another program changed them (the lines, for every
    // editor): the totals follow them, unless a document is loading.
    void totaliSeguonoRighe(std::initializer_list<db::Table *> cursori);
    // The lines' cursors opened on an empty ELEMENTI, the lists to be filled again.
    void preparaRighe();
    // The article cursors, opened at their first use after the document opened: most documents'
    // first picture needs none of them.
    void articoliAperti();
    // The lines padded for typing, the first one current, the manual box cleared and shown.
    void righePronte();
    // What the exit compares with: the total, the down payment, the header and the lines as
    // opened now.
    void aperturaFinita();
    void manualeClick();
    // A new header appended: dated today, timed now, numbered NumFat, of the TIPO `tipo`.
    void appendiTestata(const QString &tipo);
    void editTestata();
    // "Stampare i prezzi?": the answer in StampaPrezzi; false when the print is cancelled.
    bool chiediPrezzi();
    void scarta();                                 // the pending header dropped, the editor closed
    void esci(Uscendo come);                       // saved, dropped, or left open
    // Esc: an open overlay closes; with nothing open, an exit that would drop changes asks first
    // (Yes / No / Cancel). False when the editor's exit button is what Esc presses.
    bool escDentro();
    bool posizionaAnagrafica(const char *colonna); // TClienti on the header's party
    // The header's party chosen (its code in `colonna`, TClienti on it): the header goes into edit
    // and `copia` writes the party in (a table error is shown and ends it); then the totals and
    // the payment term follow. Nothing while loading.
    void anagraficaScelta(const char *colonna, const std::function<void()> &copia);
    // The totals put in the header, put in edit, each with the totals' decimals, and the state the
    // save checks told how it ended: on a table error the columns are emptied and the error kept
    // for the save, which then stops.
    void scriviTotali(std::initializer_list<std::pair<const char *, double>> totali);
    // The packages and weight worked out put in the header (in edit); when it cannot hold them
    // their boxes show them and the save stops, as for the totals. After scriviTotali.
    void scriviColliPeso(double colli, double peso);
    // The party picked from its archive through `combo`, then taken as anagraficaScelta does.
    void anagraficaDaArchivio(plat::DBLookupCombo *combo, const std::function<void()> &scelta);
    // A new document's suffix changed: the number that suffix takes next, then `dopo`; a table
    // error is shown. False when there was nothing to do (an old document, or loading).
    bool suffissoCambiato(const std::function<void()> &dopo = {});
    // Each line as the totals read it: the row being typed from its edit buffer, the rest as stored.
    void perOgniRigaInCorso(const std::function<void(db::Table &)> &fai);
    OverlayDocumento overlay();
    GrigliaDocumento righeMostrate(); // the grid as the save and the prints read it
    // What was typed into the overlays handed over as Enter (or leaving the price) takes it, and
    // the overlays hidden; false when a typed article is not found (said, the overlay focused).
    bool consegnaOverlay();
    // A key typed on the grid in an article column: the column's overlay placed, given the key.
    bool tastoSuGriglia(QObject *watched, QKeyEvent *k);
    std::vector<QStringList> immagineRighe(); // the lines' changeable columns, as text
    void nascondiOverlay();
    void piazzaOverlay();
    // The grid's cell moved: its overlay placed, unless the owner is in the header (a customer's
    // name being typed, its grid coloured again meanwhile), where the focus stays.
    void cellaCambiata();
    // The grid entered by Tab or Shift+Tab from the header: the barcode of its first empty row.
    void entrataDaTab();
    void aggiungiArticolo(db::Table &articolo, double quantita, int colonna, bool postaPrima);
    // "Aggiungi" of a page of two lists: unless `presente` finds it there already, the current row
    // of `elenco` goes into `scelte` (appended, written by `copia`, posted); then `elenco` moves to
    // its next row, on its last it stays. A table error is shown; the totals follow.
    void aggiungiDaElenco(db::Table &elenco, db::Table &scelte, const std::function<bool()> &presente,
                          const std::function<void()> &copia);
    // "Rimuovi": after `prima`, the current row of `scelte` deleted; a table error is shown; the
    // totals follow.
    void rimuoviScelta(db::Table &scelte, const std::function<void()> &prima = {});
    // What the lines' grid still holds handed over: an open cell, an overlay's choice; false when
    // a value typed could not be taken (said).
    bool consegnaRighe();
    // Before a save, a print or a mail: the lines handed over and the totals computed; false when
    // the header could not take them (said then).
    bool totaliPronti();
    // The header's date, customer (NUMCLI, also found in its archive when `inArchivio`) and number
    // checked on its fields `campi`; false after the message.
    bool testataValida(const CampiTestata &campi, bool inArchivio);
    // The exit and save buttons under the kind's own object names.
    void nomiPulsanti(const char *uscita, const char *salva);
    // The document as the editor read it, its header and its stored lines: a save writes over
    // them only while the file still holds them so (TestataComeLetta, RiscriviRighe). Null while
    // the document is not stored yet. The loading of the lines adds them to lettura().
    const db::RowsAsRead *letti() const { return m_lettoDocumento ? &m_letti : nullptr; }
    db::RowsAsRead *lettura() { return &m_letti; }
    // The header, just stored by a save that leaves the editor open, is what the next save
    // compares with.
    void testataScritta();
    // After a failed save: when another program changed the document (the error's cause), the
    // document is shown again as the file holds it now (the editor closes when it is gone) and
    // the answer is true.
    bool rileggiSeCambiato(const db::DbError &e);
    // Why the document may not be stored: the head discount or a line's outside 0-100, or a
    // line's VAT rate outside 0-99,99 (the first one, by its row); empty when none is.
    QString fuoriIntervallo();

    QVBoxLayout *m_corpo;
    QCheckBox *m_manuale = nullptr;
    QWidget *m_paginaRighe = nullptr;
    TPagamentoPanel *m_pagamento = nullptr; // none on an editor without a payment page
    bool m_prezziInGriglia = true;          // the list price combo over the price column
    std::vector<int> m_codiciDescr, m_codiciCodedue;
    int m_colonna = -1;
    bool m_listePronte = false;
    bool m_dallInterno = false; // the grid takes the focus from its own overlay or cell editor
    std::unique_ptr<db::Table> m_lettore;
    QStringList m_testataIniziale; // the header as it was opened
    QStringList m_campiRighe;      // the line columns the owner can change
    std::vector<QStringList> m_righeIniziali; // the lines as they were opened
    QToolButton *m_esc = nullptr;             // what Esc presses with nothing open
    int m_inApertura = 0;          // events run while a document loads: nothing may close it then
    int InMovimento = 0;
    int PassaTasto = 0;
    EditorRegistry::Registration m_registro;
    // Whether the last recomputation put its totals in the header: a save then stops instead of
    // storing the totals of an earlier state.
    TotaliTestata m_totali{this};
    const RigheEditor m_righe;
    bool m_aperto = false; // open on a document, for a kind with no lines to tell it
    // False on a kind loaded before it is shown (a modal window): the loading lets no queued
    // events run first.
    bool m_eventiPrima = true;
    db::RowsAsRead m_letti;
    bool m_lettoDocumento = false;
    db::Bookmark m_rigaTestata = -1; // the header's row, for reading it again
};
