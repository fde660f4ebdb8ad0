#pragma once

// A small sales archive for the save tests: four tables, a document save over all of them as the
// editors do it, and snapshots of the table files to compare.

#include "db/Journal.h"
#include "db/Table.h"

#include "Columns.h"
#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace saves {

using namespace db;

inline void makeTables(const QString &folder)
{
    DbfFile::create(folder + QStringLiteral("/VENDITE.DBF"),
                    {col("NUMREG", FieldType::Numeric, 10), col("CLIENTE", FieldType::Character, 30),
                     col("RIGHE", FieldType::Numeric, 4), col("VARIANTE", FieldType::Numeric, 10),
                     col("TOTALE", FieldType::Numeric, 12, 2), col("NOTE", FieldType::Memo)});
    DbfFile::create(folder + QStringLiteral("/ARCART_V.DBF"),
                    {col("NUMREG", FieldType::Numeric, 10), col("CODICE", FieldType::Character, 12),
                     col("QUANTITA", FieldType::Numeric, 10, 3)});
    DbfFile::create(folder + QStringLiteral("/COUNTERS.DBF"), {col("VENDITE", FieldType::Numeric, 10)});
    DbfFile::create(folder + QStringLiteral("/ACCONTI.DBF"),
                    {col("NUMREG", FieldType::Numeric, 10), col("ACCONTO", FieldType::Numeric, 12, 2)});
}

inline QString memoText(int numreg, int variant)
{
    return QStringLiteral("Documento %1 variante %2 ").arg(numreg).arg(variant).repeated(1 + variant % 40);
}

struct Doc {
    int numreg = 0;
    int lines = 0;
    int variant = 0;
};

// A document save as the editors do it: the header, the old lines out, the new lines in, the
// counter, the down payment.
inline void saveDocument(Database &db, const Doc &doc)
{
    Transaction tx(db, QStringLiteral("salvataggio di prova"));
    Table head(&db, QStringLiteral("VENDITE"), QStringLiteral("NUMREG"));
    head.open();
    if (head.findKey(doc.numreg)) {
        head.edit();
    } else {
        head.append();
        head["NUMREG"].setInteger(doc.numreg);
    }
    head["CLIENTE"].setString(QStringLiteral("Cliente %1").arg(doc.numreg));
    head["RIGHE"].setInteger(doc.lines);
    head["VARIANTE"].setInteger(doc.variant);
    head["TOTALE"].setFloat(doc.lines * doc.variant / 4.0);
    head["NOTE"].setString(memoText(doc.numreg, doc.variant));
    head.post();

    Table lines(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
    lines.open();
    lines.setRange(doc.numreg, doc.numreg);
    while (!lines.isEmpty()) {
        lines.first();
        lines.deleteRecord();
    }
    lines.cancelRange();
    for (int i = 1; i <= doc.lines; ++i) {
        lines.append();
        lines["NUMREG"].setInteger(doc.numreg);
        lines["CODICE"].setString(QStringLiteral("R%1").arg(i));
        lines["QUANTITA"].setInteger(doc.variant);
        lines.post();
    }

    Table counters(&db, QStringLiteral("COUNTERS"));
    counters.open();
    counters.first();
    counters.edit();
    counters["VENDITE"].setInteger(std::max(counters["VENDITE"].asInteger(), doc.numreg));
    counters.post();

    Table deposits(&db, QStringLiteral("ACCONTI"), QStringLiteral("NUMREG"));
    deposits.open();
    if (deposits.findKey(doc.numreg)) {
        deposits.edit();
    } else {
        deposits.append();
        deposits["NUMREG"].setInteger(doc.numreg);
    }
    deposits["ACCONTO"].setInteger(doc.variant);
    deposits.post();
    tx.commit();
}

// Two documents of three lines, the counter at 2.
inline void makeArchive(const QString &folder)
{
    makeTables(folder);
    Database db(folder);
    Table counters(&db, QStringLiteral("COUNTERS"));
    counters.open();
    counters.append();
    counters["VENDITE"].setInteger(0);
    counters.post();
    saveDocument(db, {1, 3, 11});
    saveDocument(db, {2, 3, 12});
}

inline const Doc kResave{2, 5, 99}; // old lines out, more lines in, header, memo, counter and deposit edited

// The table files of a folder. With `maskDates`, the day of the last write in each table's header
// is left out (a save on another day writes another date).
inline Snapshot snapshot(const QString &folder, bool maskDates = false)
{
    Snapshot s;
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList({QStringLiteral("*.DBF"), QStringLiteral("*.DBT")}, QDir::Files)) {
        QByteArray bytes = readAll(dir.filePath(name));
        if (maskDates && name.endsWith(QLatin1String(".DBF")) && bytes.size() > 4)
            bytes.replace(1, 3, "\0\0\0", 3);
        s[name] = bytes;
    }
    return s;
}

inline void copyFolder(const QString &from, const QString &to)
{
    const QDir src(from);
    for (const QString &name : src.entryList(QDir::Files | QDir::Hidden)) {
        QFile::remove(to + QLatin1Char('/') + name);
        ASSERT_TRUE(QFile::copy(src.filePath(name), to + QLatin1Char('/') + name));
    }
}

inline bool journalLeft(const QString &folder)
{
    return QFileInfo::exists(QDir(folder).filePath(Journal::fileName()));
}

// The view of a cursor as "NUMREG:CODICE", in its order.
inline QStringList walk(Table &t)
{
    QStringList out;
    const Bookmark here = t.bookmark();
    for (t.first(); !t.eof(); t.next())
        out << t["NUMREG"].asString() + QLatin1Char(':') + t["CODICE"].asString();
    if (here >= 0)
        t.gotoBookmark(here);
    return out;
}

} // namespace saves
