#pragma once

// The line grid of the document editors (sales and purchases) and, for the columns and the
// barcode, of the till: the columns in their order, the overlays of a document editor as one
// value, the list price combo over the price column, the wiring of grid and work table, and the
// one reading of the lines that every editor's save, print and mail goes through.

#include "platform/CursorModel.h"
#include "sales/editor/RigheDocumento.h"

#include <QList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QComboBox;
class QEvent;
class QKeyEvent;
class QLineEdit;
class QObject;
class QRect;
class QString;
class QWidget;

namespace db {
class Table;
}
namespace plat {
class DBGrid;
}

// The columns of the line grid, in order. The sales editor adds the stock column after VAT; the
// till has no VAT column and puts its stock column there.
enum ColonnaRiga { cBarcode, cCodedue, cDescrizione, cMisura, cQuantita, cPrezzo, cSconto, cImporto, cIva };

// The nine columns, with the shared widths: W is what the code, description, price and amount
// columns share (code, price and amount take 3/19 each), `misura` and `quantita` the widths of
// the unit and quantity columns, `barcode` the first one's. The amount is the line's at DecDet
// decimals; numbers go right.
std::vector<plat::GridColumn> ColonneRighe(int W, int misura, int quantita, int barcode = 95);

// The line discount and VAT columns refuse, in the owner's words, a discount outside 0 to 100 and
// a rate outside 0 to 99,99, as "Salva" refuses them.
void LimitaScontoEIva(plat::GridColumn &sconto, plat::GridColumn &iva);

// The barcode column's width in `griglia`: 95, or what a whole EAN-13 needs in its font.
int LarghezzaBarcodeRighe(const QWidget *griglia);

// The overlays of a document editor's grid over its work table.
struct OverlayDocumento {
    plat::DBGrid *griglia;
    QComboBox *descrizione; // by description
    QComboBox *codice;      // by user code
    QLineEdit *barcode;
    QComboBox *prezzo; // the three list prices, or a price typed; null on a grid without
    db::Table *righe;

    void nascondi() const;
    // Hides the overlays, a price typed in the shown price combo taken onto its row first.
    void consegna() const;
    // Hides the overlays, what was typed into them dropped: the cell keeps its value.
    void annulla() const;
    // The overlay shown, or null.
    QWidget *mostrato() const;
    // Shows the overlay of the current cell (`caricaElenchi` fills the lists first); returns it, or
    // null when the cell has none.
    QWidget *piazza(const std::function<void()> &caricaElenchi) const;
    // A cell under a shown overlay is typed in the overlay, never in an editor of the grid.
    bool cellaLibera() const;
    // The list price `indice` onto the row.
    void prezzoScelto(int indice) const;
    // The price typed onto the row the combo was placed on, when the user changed it; a text that
    // is not a number is shown once and put back.
    void prezzoDigitato() const;
    // Enter in the price combo: the price typed taken and the next row at `ritorno`, with
    // `inMovimento` raised while the grid moves.
    void prezzoInvio(int &inMovimento, int ritorno) const;
    // The grid's current cell moved: `colonna` (the column it was in) follows it, and a price
    // typed in the combo goes onto its row when the price column was left.
    void cellaCambiata(int &colonna) const;
};

// The price combo over the price column, a child of the grid's viewport, hidden. A price may also
// be typed; the combo holds the focus for its text box, so keys and the focus leaving pass through
// `filtro`'s event filter from both.
QComboBox *CreaPrezzo(plat::DBGrid *griglia, QObject *filtro);

// The property "digitato" of `overlay` set once the owner edits `testo` (placing it clears it).
void SegnaDigitato(QWidget *overlay, QLineEdit *testo);

// An arrow key with no modifier (the keypad's included).
bool Freccia(const QKeyEvent *k);
// The grid's current cell moved one step by the arrow `tasto`, the focus to the grid (an open
// cell editor or overlay leaves it); false when there is no cell that way.
bool SpostaCella(plat::DBGrid *griglia, int tasto);

// Which overlay key or focus change an event is, for a document editor's event filter.
enum class EventoOverlay {
    Nessuno,
    PrezzoLasciato, // the price combo lost the focus: take what was typed, and let the event go on
    PrezzoInvio,
    BarcodeInvio,
    ElencoInvio, // Enter in a list, already handed to it as its choice
    GrigliaInvio,
    Freccia, // an arrow in an overlay nothing was typed into: the grid's cell moves
};
EventoOverlay LeggiEventoOverlay(const OverlayDocumento &o, QObject *watched, QEvent *event, bool manuale);

