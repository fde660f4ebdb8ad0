// maketables writes a fresh DATI that an independent dBASE reader opens as the catalogue says,
// with the shipped rows, and never touches a table that is already there.
#include "Peers.h"
#include "TempFolder.h"
#include "db/Catalogue.h"
#include "db/Table.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

const QString kMaketables = QStringLiteral(ZEST_MAKETABLES);
// The macro must expand to a string literal, since it is joined to "/data" when the code is
// compiled.
const QString kData = QStringLiteral(ZEST_SOURCE_DIR "/data");

// Every table file of a folder, read by dbfread: its columns and its rows.
const char *const kDescribe = R"PY(
import json, os, sys
from dbfread import DBF
out = {}
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    if not name.upper().endswith('.DBF'):
        continue
    t = DBF(os.path.join(folder, name), encoding='cp1252', char_decode_errors='strict', load=True)
    out[name] = {
        'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],
        'records': [dict((k, v if isinstance(v, (str, int, float, bool)) or v is None else str(v))
                         for k, v in r.items()) for r in t.records] if len(t.records) < 20 else [],
        'count': len(t.records),
    }
print(json.dumps(out))
)PY";

// Runs the script above and returns one entry for each table file, keyed by its name on disk.
// Decoding is strict, so a byte outside the code page makes the script fail. Rows are passed on
// only for tables of fewer than 20 records; larger ones have an empty list and just their count.
QJsonObject describe(const QString &folder)
{
    const peers::Result r = peers::python(QString::fromLatin1(kDescribe), {folder});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Output that is not JSON becomes an empty object, so the callers' checks on its size or
    // contents fail instead of passing by accident.
    return QJsonDocument::fromJson(r.out).object();
}

// An unreadable or missing file gives an empty array, which differs from any SHA-256 digest, so a
// file that vanished does not compare equal to its old contents.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Replaces whatever the file held. A fatal assertion is allowed only in a function returning void,
// and it leaves just this helper, not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs the program as a process of its own. The arguments are the DATI folder to fill and the
// folder that holds the town list.
peers::Result maketables(const QStringList &args)
{
    return peers::run(kMaketables, args);
}

} // namespace

TEST(Maketables, EveryTableOpensWithTheCatalogueColumns)
{
    TempFolder folder(true);
    const QJsonObject tables = describe(folder.dati());
    ASSERT_EQ(tables.size(), 53);
    for (const db::TableDef &def : db::catalogue()) {
        SCOPED_TRACE(def.name.toStdString());
        const QString file = def.name + QStringLiteral(".DBF");
        ASSERT_TRUE(tables.contains(file));
        const QJsonArray fields = tables.value(file).toObject().value(QStringLiteral("fields")).toArray();
        ASSERT_EQ(fields.size(), static_cast<qsizetype>(def.fields.size()));
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QJsonArray f = fields.at(i).toArray();
            const db::FieldDef &expected = def.fields[static_cast<size_t>(i)];
            EXPECT_EQ(f.at(0).toString(), expected.name);
            // The enumerators of FieldType have the dBASE type letters as their values, so the
            // cast gives the letter that dbfread reports.
            EXPECT_EQ(f.at(1).toString(), QString(QLatin1Char(static_cast<char>(expected.type))));
            EXPECT_EQ(f.at(2).toInt(), expected.width) << expected.name.toStdString();
            EXPECT_EQ(f.at(3).toInt(), expected.decimals) << expected.name.toStdString();
        }
        EXPECT_EQ(QFile::exists(folder.dati() + QLatin1Char('/') + def.name + QStringLiteral(".DBT")),
                  def.hasMemo());
    }
    // Nothing else is left in the folder (no staging files).
    const QStringList all =
        QDir(folder.dati()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // 53 tables plus a memo file for each of the seven that have memo columns make 60 entries.
    // Hidden files are listed too, so a leftover staging file of either kind would raise the
    // count.
    EXPECT_EQ(all.size(), 53 + 7) << all.join(QLatin1Char(' ')).toStdString();
}

