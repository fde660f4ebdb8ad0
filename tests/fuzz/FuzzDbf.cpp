// Fuzzes the opening and reading of a table: the input is a .DBF, optionally followed by the
// marker below and a .DBT. Every failure must be a DbError, never a crash or a read out of bounds.
#include "FuzzFiles.h"

#include "db/Dbf.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using fuzz::writeFile;
// Set once by LLVMFuzzerInitialize before the first input. Seed tables are built in its "seed"
// subfolder and the input under test is T.DBF directly inside, so the two never overwrite each
// other.
QString g_dir;

db::FieldDef col(const char *name, db::FieldType t, int width = 0, int decimals = 0)
{
    db::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = t;
    f.width = width;
    f.decimals = decimals;
    return f;
}

// Seeds: tables written by the engine itself, with and without memos.
void writeSeeds(const QString &out)
{
    QDir().mkpath(out);
    const QString tmp = g_dir + QStringLiteral("/seed");
    QDir().mkpath(tmp);
    // Variant 0 has no blob columns, 1 adds NOTE and FOTO, and 2 adds PREZZO as well.
    for (int variant = 0; variant < 3; ++variant) {
        const QString dbf = tmp + QStringLiteral("/S%1.DBF").arg(variant);
        std::vector<db::FieldDef> fields = {
            col("CODICE", db::FieldType::Character, 12), col("QTA", db::FieldType::Numeric, 10, 3),
            col("OK", db::FieldType::Logical), col("DATA", db::FieldType::Date)};
        if (variant > 0) {
            // NOTE and FOTO must be pushed before PREZZO, because the record loop reaches them by
            // position, as fields 4 and 5.
            fields.push_back(col("NOTE", db::FieldType::Memo));
            fields.push_back(col("FOTO", db::FieldType::Binary));
        }
        if (variant == 2)
            fields.push_back(col("PREZZO", db::FieldType::Float, 15, 5));
        db::DbfFile::create(dbf, fields);
        auto t = db::DbfFile::open(dbf);
        std::vector<char> rec(size_t(t->recordLength()), ' ');
        for (int i = 0; i < 4; ++i) {
            // Blanked on each turn, so PREZZO, which nothing below sets, is stored as spaces in
            // variant 2.
            std::memset(rec.data(), ' ', rec.size());
            db::cell::setText(rec.data(), t->fields()[0], QStringLiteral("Caffè € %1").arg(i));
            db::cell::setNumber(rec.data(), t->fields()[1], i * 1.25, t->tableName());
            db::cell::setLogical(rec.data(), t->fields()[2], i % 2);
            db::cell::setDate(rec.data(), t->fields()[3], QDate(2026, 1 + i, 10));
            if (variant > 0) {
                // The memo is written first, because the record holds just the block number that
                // writeBlob returns. Sizes are 1, 101, 201 and 301 bytes.
                db::cell::setBlockNumber(rec.data(), t->fields()[4],
                                         t->writeBlob(QByteArray(100 * i + 1, 'm')));
                // The length 8 is explicit because the literal contains a zero byte; without it
                // QByteArray would stop after the six characters of GIF89a.
                db::cell::setBlockNumber(rec.data(), t->fields()[5],
                                         t->writeBlob(QByteArray("GIF89a\x00\x1A", 8)));
            }
            t->appendRecord(rec.data());
        }
        t->setDeleted(1, true);
        writeFile(out + QStringLiteral("/engine-%1").arg(variant), fuzz::tableSeed(dbf, t->memoPath()));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dir = fuzz::makeScratch();
    if (const char *seeds = std::getenv("ZEST_FUZZ_SEEDS"))
        writeSeeds(QString::fromLocal8Bit(seeds));
    return 0;
}

// Each input rewrites T.DBF and rewrites or removes T.DBT, so the record appended for one input is
// not seen by the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString dbf = g_dir + QStringLiteral("/T.DBF");
    fuzz::writeTable(g_dir, QStringLiteral("T"),
                     QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        auto t = db::DbfFile::open(dbf);
        // Volatile, so that the compiler cannot drop reads whose results are otherwise unused.
        volatile double sink = 0;
        for (uint32_t r = 0; r < t->recordCount(); ++r) {
            const char *rec = t->record(r);
            for (const db::FieldDef &f : t->fields()) {
                // Every accessor is applied to every column whatever its type, so a text column is
                // also read as a number, a logical and a date.
                sink = sink + db::cell::number(rec, f) + double(db::cell::text(rec, f).size());
                sink = sink + db::cell::logical(rec, f) + db::cell::date(rec, f).day();
                if (f.isBlob()) {
                    // Caught for each blob, so one bad block number does not end the reading of
                    // the other columns and records.
                    try {
                        sink = sink + double(t->readBlob(db::cell::blockNumber(rec, f)).size());
                    } catch (const db::DbError &) {
                    }
                }
            }
        }
        // Writing into whatever was read must hold too.
        std::vector<char> rec(size_t(t->recordLength()), ' ');
        for (const db::FieldDef &f : t->fields()) {
            if (f.isNumber()) {
                try {
                    // A column may refuse the value; catching that here lets the remaining columns
                    // be filled and the record still be appended.
                    db::cell::setNumber(rec.data(), f, 12.345, t->tableName());
                } catch (const db::DbError &) {
                }
            } else if (f.isBlob()) {
                db::cell::setBlockNumber(rec.data(), f, t->writeBlob("nota"));
            } else {
                db::cell::setText(rec.data(), f, QStringLiteral("x"));
            }
        }
        t->appendRecord(rec.data());
        // Opened a second time while t is still alive, so the file is parsed again as the append
        // left it.
        db::DbfFile::open(dbf);
    } catch (const db::DbError &) {
    }
    return 0;
}