// A document editor's event filter for its overlays: the price typed taken when the price combo
// loses the focus (the event goes on), Enter in the price combo (the next row at `ritorno`, with
// `inMovimento` raised while the grid moves), in the barcode edit (`barcodeInvio`), in a list, or
// on the grid; an arrow in an overlay not typed into moves the grid's cell. True when the event
// was taken.
bool FiltraEventoOverlay(const OverlayDocumento &o, QObject *watched, QEvent *event, bool manuale,
                         int &inMovimento, int ritorno, const std::function<void()> &barcodeInvio);

// A document editor's line grid over its work table, as its save, prints and mail read it.
struct GrigliaDocumento {
    plat::DBGrid *griglia = nullptr;
    db::Table *righe = nullptr;
    // Hands the overlays' typed values over and hides them; false, said and left open, when a
    // value typed cannot be taken. Empty on a grid without.
    std::function<bool()> chiudiOverlay;
};

// Hands over what the grid still holds on screen: the open cell editor's value is written and the
// editor closed, the overlays hand over what was typed into them and close, the row being typed
// is posted. A save or print runs it before it computes the totals, and stops when it returns
// false (a cell's or an overlay's value could not be taken: said; an overlay is left open); a
// table error is thrown.
bool ConsegnaCelle(const GrigliaDocumento &g);

// The lines as the screen shows them, for every save, print and mail: ConsegnaCelle, then
// `visita` on each line (RigaDescritta), in order, read by a cursor of its own. The grid's cursor
// stays where it is, so nothing the grid does on a row change runs during the walk.
void PerOgniRigaMostrata(const GrigliaDocumento &g, const std::function<void(db::Table &)> &visita);

// Every line of the grid as stored lines (RigaDaSalvare), read as PerOgniRigaMostrata reads them.
QList<QVariantMap> RigheMostrateDaSalvare(const GrigliaDocumento &g, const DatiRiga &dati, int decDet);

// Connects the two lists to `descrizioneScelta` and `codiceScelto`: only a choice made while a
// list is shown and other than what the row holds, with the article code of the item.
void CollegaElenchi(QObject *form, const OverlayDocumento &o, const std::vector<int> &codiciDescr,
                    const std::vector<int> &codiciCodice, const std::function<void(int)> &descrizioneScelta,
                    const std::function<void(int)> &codiceScelto);

// Connects the grid and its work table: a value typed into a cell and taken by Enter calls
// `invio` (not in manual entry); a write error is shown; a change of the rows, unless
// `caricamento`, calls `ricalcola`.
void CollegaGrigliaRighe(QObject *form, plat::DBGrid *griglia, db::Table &righe, const int &caricamento,
                         const std::function<bool()> &manuale, const std::function<void()> &invio,
                         const std::function<void()> &ricalcola);

// Finds `chiave` in the barcode cursor. A table error is shown; an unknown code says "Articolo
// inesistente!" and shows the barcode edit again, focused, its text selected for the next scan.
// True when found.
bool TrovaBarcode(db::Table &perBarcode, const QString &chiave, QLineEdit *barcode);

// The picker's article `codice` opened from ARTICOLI and handed to `aggiungi` with its quantity on
// the row RigaPerArticolo chose by `occupata` (the row being typed posted first). False after a
// table error, shown.
bool AggiungiScelto(db::Table &righe, int codice, const std::function<bool(db::Table &)> &occupata,
                    const std::function<void(db::Table &, double)> &aggiungi);

// A row taken by an article: it has a description.
bool RigaConDescrizione(db::Table &righe);

// Deletes the current row when it has a description (an unposted edit is dropped first); a table
// error is shown. False when there was no such row.
bool EliminaRiga(db::Table &righe);

// The work table ELEMENTI (`righe`) emptied for the next document (and given `vuote` blank rows in
// the same save) and `cursori` opened afresh, so that they see what other screens wrote meanwhile;
// returns a second cursor on ELEMENTI, for reading the lines without moving the grid's.
std::unique_ptr<db::Table> PreparaRighe(db::Table &righe, std::initializer_list<db::Table *> cursori,
                                        int vuote = 0);

// The row's place after an article was added: the grid focused on column `colonna` of the current
// row of `righe`.
void TornaAllaRiga(plat::DBGrid *griglia, db::Table &righe, int colonna);

// An article onto the current row of the grid's `righe`: `riempi` fills it (the row being typed
// is posted first when `postaPrima`) and the next row follows, with `caricamento` raised
// meanwhile; a table error is shown and ends it. Then `ricalcola`, `ritorno` set to `colonna`, the
// grid back on that column of the row, and `piazza` (the overlay) once the grid has rebuilt its
// rows from its queued reset.
void AggiungiArticolo(QObject *form, plat::DBGrid *griglia, db::Table &righe, int &caricamento,
                      bool postaPrima, const std::function<void()> &riempi,
                      const std::function<void()> &ricalcola, int &ritorno, int colonna,
                      const std::function<void()> &piazza);