TEST(Maketables, ShippedRows)
{
    TempFolder folder(true);
    const QJsonObject tables = describe(folder.dati());
    // Returns the whole entry of a table, from which the callers take the rows or the count. A
    // name that is not there gives an empty object, and the size checks on its rows then fail.
    auto rows = [&](const char *table) {
        return tables.value(QString::fromLatin1(table) + QStringLiteral(".DBF")).toObject();
    };

    const QJsonArray months = rows("SCADIVAA").value(QStringLiteral("records")).toArray();
    ASSERT_EQ(months.size(), 12);
    const QStringList names = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                               "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    for (int m = 0; m < 12; ++m) {
        const QJsonObject r = months.at(m).toObject();
        EXPECT_EQ(r.value(QStringLiteral("NUM")).toInt(), m + 1);
        EXPECT_EQ(r.value(QStringLiteral("MESE")).toString(), names.at(m));
        // An empty numeric cell is null here, not 0, because dbfread returns None for blanks.
        EXPECT_TRUE(r.value(QStringLiteral("IMPOSTA_T")).isNull()); // amounts start empty
    }

    const QJsonArray config = rows("CONFIG").value(QStringLiteral("records")).toArray();
    ASSERT_EQ(config.size(), 1);
    const QJsonObject c = config.at(0).toObject();
    EXPECT_EQ(c.value(QStringLiteral("IMPOSPE")).toDouble(), 20);
    EXPECT_EQ(c.value(QStringLiteral("PRIVACY")).toString(),
              "I vostri dati indicati sono trattati nel rispetto della Legge sulla privacy DLGS n.196/2003");
    EXPECT_EQ(c.value(QStringLiteral("PASSWD")).toString(), ""); // no password: the shop starts freely
    EXPECT_EQ(c.value(QStringLiteral("PASSAR")).toString(), "");
    EXPECT_EQ(c.value(QStringLiteral("SUFFISSO")).toString(), "");

    const QJsonArray counters = rows("COUNTERS").value(QStringLiteral("records")).toArray();
    ASSERT_EQ(counters.size(), 1);
    // The default of -1 separates a counter that is really 0 from one that is missing or blank,
    // which would otherwise read as 0 as well.
    for (const char *col : {"VENDITE", "ACQUISTI", "CLIENTI", "ARTICOLI", "CATEGORIE", "ACCONTI"})
        EXPECT_EQ(counters.at(0).toObject().value(QString::fromLatin1(col)).toInt(-1), 0) << col;

    const QJsonArray suffixes = rows("SUFFISSI").value(QStringLiteral("records")).toArray();
    ASSERT_EQ(suffixes.size(), 1);
    EXPECT_EQ(suffixes.at(0).toObject().value(QStringLiteral("SUFFISSO")).toString(), "");

    // Every other table ships empty.
    const QSet<QString> filled = {"SCADIVAA.DBF", "CONFIG.DBF", "COUNTERS.DBF", "SUFFISSI.DBF",
                                  "LOCALITA.DBF"};
    // LOCALITA is in the list of filled tables because it has rows too; the next test checks them.
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        if (!filled.contains(it.key())) {
            EXPECT_EQ(it.value().toObject().value(QStringLiteral("count")).toInt(), 0)
                << it.key().toStdString();
        }
    }
}

