#pragma once

namespace db {
class Database;
class Table;
} // namespace db

// Puts the current article of the list into ARTICOLO, the one-row work copy the article card
// edits; the fields ARTICOLO has and the list lacks stay empty. Throws db::DbError.
void CopiaInSchedaLavoro(db::Database *db, db::Table &articoli);
