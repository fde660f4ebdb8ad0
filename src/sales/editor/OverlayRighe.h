#pragma once

// The pieces of a document's line grid that the till and the document editors share: the
// overlays laid over the article columns (a list by description, a list by user code, an edit
// for the barcode), their filling, hiding and Enter, and the moves that Enter makes in the grid.

#include <initializer_list>
#include <vector>

class QComboBox;
class QLineEdit;
class QObject;
class QString;
class QWidget;

namespace db {
class Table;
}
namespace plat {
class DBGrid;
}

// The three overlays, children of the grid's viewport, hidden; their keys pass through `filtro`'s
// event filter. The barcode edit takes 20 characters and writes in capitals.
void CreaOverlay(plat::DBGrid *griglia, QObject *filtro, const QString &nomeDescrizione,
                 QComboBox *&descrizione, QComboBox *&codice, QLineEdit *&barcode);

// Fills the two lists from `perDescrizione` and `perCodice` (with the article code of each item)
// unless `pronte` says they are filled already; then they are.
void CaricaOverlay(bool &pronte, QComboBox *descrizione, db::Table &perDescrizione,
                   std::vector<int> &codiciDescr, QComboBox *codice, db::Table &perCodice,
                   std::vector<int> &codiciCodice);

// Hides the overlays. One that holds the focus hands it to the grid first: hidden with the focus,
// it would pass it on as Tab does and move the grid's cell.
void NascondiOverlay(plat::DBGrid *griglia, std::initializer_list<QWidget *> overlay);

// Enter in a list takes the item its text names, as a choice in the list would (nothing when no
// item has that text). True when `watched` is the text box of one of the lists.
bool InvioInElenco(QObject *watched, std::initializer_list<QComboBox *> elenchi);

// Posts the row being edited or added.
void PostaRiga(db::Table &righe);

// Posts the row and moves to the next one; when the padding ran out, a blank row is added.
void RigaDopo(db::Table &righe);

// Enter on the grid: from column `ultima` on, the next row at column `ritorno` (a table error is
// shown); before it, the next column of the same row.
void InvioGriglia(plat::DBGrid *griglia, db::Table &righe, int ultima, int ritorno);
