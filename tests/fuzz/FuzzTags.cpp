// Fuzzes the tables of the catalogue opened with their index tags: the first byte picks the table,
// the second which writes follow, the rest is its .DBF (and .DBT after the marker). Every tag is
// walked both ways, searched and ranged, then rows are added, changed and deleted through a
// cursor and the table is packed. Every failure must be a DbError; the checks below abort when a
// cursor walks another number of rows than it counts.
#include "FuzzFiles.h"

#include "db/Catalogue.h"
#include "db/Table.h"

#include <cstdio>
#include <vector>

using namespace db;

namespace {

QString g_dir;
std::vector<const TableDef *> g_tables; // those with tags

[[noreturn]] void fail(const QString &table, const QString &tag, const char *what)
{
    std::fprintf(stderr, "fuzz_tags: %s, tag %s: %s\n", qPrintable(table), qPrintable(tag), what);
    std::abort();
}

QVariant keyOfRow(Table &t, int field)
{
    Field f = t.field(field);
    if (f.def().isNumber())
        return f.asFloat();
    switch (f.type()) {
    case FieldType::Date:
        return f.asDate();
    case FieldType::Logical:
        return f.asBoolean();
    default:
        return f.asString();
    }
}

// Walks the view both ways: as many rows as it counts. Returns up to three keys met on the way.
std::vector<QVariant> walk(Table &t, int keyField, const char *what)
{
    std::vector<QVariant> keys;
    int forward = 0;
    for (t.first(); !t.eof(); t.next(), ++forward) {
        if (keyField >= 0 && keys.size() < 3 && forward % 3 == 0)
            keys.push_back(keyOfRow(t, keyField));
        for (int i = 0; i < t.fieldCount(); ++i)
            if (!t.field(i).def().isBlob())
                (void)t.field(i).asString();
    }
    int back = 0;
    for (t.last(); !t.bof(); t.prior())
        ++back;
    if (forward != t.recordCount() || back != forward)
        fail(t.tableName(), t.indexName(), what);
    return keys;
}

void fillRow(Table &t, int n)
{
    for (int i = 0; i < t.fieldCount(); ++i) {
        Field f = t.field(i);
        try {
            switch (f.type()) {
            case FieldType::Character:
                f.setString(QStringLiteral("Caffè %1").arg(n));
                break;
            case FieldType::Numeric:
            case FieldType::Float:
                f.setFloat(n % 3 == 0 ? -n : n * 1.5);
                break;
            case FieldType::Logical:
                f.setBoolean(n % 2);
                break;
            case FieldType::Date:
                f.setDate(QDate(2026, 1 + n % 12, 1 + n % 28));
                break;
            case FieldType::Memo:
            case FieldType::Binary:
                f.setString(QStringLiteral("nota %1").arg(n));
                break;
            }
        } catch (const DbError &) {
            // too narrow for the value: left blank
        }
    }
}

void exercise(const TableDef &def, uint8_t writes)
{
    Database db(g_dir);
    Table t(&db, def.name);
    t.open();
    walk(t, -1, "record order");
    for (const TagDef &tag : def.tags) {
        try {
            t.setIndexName(tag.name);
        } catch (const DbError &) {
            continue; // an older layout without the tag's column
        }
        const int keyField = t.file().fieldIndex(tag.column);
        const std::vector<QVariant> keys = walk(t, keyField, "tag order");
        // A key read from a row is found again when the column is of the catalogue's kind.
        const int inCatalogue = def.fieldIndex(tag.column);
        const bool sameKind =
            inCatalogue >= 0 && def.fields[size_t(inCatalogue)].type == t.field(keyField).type();
        for (const QVariant &k : keys) {
            try {
                if (!t.findKey(k) && sameKind) {
                    std::fprintf(stderr, "key %s type %d\n", qPrintable(k.toString()), k.typeId());
                    fail(def.name, tag.name, "a key read from a row in view is not found");
                }
                t.findNearest(k);
                t.setRange(k, k);
            } catch (const DbError &) {
                continue;
            }
            walk(t, -1, "range of one key");
            t.cancelRange();
        }
        if (keys.size() >= 2) {
            try {
                t.setRange(keys.front(), keys.back());
                walk(t, -1, "range");
            } catch (const DbError &) {
            }
            t.cancelRange();
        }
    }
    if (t.file().isReadOnly())
        return;
    if (writes & 1) {
        for (int n = 0; n < 3; ++n) {
            t.append();
            fillRow(t, n);
            t.post();
        }
        walk(t, -1, "after appending");
    }
    if (writes & 2 && !t.isEmpty()) {
        t.first();
        t.edit();
        fillRow(t, 7);
        t.post();
        walk(t, -1, "after an edit");
    }
    if (writes & 4 && !t.isEmpty()) {
        t.first();
        t.deleteRecord();
        walk(t, -1, "after a delete");
    }
    t.close();
    if (writes & 8)
        db.packTable(def.name);
    if (writes & 16)
        db.rebuildTags(def.name);
    Table again(&db, def.name, def.tags.front().name);
    try {
        again.open();
    } catch (const DbError &) {
        return;
    }
    walk(again, -1, "after reopening");
}

// Seeds: every tagged table of the catalogue as the engine lays it out, with a few rows.
void writeSeeds(const QString &out)
{
    QDir().mkpath(out);
    const QString tmp = g_dir + QStringLiteral("/seed");
    QDir().mkpath(tmp);
    for (size_t i = 0; i < g_tables.size(); ++i) {
        const TableDef &def = *g_tables[i];
        const QString path = tmp + QLatin1Char('/') + def.name + QStringLiteral(".DBF");
        DbfFile::create(path, def.fields);
        QString memo;
        {
            Database db(tmp);
            Table t(&db, def.name);
            t.open();
            for (int n = 0; n < 4; ++n) {
                t.append();
                fillRow(t, n * 5 + int(i));
                t.post();
            }
            memo = t.file().memoPath();
        }
        const QByteArray head{char(i), char(0x1F)};
        fuzz::writeFile(out + QLatin1Char('/') + def.name, head + fuzz::tableSeed(path, memo));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dir = fuzz::makeScratch();
    for (const TableDef &t : catalogue())
        if (!t.tags.empty())
            g_tables.push_back(&t);
    if (const char *seeds = std::getenv("ZEST_FUZZ_SEEDS"))
        writeSeeds(QString::fromLocal8Bit(seeds));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const TableDef &def = *g_tables[data[0] % g_tables.size()];
    static QString last;
    if (!last.isEmpty()) {
        QFile::remove(g_dir + QLatin1Char('/') + last + QStringLiteral(".DBF"));
        QFile::remove(g_dir + QLatin1Char('/') + last + QStringLiteral(".DBT"));
    }
    last = def.name;
    fuzz::writeTable(g_dir, def.name,
                     QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2)));
    try {
        exercise(def, data[1]);
    } catch (const DbError &) {
    }
    return 0;
}
