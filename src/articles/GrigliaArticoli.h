#pragma once

// The grid the article lists share: read-only rows selected whole, opening with the barcode, the
// user code and the description of each article; the description, a name, takes the room the
// figures leave.

#include "platform/CursorModel.h"

#include <QString>

#include <vector>

class QObject;
class QWidget;

namespace db {
class Database;
class Table;
}
namespace plat {
class DBGrid;
class DBImage;
class DBMemo;
} // namespace plat

// The article table the lists show, in order of description, owned by `parent`.
db::Table *ArticoliPerDescrizione(db::Database *db, QObject *parent);

// A read-only grid with row selection.
plat::DBGrid *GrigliaArticoli(const QString &nome, QWidget *parent);

// A read-only column on `campo` (empty for a calculated one); numbers are right-aligned.
plat::GridColumn ColonnaArticoli(const QString &campo, const QString &titolo, int larghezza,
                                 bool numero = false);

// "Barcode" (BARCODE) and "Codice" (CODEDUE), figures as wide as an EAN-13 and their codes need
// (and as `barcode` and `codice` where the room allows), and "Descrizione" (DESCRIZION), a name
// of weight `peso` among the grid's names.
std::vector<plat::GridColumn> ColonneArticolo(int peso = 1, int barcode = 85, int codice = 85);

// The width an EAN-13 needs in the grid's font.
int LarghezzaBarcode(const QWidget *griglia);

// The notes (NOTE) and the photo (FOTO, `lato` pixels square) of the article `articoli` is on,
// read-only, shown beside an article list.
struct NoteFotoArticolo {
    plat::DBMemo *note;
    plat::DBImage *foto;
};
NoteFotoArticolo NoteEFotoArticolo(db::Table *articoli, int lato, QWidget *parent);
