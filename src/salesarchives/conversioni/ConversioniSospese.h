#pragma once

// Conversions whose new document the owner has not saved yet. A conversion stores the new document
// at once (its lines unload stock, its number is taken), but it becomes the owner's document only
// through the editor's save. So the conversion's own save also writes a row here ("ZESTCONV.DBF"
// beside the tables, a file of this program only), and the editor's save strikes it out in the
// same save. A process that ends with the editor still open leaves the row, and the next start
// takes that conversion back.

#include "salesarchives/conversioni/Conversioni.h"

#include <QString>

namespace db {
class Database;
} // namespace db

namespace ConversioniSospese {

// "ZESTCONV"
QString nomeTabella();

// Makes the empty table when the folder has none (whole or not at all). Outside any save: an empty
// table records nothing. DbError when it cannot be made.
void prepara(db::Database &db);

// Records `c` as waiting for its editor's save; inside the conversion's save.
void registra(db::Database &db, const Conversione &c);

// Strikes out the conversion that wrote `numReg` into `testata`; inside the save that stores it or
// takes it back. Nothing when there is no such row.
void togli(db::Database &db, const QString &testata, int numReg);

// True while `c` waits for its editor's save.
bool sospesa(db::Database &db, const Conversione &c);

// Run at start, once the tables are open: takes back every conversion a process left waiting,
// each all or nothing. Returns what to tell the user (empty when there was none). DbError when one
// cannot be taken back: it stays recorded for the next start. Makes no file.
QString recupera(db::Database &db);

} // namespace ConversioniSospese