TEST(Maketables, TownsAreStoredInTheCodePage)
{
    TempFolder folder(true);
    const char *script = R"PY(
import sys
sys.stdout.reconfigure(encoding='utf-8')
from dbfread import DBF
t = list(DBF(sys.argv[1] + '/LOCALITA.DBF', encoding='cp1252', char_decode_errors='strict'))
print(len(t))
d = {r['COMUNE']: (r['SGL'], r['CAP']) for r in t}
for name in ('AGLI\u00c8', 'AL\u00c0 DEI SARDI', 'ABANO TERME', 'ROMA'):
    print(name, *d[name])
print(all(r['COMUNE'] == r['COMUNE'].strip() and len(r['SGL']) == 2 and len(r['CAP']) == 5 for r in t))
)PY";
    const peers::Result r = peers::python(QString::fromLatin1(script), {folder.dati()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).trimmed().split(QLatin1Char('\n'));
    // Fatal, because the lines are then read by index up to 5.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.at(0), "7904");
    EXPECT_EQ(lines.at(1), QString::fromUtf8("AGLIÈ TO 10011"));
    EXPECT_EQ(lines.at(2), QString::fromUtf8("ALÀ DEI SARDI SS 07020")); // leading zero kept
    EXPECT_EQ(lines.at(3), "ABANO TERME PD 35031");
    EXPECT_EQ(lines.at(4), "ROMA RM 00100");
    EXPECT_EQ(lines.at(5), "True");

    // One byte per accented letter on disk (Windows-1252), not UTF-8.
    QFile f(folder.dati() + QStringLiteral("/LOCALITA.DBF"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The space after the accented letter is the padding of the fixed-width cell; it shows that
    // the letter took one byte and the name ended there.
    EXPECT_TRUE(bytes.contains(QByteArray("AGLI\xC8 ")));
    EXPECT_FALSE(bytes.contains(QByteArray("AGLI\xC3\x88")));
}

TEST(Maketables, NeverOverwritesATableThatExists)
{
    TempFolder folder(false);
    ASSERT_TRUE(QDir().mkpath(folder.dati()));
    const QString dati = folder.dati() + QLatin1Char('/');
    // A shop's own files, in the spellings the old program left behind.
    writeFile(dati + QStringLiteral("Vendite.dbf"), "not touched 1");
    writeFile(dati + QStringLiteral("localita.DBF"), "not touched 2");
    writeFile(dati + QStringLiteral("COUNTERS"), "not touched 3");
    writeFile(dati + QStringLiteral("Clienti.Dbf"), "not touched 4");
    writeFile(dati + QStringLiteral("Clienti.Dbt"), "not touched 5");
    // The names cover mixed case, an extension in another case, no extension at all, and a table
    // with its memo file. Each has to count as the table already being there.
    const QStringList mine = {"Vendite.dbf", "localita.DBF", "COUNTERS", "Clienti.Dbf", "Clienti.Dbt"};
    std::map<QString, QByteArray> before;
    for (const QString &name : mine)
        before[name] = digest(dati + name);

    const peers::Result first = maketables({folder.dati(), kData});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    for (const QString &name : mine)
        EXPECT_EQ(digest(dati + name), before[name]) << name.toStdString();
    // Looks in the directory listing because that gives names as they are spelled on disk. On a
    // file system that ignores case, asking whether VENDITE.DBF exists would find Vendite.dbf and
    // prove nothing.
    for (const char *absent : {"VENDITE.DBF", "LOCALITA.DBF", "COUNTERS.DBF", "CLIENTI.DBF", "CLIENTI.DBT"})
        EXPECT_FALSE(QDir(folder.dati()).entryList().contains(QString::fromLatin1(absent))) << absent;
    // Tables already present do not stop the run: the others are still made beside them.
    EXPECT_TRUE(QFile::exists(dati + QStringLiteral("BOLLE.DBF")));
    EXPECT_TRUE(QFile::exists(dati + QStringLiteral("SCADIVAA.DBF")));

    // A second run finds everything in place and changes nothing, rows included.
    writeFile(dati + QStringLiteral("SCADIVAA.DBF"), "emptied by the shop");
    const QByteArray bolle = digest(dati + QStringLiteral("BOLLE.DBF"));
    const int filesBefore = QDir(folder.dati()).entryList(QDir::Files).size();
    const peers::Result second = maketables({folder.dati(), kData});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    // The contents are not a valid table, yet they stay. It is the presence of the file that
    // counts, not whether it can be read.
    EXPECT_EQ(digest(dati + QStringLiteral("SCADIVAA.DBF")),
              QCryptographicHash::hash("emptied by the shop", QCryptographicHash::Sha256));
    EXPECT_EQ(digest(dati + QStringLiteral("BOLLE.DBF")), bolle);
    EXPECT_EQ(QDir(folder.dati()).entryList(QDir::Files).size(), filesBefore);
}

TEST(Maketables, FailuresAreReportedAndLeaveNoHalfTable)
{
    TempFolder folder(false);
    struct Case {
        const char *what;
        QStringList args;
    };
    const QString file = folder.file(QStringLiteral("a-file"));
    writeFile(file, "x");
    // Each case has to fail with a non-zero exit code and also say something on the error stream.
    const std::vector<Case> cases = {
        {"no arguments", {}},
        {"one argument", {folder.dati()}},
        {"DATI is a file", {file, kData}},
    };
    for (const Case &c : cases) {
        const peers::Result r = maketables(c.args);
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_FALSE(r.err.trimmed().isEmpty()) << c.what;
    }

    // Without the town list every other table is written, LOCALITA is not, and the run fails.
    const QString empty = folder.file(QStringLiteral("nodata"));
    ASSERT_TRUE(QDir().mkpath(empty));
    const peers::Result r = maketables({folder.dati(), empty});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("localita.tsv")) << r.err.toStdString();
    const QStringList left =
        QDir(folder.dati()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_FALSE(left.contains(QStringLiteral("LOCALITA.DBF")));
    // LOCALITA has no memo file, so exactly one entry is missing: 52 tables and 7 memo files, 59
    // in all.
    EXPECT_EQ(left.size(), 52 + 7) << left.join(QLatin1Char(' ')).toStdString();

    // A malformed town list is refused with its line number.
    const QString bad = folder.file(QStringLiteral("baddata"));
    ASSERT_TRUE(QDir().mkpath(bad));
    const std::vector<std::pair<QByteArray, QByteArray>> badLists = {
        {"COMUNE\tSGL\tCAP\nROMA\tRM\t00100\nMILANO 20100\n", "riga 3"},
        {"ROMA\tRM\t00100\n", "riga 1"},
        {"COMUNE\tSGL\tCAP\nROMA\tRM\t00100\nMILANO\tMIL\t20100\n", "riga 3"},
        {"COMUNE\tSGL\tCAP\n" + QByteArray(41, 'A') + "\tRM\t00100\n", "COMUNE"},
        {"COMUNE\tSGL\tCAP\nCITT\xe4\xb8\xad\tRM\t00100\n", "COMUNE"}, // not in the code page
    };
    for (const auto &[list, message] : badLists) {
        writeFile(bad + QStringLiteral("/localita.tsv"), list);
        // The folder already has the other 52 tables from the run above, so LOCALITA is the only
        // one left to write and the only source of the error.
        const peers::Result r2 = maketables({folder.dati(), bad});
        EXPECT_NE(r2.exitCode, 0) << list.toStdString();
        EXPECT_TRUE(r2.err.contains(message)) << r2.err.toStdString();
        EXPECT_FALSE(QFile::exists(folder.dati() + QStringLiteral("/LOCALITA.DBF")));
    }

    // A memo file left without its table is the shop's: reported, kept, and its table not written.
    const QString orphan = folder.file(QStringLiteral("orphan"));
    ASSERT_TRUE(QDir().mkpath(orphan + QStringLiteral("/DATI")));
    writeFile(orphan + QStringLiteral("/DATI/Articoli.dbt"), "old memo");
    const peers::Result r4 = maketables({orphan + QStringLiteral("/DATI"), kData});
    EXPECT_NE(r4.exitCode, 0);
    EXPECT_TRUE(r4.err.contains("ARTICOLI")) << r4.err.toStdString();
    EXPECT_EQ(digest(orphan + QStringLiteral("/DATI/Articoli.dbt")),
              QCryptographicHash::hash("old memo", QCryptographicHash::Sha256));
    EXPECT_FALSE(QFile::exists(orphan + QStringLiteral("/DATI/ARTICOLI.DBF")));
    // Refusing ARTICOLI does not hold back the rest: its work copy ARTICOLO is still written.
    EXPECT_TRUE(QFile::exists(orphan + QStringLiteral("/DATI/ARTICOLO.DBF")));

    // Once the list is there, the next run adds the missing table only.
    const peers::Result r3 = maketables({folder.dati(), kData});
    // The folder still lacks only LOCALITA, as none of the refused lists left a file that would
    // make this run skip it.
    EXPECT_EQ(r3.exitCode, 0) << r3.err.toStdString();
    EXPECT_TRUE(QFile::exists(folder.dati() + QStringLiteral("/LOCALITA.DBF")));
}

// A fresh DATI works with the engine: every table opens on every one of its tags, and the
// numbering tags put the highest number first.
TEST(Maketables, FreshTablesOpenOnEveryTag)
{
    TempFolder folder(true);
    db::Database database(folder.dati());
    database.open();
    for (const db::TableDef &def : db::catalogue()) {
        SCOPED_TRACE(def.name.toStdString());
        db::Table t(&database, def.name);
        ASSERT_NO_THROW(t.open());
        EXPECT_EQ(t.fieldCount(), static_cast<int>(def.fields.size()));
        // The table stays open while the order is switched from tag to tag, so each index has to
        // be usable on an empty table.
        for (const db::TagDef &tag : def.tags)
            EXPECT_NO_THROW(t.setIndexName(tag.name)) << tag.name.toStdString();
        t.close();
    }

    db::Table vendite(&database, QStringLiteral("Vendite.dbf"), QStringLiteral("NUMANNO"));
    vendite.open();
    // The order is chosen so that only a descending index puts 2026100003 first: stored order
    // would start with 2026100001, and ascending order with 2025100009.
    for (const double key : {2026100001.0, 2026100003.0, 2025100009.0, 2026100002.0}) {
        vendite.append();
        vendite.fieldByName(QStringLiteral("NUMANNO")).setFloat(key);
        vendite.post();
    }
    vendite.first();
    EXPECT_EQ(vendite.fieldByName(QStringLiteral("NUMANNO")).asFloat(), 2026100003.0);

    db::Table months(&database, QStringLiteral("SCADIVAA"), QStringLiteral("NUM"));
    months.open();
    EXPECT_EQ(months.recordCount(), 12);
    // NUM is an ascending tag, so the last row is month 12.
    months.last();
    EXPECT_EQ(months.fieldByName(QStringLiteral("MESE")).asString(), "Dicembre");

    db::Table towns(&database, QStringLiteral("localita"));
    towns.open();
    EXPECT_EQ(towns.recordCount(), 7904);
    // LOCALITA has no tags, so the search works without an index. It also proves that the single
    // byte on disk comes back as the accented letter.
    EXPECT_TRUE(towns.locate(QStringLiteral("COMUNE"), QString::fromUtf8("AGLIÈ")));
    // A successful locate leaves the cursor on the row it found, and the postcode is read from
    // there.
    EXPECT_EQ(towns.fieldByName(QStringLiteral("CAP")).asString(), "10011");
}
