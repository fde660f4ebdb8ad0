#pragma once

// The SQLite yardstick's statements: without results, a failure kept with the run's problems so
// the summary can refuse a ratio against a yardstick that did not load; or a failure thrown, for
// the programs that stop on it.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// Throws the statement's error unless `rc` says it went through.
inline void sqliteCheck(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Statements without results; an error is thrown.
inline void sqliteRun(sqlite3 *db, const char *sql)
{
    sqliteCheck(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// `row(statement)` for every row of `sql`, whose parameters are `args` (integers bound as
// integers, the rest as Latin-1 text); an error is thrown.
template <class F> void sqliteQuery(sqlite3 *db, const char *sql, const std::vector<QVariant> &args, F &&row)
{
    sqlite3_stmt *q = nullptr;
    sqliteCheck(sqlite3_prepare_v2(db, sql, -1, &q, nullptr), db, sql);
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].typeId() == QMetaType::Int)
            sqlite3_bind_int(q, int(i + 1), args[i].toInt());
        else
            sqlite3_bind_text(q, int(i + 1), args[i].toString().toLatin1().constData(), -1, SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW)
        row(q);
    sqliteCheck(rc, db, sql);
    sqlite3_finalize(q);
}

inline void sqliteExec(sqlite3 *db, const char *sql, QStringList &problems)
{
    char *errore = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &errore) != SQLITE_OK) {
        problems << QStringLiteral("sqlite: ") + QString::fromUtf8(errore);
        sqlite3_free(errore);
    }
}

} // namespace bench
