#pragma once

#include <functional>

namespace db {
class Database;
class Table;
} // namespace db

// Puts the current article of the list into ARTICOLO, the one-row work copy the article card
// edits; the fields ARTICOLO has and the list lacks stay empty. `completa`, when given, changes
// the copy before it is posted (a duplicate's new numbers). Without it, the article is remembered
// as read (RicordaLetta): the card's save goes over it only while it is still so. Throws db::DbError.
void CopiaInSchedaLavoro(db::Database *db, db::Table &articoli,
                         const std::function<void(db::Table &)> &completa = {});
