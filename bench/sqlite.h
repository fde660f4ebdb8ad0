#pragma once

// The SQLite yardstick's statements without results: a failure is kept with the run's problems,
// so the summary can refuse a ratio against a yardstick that did not load.

#include <QString>
#include <QStringList>

#include <sqlite3.h>

namespace bench {

inline void sqliteExec(sqlite3 *db, const char *sql, QStringList &problems)
{
    char *errore = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &errore) != SQLITE_OK) {
        problems << QStringLiteral("sqlite: ") + QString::fromUtf8(errore);
        sqlite3_free(errore);
    }
}

} // namespace bench
