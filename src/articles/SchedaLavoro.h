#pragma once

#include <functional>

namespace db {
class Database;
class Table;
} // namespace db

// Puts the current article of the list into ARTICOLO, the one-row work copy the article card
// edits; the fields ARTICOLO has and the list lacks stay empty. `completa`, when given, changes
// the copy before it is posted (a duplicate's new numbers). Throws db::DbError.
void CopiaInSchedaLavoro(db::Database *db, db::Table &articoli,
                         const std::function<void(db::Table &)> &completa = {});
