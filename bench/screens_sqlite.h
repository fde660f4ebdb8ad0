#pragma once

// The yardstick of bench_screens: SQLite over a copy of the archive's tables, made once beside
// the archive (a marker names the archive it was made from). Each table keeps the name it has in
// DATI and the columns asked for (every column but memos and pictures when none are named):
// numbers as REAL (a blank cell as NULL), logical cells as 0/1, dates as "yyyymmdd" text, texts
// as stored without their trailing blanks. Text columns holding dates "dd/mm/yyyy" that a case
// filters on get a companion column named with a trailing "_K" holding "yyyymmdd".

#include "generator.h"
#include "sqlite.h"

#include "db/Dbf.h"

#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace bench::screens {

struct TableCopy {
    QString table;
    QStringList columns;    // empty: every column but memos and pictures
    QStringList dateTexts;  // text columns "dd/mm/yyyy" that also get a "yyyymmdd" companion
    QStringList indexes;    // columns to index
    bool blobFlags = false; // memos and pictures become "<name>_N": 1 when the row holds one
};

// The version of the copy's layout: a new one makes the copy again.
inline constexpr const char *kCopyVersion = "screens-copy 2";

inline QByteArray dateKey(const QString &d)
{
    if (d.size() != 10 || d[2] != u'/' || d[5] != u'/')
        return {};
    return (d.mid(6, 4) + d.mid(3, 2) + d.left(2)).toLatin1();
}

inline void copyTable(sqlite3 *s, const QString &dati, const TableCopy &c)
{
    auto f = db::DbfFile::open(dati + QLatin1Char('/') + c.table + QStringLiteral(".DBF"), true);
    std::vector<const db::FieldDef *> cols;
    for (const db::FieldDef &d : f->fields()) {
        const bool wanted = c.columns.isEmpty() ? (!d.isBlob() || c.blobFlags)
                                                : c.columns.contains(d.name, Qt::CaseInsensitive);
        if (wanted)
            cols.push_back(&d);
    }
    QStringList defs, marks;
    std::vector<bool> chiave;
    for (const db::FieldDef *d : cols) {
        const bool numero = d->isNumber() || d->type == db::FieldType::Logical || d->isBlob();
        defs << QStringLiteral("\"%1%3\" %2")
                    .arg(d->name, numero ? QStringLiteral("REAL") : QStringLiteral("TEXT"),
                         d->isBlob() ? QStringLiteral("_N") : QString());
        marks << QStringLiteral("?");
        const bool k = c.dateTexts.contains(d->name, Qt::CaseInsensitive);
        chiave.push_back(k);
        if (k) {
            defs << QStringLiteral("\"%1_K\" TEXT").arg(d->name);
            marks << QStringLiteral("?");
        }
    }
    const QByteArray create =
        QStringLiteral("CREATE TABLE \"%1\"(%2)").arg(c.table, defs.join(QLatin1Char(','))).toUtf8();
    sqliteRun(s, create.constData());
    const QByteArray insert =
        QStringLiteral("INSERT INTO \"%1\" VALUES(%2)").arg(c.table, marks.join(QLatin1Char(','))).toUtf8();
    sqlite3_stmt *ins = nullptr;
    sqliteCheck(sqlite3_prepare_v2(s, insert.constData(), -1, &ins, nullptr), s, "prepare");
    sqliteRun(s, "BEGIN");
    for (uint32_t r = 0; r < f->recordCount(); ++r) {
        if (f->isDeleted(r))
            continue;
        const char *rec = f->record(r);
        int p = 1;
        for (size_t i = 0; i < cols.size(); ++i) {
            const db::FieldDef &d = *cols[i];
            if (d.isBlob()) {
                sqlite3_bind_double(ins, p++, db::cell::blockNumber(rec, d) > 0 ? 1 : 0);
            } else if (d.type == db::FieldType::Logical) {
                sqlite3_bind_double(ins, p++, db::cell::logical(rec, d) ? 1 : 0);
            } else if (d.isNumber()) {
                if (db::cell::isBlank(rec, d))
                    sqlite3_bind_null(ins, p++);
                else
                    sqlite3_bind_double(ins, p++, db::cell::number(rec, d));
            } else {
                const QByteArray t = db::cell::text(rec, d).toUtf8();
                sqlite3_bind_text(ins, p++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                if (chiave[i]) {
                    const QByteArray k = dateKey(db::cell::text(rec, d));
                    sqlite3_bind_text(ins, p++, k.constData(), int(k.size()), SQLITE_TRANSIENT);
                }
            }
        }
        sqliteCheck(sqlite3_step(ins), s, "insert");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqliteRun(s, "COMMIT");
    for (const QString &col : c.indexes) {
        const QByteArray sql =
            QStringLiteral("CREATE INDEX \"%1_%2\" ON \"%1\"(\"%2\")").arg(c.table, col).toUtf8();
        sqliteRun(s, sql.constData());
    }
}

// The copy, made when missing or made from another archive; opened read-only.
inline sqlite3 *openCopy(const std::vector<TableCopy> &tables)
{
    const QString path = archiveFolder() + QStringLiteral("/screens-yardstick.sqlite");
    const QByteArray version = QByteArray(kArchiveVersion) + " / " + kCopyVersion;
    QFile marker(path + QStringLiteral(".ok"));
    if (!marker.open(QIODevice::ReadOnly) || marker.readAll() != version) {
        marker.close();
        QFile::remove(path);
        std::printf("Building the SQLite copy of the archive for the yardsticks...\n");
        std::fflush(stdout);
        sqlite3 *s = nullptr;
        sqliteCheck(sqlite3_open(path.toUtf8().constData(), &s), s, "open");
        sqliteRun(s, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
        const QString dati = ensureArchive(false);
        for (const TableCopy &c : tables)
            copyTable(s, dati, c);
        sqlite3_close(s);
        QFile m(path + QStringLiteral(".ok"));
        if (!m.open(QIODevice::WriteOnly) || m.write(version) < 0)
            throw std::runtime_error("cannot write the SQLite marker");
    }
    sqlite3 *s = nullptr;
    sqliteCheck(sqlite3_open_v2(path.toUtf8().constData(), &s, SQLITE_OPEN_READONLY, nullptr), s, "open");
    return s;
}

} // namespace bench::screens
