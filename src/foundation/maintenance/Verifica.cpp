#include "foundation/maintenance/Verifica.h"

#include "foundation/maintenance/BSPktbl.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Routines.h"
#include "db/Catalogue.h"
#include "db/Dbf.h"
#include "db/Table.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

const char *const kPacked[] = {
    "ACCONTI",  "ARTICOLI", "VENDITE",  "BOLLE",    "PREVENTI", "ACQUISTI", "BOLLEACQ", "ORDINI",
    "BANCO",    "RICEVUTE", "ARCART_A", "ARCART_B", "ARCART_C", "ARCART_P", "ARCART_V", "ARCART_D",
    "ARCART_F", "ARCART_O", "ARCART_R", "ARCART_S", "CLIENTI",  "FORNITOR", "AGENTI",   "BANK0",
    "BANK1",    "BANK2",    "BANK3",    "PRIMANOT", "CATEGOR",  "ARCART_L", "ORDINICL"};

struct KeyColumn {
    const char *table;
    const char *column;
};
const KeyColumn kEmptyKeys[] = {{"ARCART_A", "CODICE"}, {"ARCART_B", "CODICE"}, {"ARCART_C", "CODICE"},
                                {"ARCART_D", "CODICE"}, {"ARCART_F", "CODICE"}, {"ARCART_P", "CODICE"},
                                {"ARCART_O", "CODICE"}, {"ARCART_R", "CODICE"}, {"ARCART_V", "CODICE"},
                                {"ARCART_S", "NUMREG"}, {"VENDITE", "NUMREG"},  {"RICEVUTE", "NUMREG"},
                                {"BANCO", "NUMREG"},    {"ARCART_L", "NUMREG"}, {"ORDINICL", "NUMREG"}};

struct LinePair {
    const char *lines;
    const char *header;
};
const LinePair kOrphans[] = {{"ARCART_A", "ACQUISTI"}, {"ARCART_B", "BOLLE"},    {"ARCART_C", "BOLLEACQ"},
                             {"ARCART_D", "BANCO"},    {"ARCART_F", "RICEVUTE"}, {"ARCART_P", "PREVENTI"},
                             {"ARCART_O", "ORDINI"},   {"ARCART_R", "ACQUISTI"}, {"ARCART_V", "VENDITE"},
                             {"ARCART_S", "VENDITE"},  {"ARCART_L", "ORDINICL"}};

// The cell as a whole number; nothing when it is blank text or not a whole number.
std::optional<qint64> wholeNumber(const db::Field &f)
{
    qint64 v = 0;
    if (!LeggiIntero(f.asString(), v))
        return std::nullopt;
    return v;
}

// A number cell holding a whole number as plain digits (the usual case), read without a cursor.
std::optional<qint64> plainWhole(std::string_view cell)
{
    size_t i = 0;
    while (i < cell.size() && cell[i] == ' ')
        ++i;
    const bool negative = i < cell.size() && cell[i] == '-';
    if (negative)
        ++i;
    const size_t digits = cell.size() - i;
    if (digits == 0 || digits > 15)
        return std::nullopt;
    qint64 v = 0;
    for (; i < cell.size(); ++i) {
        if (cell[i] < '0' || cell[i] > '9')
            return std::nullopt;
        v = v * 10 + (cell[i] - '0');
    }
    return negative ? -v : v;
}

// Deletes, in stored order, the rows condemned by their cell in `column`: `plain` judges a number
// cell holding plain digits by its value, `field` any other cell through a cursor standing on the
// row. The rows are read straight from the file and a cursor is opened only for a row that needs
// one. A verdict depends on the cell alone, so it is kept by the cell's bytes (for plain cells only
// when `rememberPlain`, a plain verdict costing a search): the lines of one document share their
// NUMREG and a line table holds a few thousand articles. Returns how many went.
int removeRows(db::Database &database, const QString &table, const char *column, bool rememberPlain,
               const std::function<bool(qint64)> &plain, const std::function<bool(const db::Field &)> &field)
{
    std::unique_ptr<db::Table> cursor;
    auto open = [&]() -> db::Table & {
        if (!cursor) {
            cursor = std::make_unique<db::Table>(&database, table);
            cursor->open();
        }
        return *cursor;
    };
    const QString path = database.resolve(table);
    if (path.isEmpty())
        open(); // says the file is missing
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    std::unordered_map<std::string, bool, Hash, std::equal_to<>> verdicts;
    const db::FieldDef *def = nullptr;
    std::string last;
    bool lastGoes = false;
    bool haveLast = false;
    int removed = 0;
    // The rows of one table go in one save; the scan reads the file, which the save leaves alone
    // until its commit.
    db::SaveScope salva(database, QStringLiteral("verifica di %1").arg(table));
    db::DbfFile::scanRows(path, [&](const std::vector<db::FieldDef> &fields, uint32_t r, const char *rec) {
        if (!def) {
            for (const db::FieldDef &f : fields)
                if (f.name == QLatin1String(column))
                    def = &f;
            if (!def)
                open().fieldByName(column); // says the column is missing
        }
        if (rec[0] == '*')
            return true;
        const std::string_view cell(rec + def->offset, size_t(def->width));
        bool verdict = false;
        if (haveLast && cell == last) {
            verdict = lastGoes;
        } else {
            last.assign(cell);
            const std::optional<qint64> v = def->isNumber() ? plainWhole(cell) : std::nullopt;
            if (v && !rememberPlain) {
                verdict = plain(*v);
            } else if (auto it = verdicts.find(cell); it != verdicts.end()) {
                verdict = it->second;
            } else {
                if (v) {
                    verdict = plain(*v);
                } else {
                    db::Table &t = open();
                    t.gotoBookmark(r);
                    verdict = field(t.fieldByName(column));
                }
                verdicts.emplace(last, verdict);
            }
            lastGoes = verdict;
            haveLast = true;
        }
        if (verdict) {
            db::Table &t = open();
            t.gotoBookmark(r);
            t.deleteRecord();
            ++removed;
        }
        return true;
    });
    salva.commit();
    return removed;
}

// Rows whose key is 0, blank or not a whole number go. Returns how many went.
int removeEmptyKeys(db::Database &database, const QString &table, const char *column)
{
    return removeRows(
        database, table, column, false, [](qint64 v) { return v == 0; },
        [](const db::Field &key) {
            const std::optional<qint64> v = key.isNull() ? std::optional<qint64>(0) : wholeNumber(key);
            return !v || *v == 0;
        });
}

// Calls `value` with the number in numeric column `column` of each row of `table` that is not
// deleted, read straight from the file: a cursor would read every column of every row into memory
// and sort them by the column's tag, which for the invoices' 35,000 rows is most of the check's
// time. False, having read nothing that counts, when the file holds no row or `column` is missing
// or not a number: a cursor then looks, and says what is wrong as it always has.
bool perOgniNumero(db::Database &database, const QString &table, const char *column,
                   const std::function<void(double)> &value)
{
    const QString path = database.resolve(table);
    if (path.isEmpty())
        return false;
    const db::FieldDef *def = nullptr;
    bool usable = true;
    db::DbfFile::scanRows(path, [&](const std::vector<db::FieldDef> &fields, uint32_t, const char *rec) {
        if (!def) {
            for (const db::FieldDef &f : fields)
                if (f.name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                    def = &f;
            if (!def || !def->isNumber()) {
                usable = false;
                return false;
            }
        }
        if (rec[0] != '*')
            value(db::cell::number(rec, *def)); // as the column's tag keys the row
        return true;
    });
    return usable && def;
}

int removeOrphans(db::Database &database, const QString &lines, const QString &header)
{
    std::unordered_set<double> numbers;
    if (perOgniNumero(database, header, "NUMREG", [&](double v) { numbers.insert(v); })) {
        return removeRows(
            database, lines, "NUMREG", true, [&](qint64 v) { return !numbers.count(double(v)); },
            [&](const db::Field &numreg) { return !numbers.count(numreg.asFloat()); });
    }
    db::Table headers(&database, header, QStringLiteral("NUMREG"));
    headers.open();
    return removeRows(
        database, lines, "NUMREG", true, [&](qint64 v) { return !headers.findKey(double(v)); },
        [&](const db::Field &numreg) { return !headers.findKey(numreg.asFloat()); });
}

// The highest key of a table through the tag of that column; 0 when empty.
qint64 lastKey(db::Database &database, const QString &table, const QString &column)
{
    // A numeric tag's last row holds the largest number.
    double highest = 0;
    bool any = false;
    if (perOgniNumero(database, table, column.toLatin1().constData(), [&](double v) {
            highest = any ? std::max(highest, v) : v;
            any = true;
        }))
        return any ? qint64(highest) : 0;
    db::Table t(&database, table, column);
    t.open();
    if (t.isEmpty())
        return 0;
    t.last();
    return qint64(t.fieldByName(column).asFloat());
}

// Articles whose code is not a whole number go; the highest code left.
qint64 reseatArticles(db::Database &database, int &removed)
{
    db::Table t(&database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    t.open();
    const db::Field code = t.fieldByName("CODICE");
    qint64 highest = 0;
    t.first();
    while (!t.eof()) {
        const std::optional<qint64> v = wholeNumber(code);
        if (!v) {
            t.deleteRecord();
            ++removed;
            continue;
        }
        highest = std::max(highest, *v);
        t.next();
    }
    return highest;
}

} // namespace

QString TabellaIntegra(db::Database &database, const QString &table)
{
    const QString path = database.resolve(table);
    if (path.isEmpty())
        return QStringLiteral("%1.DBF: file mancante").arg(table);
    try {
        const std::unique_ptr<db::DbfFile> file = db::DbfFile::open(path, true);
        if (file->beingWritten())
            return QStringLiteral("%1: il file è più corto di quanto dice la sua intestazione")
                .arg(QDir::toNativeSeparators(path));
        if (const QString memo = file->memoDamage(); !memo.isEmpty())
            return memo.section(QLatin1Char('\r'), 0, 0);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

QStringList VerificaArchivi(db::Database &database, const std::function<void(int)> &progress,
                            QStringList *mended)
{
    QStringList failures;
    QSet<QString> named; // tables a failure already names
    int done = 0;
    auto step = [&] {
        if (progress)
            progress(++done);
    };
    auto attempt = [&](const QString &what, const std::function<void()> &work) {
        try {
            work();
        } catch (const std::exception &e) {
            failures << what + QStringLiteral(": ") + QString::fromUtf8(e.what());
            named.insert(what);
        }
    };

    database.close();
    try {
        database.open(true); // a file left shorter than its header is mended now, as asked
    } catch (const std::exception &e) {
        failures << QString::fromUtf8(e.what());
        return failures;
    }
    if (mended)
        for (const QString &table : database.repairedTables())
            *mended << QStringLiteral("%1: la fine del file non corrispondeva all'intestazione ed è stata rimessa "
                                      "in ordine")
                           .arg(table);

    // Memos that cannot be read, mended before any table is packed.
    for (const db::TableDef &t : db::catalogue()) {
        if (!t.hasMemo() || !database.tableExists(t.name))
            continue;
        attempt(t.name, [&] {
            const QStringList rows = database.mendMemos(t.name);
            if (mended)
                *mended << rows;
        });
    }

    TBSPktbl PTable(&database);
    PTable.setExclusive(true);
    for (const char *name : kPacked) {
        PTable.setTableName(QLatin1String(name));
        if (!PTable.RegenIndexes() || !PTable.Pack()) {
            failures << PTable.lastError();
            named.insert(QLatin1String(name));
        }
        step();
    }

    // Tables that lost rows in the clean-up, packed again at the end so no deleted row stays.
    QStringList touched;
    auto note = [&](const QString &table, int removed) {
        if (removed > 0 && !touched.contains(table))
            touched << table;
    };
    for (const KeyColumn &k : kEmptyKeys) {
        const QString table = QLatin1String(k.table);
        attempt(table, [&] { note(table, removeEmptyKeys(database, table, k.column)); });
        step();
    }

    for (const LinePair &p : kOrphans) {
        const QString table = QLatin1String(p.lines);
        attempt(table, [&] { note(table, removeOrphans(database, table, QLatin1String(p.header))); });
        step();
    }

    // Counters only ever go up: a number already given is never given again, even when the
    // row that had it is gone.
    auto reseat = [&](const QString &counter, const std::function<qint64()> &highest) {
        attempt(QStringLiteral("Contatore %1").arg(counter), [&] {
            // What the highest number costs (articles without a code) and the counter in one save.
            db::SaveScope salva(database, QStringLiteral("contatore %1").arg(counter));
            SetCounter(database, counter, int(highest()));
            salva.commit();
        });
    };
    reseat(QStringLiteral("ARTICOLI"), [&] {
        int removed = 0;
        const qint64 highest = reseatArticles(database, removed);
        note(QStringLiteral("ARTICOLI"), removed);
        return highest;
    });
    reseat(QStringLiteral("VENDITE"), [&] {
        qint64 m = 0;
        for (const char *t : {"VENDITE", "BOLLE", "PREVENTI", "BANCO", "RICEVUTE", "ORDINICL"})
            m = std::max(m, lastKey(database, QLatin1String(t), QStringLiteral("NUMREG")));
        return m;
    });
    reseat(QStringLiteral("ACQUISTI"), [&] {
        qint64 m = 0;
        for (const char *t : {"ACQUISTI", "ORDINI", "BOLLEACQ"})
            m = std::max(m, lastKey(database, QLatin1String(t), QStringLiteral("NUMREG")));
        return m;
    });
    reseat(QStringLiteral("CLIENTI"), [&] {
        return std::max(lastKey(database, QStringLiteral("CLIENTI"), QStringLiteral("CODICE")),
                        lastKey(database, QStringLiteral("FORNITOR"), QStringLiteral("CODICE")));
    });
    reseat(QStringLiteral("ACCONTI"),
           [&] { return lastKey(database, QStringLiteral("ACCONTI"), QStringLiteral("NUMREG")); });
    reseat(QStringLiteral("CATEGORIE"),
           [&] { return lastKey(database, QStringLiteral("CATEGOR"), QStringLiteral("NUMREG")); });

    for (const QString &table : touched) {
        PTable.setTableName(table);
        if (!PTable.Pack()) {
            failures << PTable.lastError();
            named.insert(table);
        }
    }

    // Every table of the archive looked at as it is now, not only those packed above: success is
    // said only when each reads whole.
    for (const db::TableDef &t : db::catalogue()) {
        if (named.contains(t.name))
            continue;
        if (const QString why = TabellaIntegra(database, t.name); !why.isEmpty())
            failures << why;
    }
    if (progress)
        progress(100);
    return failures;
}
