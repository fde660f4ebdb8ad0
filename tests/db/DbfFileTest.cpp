// The file layer against independent dBASE readers and writers, and against damaged files.
#include "db/Dbf.h"
#include "db/NumberText.h"

#include "Columns.h"
#include "Peers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>

using namespace db;

namespace {

// Compares the rows a reader sees with the rows we expect (JSON on stdin): numbers by value,
// binary as hex, dates ISO, blanks as null.
const char *kCompare = R"PY(
import sys, json, math
def norm(v):
    if isinstance(v, (bytes, bytearray)):
        return 'hex:' + bytes(v).hex()
    if hasattr(v, 'isoformat'):
        return v.isoformat()
    if isinstance(v, bool) or v is None or isinstance(v, str):
        return v
    if isinstance(v, (int, float)):
        return float(v)
    return str(v)
def same(a, b):
    if isinstance(a, float) and isinstance(b, float):
        return math.isclose(a, b, rel_tol=1e-12, abs_tol=1e-9)
    return a == b
def compare(rows, expected):
    bad = []
    if len(rows) != len(expected):
        bad.append('rows: %d, expected %d' % (len(rows), len(expected)))
    for i, (r, e) in enumerate(zip(rows, expected)):
        for k, ev in e.items():
            rv = norm(r.get(k, '<missing>'))
            if not same(rv, ev):
                bad.append('row %d %s: %r, expected %r' % (i, k, rv, ev))
    if bad:
        print('\n'.join(bad))
        sys.exit(1)
)PY";

// Runs after kCompare in the same script, so sys, json and compare are already there. The table's
// path comes as the argument and the expected rows as JSON on stdin. Iterating a dbfread table
// passes over deleted rows, so the expected list must leave them out.
const char *kDbfread = R"PY(
import dbfread
expected = json.load(sys.stdin)
t = dbfread.DBF(sys.argv[1], encoding='cp1252')
compare([dict(r) for r in t], expected)
)PY";

// python-dbf hands out deleted rows and its own value types, so both are brought to what compare
// expects: deleted rows dropped, padding stripped from texts, Null, empty dates and unknown
// logicals turned to None, and dates unwrapped. Column names are upper-cased because compare looks
// them up by the exact keys of the expected rows.
const char *kPythonDbf = R"PY(
import dbf
expected = json.load(sys.stdin)
t = dbf.Table(sys.argv[1], codepage='cp1252')
t.open(dbf.READ_ONLY)
rows = []
for r in t:
    if dbf.is_deleted(r):
        continue
    row = {}
    for name in t.field_names:
        v = r[name]
        if isinstance(v, str):
            v = v.rstrip()
        if v is dbf.Null or (hasattr(v, '__class__') and v.__class__.__name__ in ('Date',) and not v):
            v = None
        elif hasattr(v, '_date'):
            v = v._date
        elif v.__class__.__name__ == 'Logical':
            v = bool(v) if v is not dbf.Unknown else None
        row[name.upper()] = v
    rows.append(row)
compare(rows, expected)
)PY";

// One row in program values, from which both the stored cells and the expected JSON are made. An
// empty optional means the cell is left blank, which is not the same as a written 0 or false; an
// invalid date, an empty note and an empty picture are expected back as null.
struct Row {
    QString code;
    std::optional<double> price;
    std::optional<double> big;
    std::optional<double> ratio;
    std::optional<bool> ok;
    QDate day;
    QString note;
    QByteArray picture;
};

// Drives one set of rows two ways: fill writes a Row into a table, expected turns the same Row
// into JSON, and check lets a Python reader compare the file with that JSON. The columns are tied
// together by position in fill and by name in expected, so a column added or moved in allKinds has
// to be followed in both.
class DbfRoundTrip : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }

    // The two memo columns come last, so positions 0 to 5 mean the same column with and without
    // them. fill and the assertions of the tests index the fields by these positions.
    static std::vector<FieldDef> allKinds(bool blobs)
    {
        std::vector<FieldDef> f = {col("CODICE", FieldType::Character, 20),
                                   col("PREZZO", FieldType::Numeric, 12, 2),
                                   col("NUMANNO", FieldType::Numeric, 10, 0),
                                   col("RAPPORTO", FieldType::Float, 14, 4),
                                   col("OK", FieldType::Logical),
                                   col("DATA", FieldType::Date)};
        if (blobs) {
            f.push_back(col("NOTE", FieldType::Memo));
            f.push_back(col("FOTO", FieldType::Binary));
        }
        return f;
    }

    // Builds the record in rec, which callers reuse from row to row. The memo texts go into the
    // table's memo file right here, before the caller stores the row, because the row holds just
    // the block number that writeBlob returns.
    static void fill(DbfFile &t, const Row &r, std::vector<char> &rec)
    {
        // Blanking the whole record first is what makes an empty optional a blank cell: nothing is
        // written for it below, and without this the previous row's value would stay. The blank in
        // byte 0 also marks the row as not deleted.
        rec.assign(size_t(t.recordLength()), ' ');
        const auto &f = t.fields();
        cell::setText(rec.data(), f[0], r.code);
        if (r.price)
            cell::setNumber(rec.data(), f[1], *r.price, t.tableName());
        if (r.big)
            cell::setNumber(rec.data(), f[2], *r.big, t.tableName());
        if (r.ratio)
            cell::setNumber(rec.data(), f[3], *r.ratio, t.tableName());
        if (r.ok)
            cell::setLogical(rec.data(), f[4], *r.ok);
        // Called for an invalid date too; the cell must then read back as no date, which the blank
        // sample row checks.
        cell::setDate(rec.data(), f[5], r.day);
        // More than six fields means allKinds added NOTE and FOTO. The note is encoded in the code
        // page first, while the picture's bytes go in as they are.
        if (f.size() > 6) {
            cell::setBlockNumber(rec.data(), f[6], t.writeBlob(toCodepage(r.note)));
            cell::setBlockNumber(rec.data(), f[7], t.writeBlob(r.picture));
        }
    }

    // A default QJsonValue is JSON null, which Python sees as None, the value a blank cell must
    // give. compare walks the keys of the expected row, so the memo columns left out here for
    // python-dbf are simply not compared.
    static QJsonObject expected(const Row &r, bool blobs, bool forDbfread)
    {
        QJsonObject o;
        o[QStringLiteral("CODICE")] = r.code;
        o[QStringLiteral("PREZZO")] = r.price ? QJsonValue(*r.price) : QJsonValue();
        o[QStringLiteral("NUMANNO")] = r.big ? QJsonValue(*r.big) : QJsonValue();
        o[QStringLiteral("RAPPORTO")] = r.ratio ? QJsonValue(*r.ratio) : QJsonValue();
        o[QStringLiteral("OK")] = r.ok ? QJsonValue(*r.ok) : QJsonValue();
        o[QStringLiteral("DATA")] = r.day.isValid() ? QJsonValue(r.day.toString(Qt::ISODate)) : QJsonValue();
        if (blobs && forDbfread) {
            // dbfread is expected to give None for an empty memo, not an empty string. A picture
            // comes back as bytes, which norm turns into 'hex:' plus lower-case digits, so the
            // same form is built here; JSON cannot carry raw bytes.
            o[QStringLiteral("NOTE")] = r.note.isEmpty() ? QJsonValue() : QJsonValue(r.note);
            o[QStringLiteral("FOTO")] =
                r.picture.isEmpty()
                    ? QJsonValue()
                    : QJsonValue(QStringLiteral("hex:") + QString::fromLatin1(r.picture.toHex()));
        }
        return o;
    }

    // Joins kCompare and the reader's code into one script, since the reader calls compare. On a
    // difference the script prints each one and exits with 1, so the failure message shows stdout
    // for the differences and stderr for a Python error.
    static void check(const char *reader, const QString &path, const QJsonArray &rows)
    {
        const auto res = peers::python(QString::fromLatin1(kCompare) + QString::fromLatin1(reader), {path},
                                       QJsonDocument(rows).toJson());
        EXPECT_EQ(res.exitCode, 0) << res.out.toStdString() << res.err.toStdString();
    }
};

// The rows sit at the edges of the columns: 2026100007 and -123456789 both fill the ten characters
// of NUMANNO, row 1 is wholly blank, row 2 has real zeros and a false, and row 3 has negatives and
// a leap day. The tests refer to these rows by index, so their order matters.
std::vector<Row> sampleRows()
{
    QByteArray picture;
    // 7 and 256 have no common factor, so 1500 steps run through all byte values, several times
    // over. At i = 41 the product 287 leaves 31, which is 0x1F, and a blank takes its place.
    for (int i = 0; i < 1500; ++i) {
        const char c = char(i * 7 % 256);
        picture.append(c == 0x1F ? char(0x20) : c); // dbfread cuts dBASE IV memos at 0x1F
    }
    return {
        {QStringLiteral("Caffè € àèéìòù"), 12.5, 2026100007, -3.125, true, QDate(2026, 3, 1),
         QStringLiteral("Prima riga\r\nSeconda: perché € 5"), picture},
        {QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, QDate(), QString(), QByteArray()},
        {QStringLiteral("ZERO"), 0.0, 0.0, 0.0, false, QDate(1999, 12, 31),
         QString(400, QLatin1Char('x')) + QStringLiteral("fine"), QByteArray("\x00\x1A\x1A\xFF", 4)},
        {QStringLiteral("O'Brien \"quoted\""), -99999.99, -123456789, 0.3333, true, QDate(2000, 2, 29),
         QStringLiteral("ü"), QByteArray("GIF89a")},
    };
}

} // namespace

// Writes the sample rows, adds a deleted one, rewrites row 1 and then reads the file three ways:
// dbfread, python-dbf where there are no memos, and DbfFile itself. The expected lists keep four
// rows although the file holds five, because the readers pass over the deleted one.
TEST_F(DbfRoundTrip, OurTablesReadBackInBothReaders)
{
    for (const bool blobs : {true, false}) {
        SCOPED_TRACE(blobs ? "with memos" : "without memos");
        const QString path = file(blobs ? QStringLiteral("ARTICOLI.DBF") : QStringLiteral("SEMPLICE.DBF"));
        DbfFile::create(path, allKinds(blobs));
        QJsonArray forDbfread, forDbf;
        {
            // The table object lives just for this block, so it is gone before the Python readers
            // open the path and before it is opened again below.
            auto t = DbfFile::open(path);
            EXPECT_EQ(t->hasMemoFile(), blobs);
            std::vector<char> rec;
            for (const Row &r : sampleRows()) {
                fill(*t, r, rec);
                t->appendRecord(rec.data());
                // Two lists are needed because the expectation for dbfread includes the memo
                // columns and the one for python-dbf does not.
                forDbfread.append(expected(r, blobs, true));
                forDbf.append(expected(r, blobs, false));
            }
            // A deleted row is skipped by readers; an edited row is rewritten in place.
            fill(*t, sampleRows()[0], rec);
            // The four samples have indexes 0 to 3, so this row gets index 4. It is not added to
            // the expected lists, and a reader that showed it would fail on the row count.
            const uint32_t gone = t->appendRecord(rec.data());
            t->setDeleted(gone, true);
            // Row 1 was blank throughout. Only the code and the price are set, so NUMANNO,
            // RAPPORTO, OK and DATA must still be blank after the rewrite, which the checks at the
            // end of the test rely on.
            Row changed = sampleRows()[1];
            changed.code = QStringLiteral("CAMBIATO");
            changed.price = 7;
            fill(*t, changed, rec);
            t->writeRecord(1, rec.data());
            // Replaces the entry instead of appending one: a row rewritten in place keeps its
            // position in every reader.
            forDbfread[1] = expected(changed, blobs, true);
            forDbf[1] = expected(changed, blobs, false);
        }
        check(kDbfread, path, forDbfread);
        if (!blobs)
            check(kPythonDbf, path, forDbf); // python-dbf reads no dBASE IV memo tables

        // And our own reader gets back what was written.
        auto t = DbfFile::open(path);
        // The count includes the deleted row: four samples plus the one at index 4.
        ASSERT_EQ(t->recordCount(), 5u);
        EXPECT_TRUE(t->isDeleted(4));
        const auto &f = t->fields();
        const auto rows = sampleRows();
        // Row 1 is left out because the file now holds the changed row, and because its sample has
        // empty optionals, which must not be dereferenced as the lines below do. It has its own
        // checks after the loop.
        for (uint32_t i : {0u, 2u, 3u}) {
            const char *rec = t->record(i);
            EXPECT_EQ(cell::text(rec, f[0]), rows[i].code);
            EXPECT_DOUBLE_EQ(cell::number(rec, f[1]), *rows[i].price);
            EXPECT_DOUBLE_EQ(cell::number(rec, f[2]), *rows[i].big);
            // RAPPORTO keeps four decimals, so the value read may differ from the double that was
            // written by up to the last stored digit. The other two number columns hold their
            // samples exactly as text.
            EXPECT_NEAR(cell::number(rec, f[3]), *rows[i].ratio, 1e-4);
            EXPECT_EQ(cell::logical(rec, f[4]), *rows[i].ok);
            EXPECT_EQ(cell::date(rec, f[5]), rows[i].day);
            if (blobs) {
                EXPECT_EQ(fromCodepage(t->readBlob(cell::blockNumber(rec, f[6])).constData(),
                                       int(t->readBlob(cell::blockNumber(rec, f[6])).size())),
                          rows[i].note);
                EXPECT_EQ(t->readBlob(cell::blockNumber(rec, f[7])), rows[i].picture);
            }
        }
        const char *blank = t->record(1);
        EXPECT_EQ(cell::text(blank, f[0]), QStringLiteral("CAMBIATO"));
        // A blank number reads as 0.0 and a blank logical as false, so the value alone cannot tell
        // blank from a written zero; isBlank is what does.
        EXPECT_TRUE(cell::isBlank(blank, f[2]));
        EXPECT_EQ(cell::number(blank, f[2]), 0.0);
        EXPECT_FALSE(cell::logical(blank, f[4]));
        EXPECT_FALSE(cell::date(blank, f[5]).isValid());
        EXPECT_FALSE(cell::isBlank(t->record(2), f[1])) << "a written 0 is not blank";
    }
}

// A scratch table written in one go (a query's result) is a table like any other to the readers:
// its rows after one already there, with their memos, the count in the header.
TEST_F(DbfRoundTrip, ScratchRowsWrittenInOneGoReadBack)
{
    const QString path = file(QStringLiteral("RISULTATO.DBF"));
    DbfFile::create(path, allKinds(true));
    QJsonArray forDbfread;
    {
        auto t = DbfFile::open(path);
        std::vector<char> rec;
        const std::vector<Row> rows = sampleRows();
        // A row stored the ordinary way comes first, so the rows written in one go have to start
        // after it and not at the top of the file.
        fill(*t, rows[3], rec);
        t->appendRecord(rec.data());
        forDbfread.append(expected(rows[3], true, true));
        // The records lie back to back, each exactly recordLength bytes, since appendScratchRows
        // is given a pointer and a row count but no length. fill has already put each row's memos
        // into the memo file by the time the block of rows is written.
        std::vector<char> all;
        for (const Row &r : rows) {
            fill(*t, r, rec);
            all.insert(all.end(), rec.begin(), rec.end());
            forDbfread.append(expected(r, true, true));
        }
        t->appendScratchRows(all.data(), uint32_t(rows.size()));
        // One row from before plus four make five, so the last index is 4 and holds the fourth
        // sample. This is asked of the table still open, before the file is read by anyone else.
        EXPECT_EQ(t->recordCount(), 5u);
        EXPECT_EQ(cell::text(t->record(4), t->fields()[0]), rows[3].code);
    }
    check(kDbfread, path, forDbfread);
    // The count as the header holds it (bytes 4-7), which other readers go by.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(8);
    ASSERT_EQ(head.size(), 8);
    // The four bytes are put together lowest first: 05 00 00 00 gives 5. The header has to have
    // been brought up to date by the write in one go, not just the count in memory.
    EXPECT_EQ(uint8_t(head[4]) | uint8_t(head[5]) << 8 | uint8_t(head[6]) << 16 | uint8_t(head[7]) << 24, 5);
}

// Goes the other way: python-dbf writes a dBASE III table with memos and prints the rows it put in
// as JSON, and DbfFile must read the same values. The expected values come from the script itself,
// so data changed there needs no change below, except for the count of three rows and the deleted
// position.
TEST_F(DbfRoundTrip, ReadsDbase3TablesWrittenByPythonDbf)
{
    const QString path = file(QStringLiteral("Clienti.dbf"));
    const char *script = R"PY(
import sys, json, dbf, datetime
t = dbf.Table(sys.argv[1], 'NOME C(30); SALDO N(12,2); CODICE N(10,0); NOTE M; ISESIVA L; NASCITA D',
              dbf_type='db3', codepage='cp1252')
t.open(dbf.READ_WRITE)
long_note = 'Nota lunga € ' + 'abcdefghij' * 120
rows = [
    ('Rossi Caffè', 1234.5, 42, 'Cliente € fedele\r\nseconda riga', True, datetime.date(1970, 5, 17)),
    ('Bianchi', -0.25, 7, long_note, False, None),
    ('Da cancellare', 1, 1, 'via', True, None),
    ('Verdi', None, None, '', None, None),
]
for r in rows:
    t.append(r)
dbf.delete(t[2])
t.close()
out = []
for i, r in enumerate(rows):
    if i == 2:
        continue
    out.append({'NOME': r[0], 'SALDO': r[1], 'CODICE': r[2], 'NOTE': r[3], 'ISESIVA': r[4],
                'NASCITA': r[5].isoformat() if r[5] else None})
print(json.dumps(out))
)PY";
    // This script contains accents and a euro sign, so it has to be decoded as UTF-8. fromLatin1,
    // which suits the plain ASCII scripts above, would turn each of them into several characters.
    const auto res = peers::python(QString::fromUtf8(script), {path});
    ASSERT_EQ(res.exitCode, 0) << res.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(res.out).array();
    // Four rows were appended and the script leaves the deleted one out of its output. The
    // assertion also stops the test when the output was not valid JSON, as the array is then
    // empty.
    ASSERT_EQ(rows.size(), 3);

    auto t = DbfFile::open(path);
    ASSERT_TRUE(t->hasMemoFile());
    const auto &f = t->fields();
    // The columns are looked up by name, and the lower-case "nome" must find NOME.
    const int nome = t->fieldIndex(QStringLiteral("nome")), saldo = t->fieldIndex(QStringLiteral("SALDO")),
              codice = t->fieldIndex(QStringLiteral("CODICE")), note = t->fieldIndex(QStringLiteral("NOTE")),
              isesiva = t->fieldIndex(QStringLiteral("ISESIVA")),
              nascita = t->fieldIndex(QStringLiteral("NASCITA"));
    // A missing column would give a negative index, and the casts to size_t below would turn that
    // into a huge one. The smallest of the six is enough to check them all.
    ASSERT_GE(std::min({nome, saldo, codice, note, isesiva, nascita}), 0);
    // seen counts live rows while r counts stored ones. The deleted row at r = 2 moves only r on,
    // so the last row, r = 3, is compared with rows[2].
    int seen = 0;
    for (uint32_t r = 0; r < t->recordCount(); ++r) {
        if (t->isDeleted(r))
            continue;
        const char *rec = t->record(r);
        const QJsonObject e = rows[seen++].toObject();
        SCOPED_TRACE(e[QStringLiteral("NOME")].toString().toStdString());
        EXPECT_EQ(cell::text(rec, f[size_t(nome)]), e[QStringLiteral("NOME")].toString());
        EXPECT_EQ(cell::number(rec, f[size_t(saldo)]), e[QStringLiteral("SALDO")].toDouble());
        EXPECT_EQ(cell::isBlank(rec, f[size_t(saldo)]), e[QStringLiteral("SALDO")].isNull());
        EXPECT_EQ(cell::number(rec, f[size_t(codice)]), e[QStringLiteral("CODICE")].toDouble());
        const QByteArray memo = t->readBlob(cell::blockNumber(rec, f[size_t(note)]));
        EXPECT_EQ(fromCodepage(memo.constData(), int(memo.size())), e[QStringLiteral("NOTE")].toString());
        EXPECT_EQ(cell::logical(rec, f[size_t(isesiva)]), e[QStringLiteral("ISESIVA")].toBool());
        EXPECT_EQ(cell::date(rec, f[size_t(nascita)]),
                  QDate::fromString(e[QStringLiteral("NASCITA")].toString(), Qt::ISODate));
    }
    EXPECT_EQ(seen, 3);

    // A memo written by us into a dBASE III table stays readable by python-dbf.
    std::vector<char> rec(t->record(0), t->record(0) + t->recordLength());
    // Works on a copy of the stored record, so every cell but NOTE goes back unchanged. The new
    // text gets a block of its own first, and then the row is made to point to it.
    cell::setBlockNumber(rec.data(), f[size_t(note)],
                         t->writeBlob(toCodepage(QStringLiteral("nuova nota è"))));
    // The table object is still open when python-dbf reads the file next, so both the memo and the
    // row must have reached the file by the time these calls return.
    t->writeRecord(0, rec.data());
    const auto back =
        peers::python(QStringLiteral("import sys, dbf\nt = dbf.Table(sys.argv[1], codepage='cp1252')\n"
                                     "t.open(dbf.READ_ONLY)\nsys.stdout.buffer.write(t[0].note.encode())\n"),
                      {path});
    EXPECT_EQ(QString::fromUtf8(back.out), QStringLiteral("nuova nota è")) << back.err.toStdString();
}

// Shows what gives way when a number does not fit its column: decimals are dropped one after
// another with rounding, but a number whose rounded integer part is too wide is refused with a
// DbError and not cut.
TEST(DbfNumbers, TooManyDecimalsRoundButIntegerPartMustFit)
{
    // 12345.678 with two decimals needs eight characters; in seven it keeps one decimal as
    // 12345.7, in five it becomes 12346, and four refuse it. The width is judged after rounding:
    // 999.4 fits three characters, while 999.5 becomes 1000 and is refused. 1.005 must give 1.01
    // although the nearest double lies slightly below it, and -0.001 must lose its sign along with
    // its digits.
    struct Case {
        int width, decimals;
        double value;
        const char *stored; // nullptr: refused
    } cases[] = {
        {8, 2, 12345.678, "12345.68"},
        {7, 2, 12345.678, "12345.7"},
        {5, 2, 12345.678, "12346"},
        {4, 2, 12345.678, nullptr},
        {10, 0, 2026100007, "2026100007"},
        {9, 0, 2026100007, nullptr},
        {6, 2, 1.005, "  1.01"},
        {6, 2, -0.001, "  0.00"},
        {5, 2, -12.5, "-12.5"},
        {12, 5, 0.1 + 0.2, "     0.30000"},
        {3, 0, 999.4, "999"},
        {3, 0, 999.5, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.width) + "," +
                     std::to_string(c.decimals));
        FieldDef f = col("QTA", FieldType::Numeric, c.width, c.decimals);
        // Byte 0 of a record is the deletion mark, so the first column starts at 1 and the buffer
        // is one byte longer than the cell. The field is built by hand here, with no table to work
        // out its offset.
        f.offset = 1;
        std::vector<char> rec(size_t(c.width + 1), ' ');
        // A refusal must name both the table passed in and the column, so that the user can find
        // the value that does not fit.
        if (!c.stored) {
            try {
                cell::setNumber(rec.data(), f, c.value, QStringLiteral("ARCART_V"));
                ADD_FAILURE() << "accepted";
            } catch (const DbError &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("ARCART_V")) &&
                            e.message().contains(QStringLiteral("QTA")))
                    << e.what();
            }
            continue;
        }
        cell::setNumber(rec.data(), f, c.value, QStringLiteral("ARCART_V"));
        // Numbers stand at the right of the cell, with blanks before them. A text in the table of
        // cases must not be longer than its width, because the subtraction is unsigned and would
        // wrap round.
        EXPECT_EQ(std::string(rec.data() + 1, size_t(c.width)),
                  std::string(c.stored).insert(0, size_t(c.width) - strlen(c.stored), ' '));
    }
}

// Numbers are read wherever they sit in the cell: any run of leading blanks or zero bytes (other
// programs pad with either), with strtod as the judge of the value.
TEST(DbfNumbers, ReadWhateverLeadsThem)
{
    // The width goes with the literal because the cells hold zero bytes, at which a C string would
    // end. The nine zeros and the 7 are two literals on purpose: written together, \07 would be
    // read as one octal escape. Blank cells, a lone minus sign, and digits followed by a blank and
    // more digits or by a letter must be reported as no number.
    struct Case {
        const char *cell;
        int width;
        bool number;
        double value;
    } cases[] = {
        {"        12", 10, true, 12},
        {"12        ", 10, true, 12},
        {"\0\0\0\0\0\0\0\0\0"
         "7",
         10, true, 7},
        {"  \0 \0 \0   -3.250", 16, true, -3.25},
        {"          ", 10, false, 0},
        {"\0\0\0\0\0\0\0\0\0\0\0\0", 12, false, 0},
        {"               -", 16, false, 0},
        {"        1 2", 11, false, 0},
        {"         1x", 11, false, 0},
        {"1", 1, true, 1},
        {"       .5", 9, true, 0.5},
        {"       -0", 9, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cell, size_t(c.width)));
        // Starts at a value that no case expects, so a parse that reports success without setting
        // the result is noticed. When no number is expected the content of v is not checked.
        double v = -1;
        EXPECT_EQ(numtext::tryParse(c.cell, c.width, v), c.number);
        if (c.number) {
            EXPECT_EQ(v, c.value);
        }
    }

    // The fixed seed gives the same cells in every run, so a failure can be repeated. Each cell is
    // a number of up to 15 digits with an optional minus and point, and 0 to 19 bytes of padding
    // before it.
    std::mt19937 rng(11);
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + int(rng() % 15);
        const int point = int(rng() % (digits + 1)); // digits before the point; all: none
        std::string number = rng() % 4 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point && point < digits)
                number += '.';
            number += char('0' + rng() % 10);
        }
        const int width = int(number.size()) + int(rng() % 20);
        std::string cell;
        // Blanks and zero bytes are mixed at random in the padding, so neither may end the run of
        // the other. Padding goes in until exactly the room for the number is left.
        while (int(cell.size()) + int(number.size()) < width)
            cell += rng() % 3 == 0 ? '\0' : ' ';
        cell += number;
        SCOPED_TRACE(cell);
        double v = 0;
        // ASSERT and not EXPECT: the test stops at the first cell that is not accepted instead of
        // reporting thousands.
        ASSERT_TRUE(numtext::tryParse(cell.data(), width, v));
        EXPECT_EQ(v, std::strtod(number.c_str(), nullptr));
    }
}

// A number column read from a row (the scans' way) gives, bit for bit, what the byte-by-byte read
// of the cell alone gives: whatever lies before the cell in the row, and whatever the cell holds
// (blanks, zero bytes, signs, points, overflow stars, too many digits, letters).
TEST(DbfNumbers, ReadFromTheRowAsFromTheCellAlone)
{
    // The two ways of reading are compared with each other, not with a known value, so this test
    // says that they agree; that the values are right is left to the tests above. The fixed seed
    // makes every run go through the same rows.
    std::mt19937 rng(58);
    const auto pick = [&](const char *from) { return from[rng() % std::strlen(from)]; };
    int plain = 0;
    for (int i = 0; i < 200000; ++i) {
        const int width = 1 + int(rng() % 20);
        const int offset = int(rng() % 24);
        // The cell starts at a random offset from 0 to 23, so it is met with no bytes before it as
        // well as with many, and at different alignments.
        std::string row(size_t(offset + width + 16), ' ');
        for (int b = 0; b < offset; ++b) // the columns before: digits, signs and points too
            row[size_t(b)] = pick("0123456789-.+ *Ax\x01\xE8");
        std::string cell;
        switch (rng() % 4) {
        case 0: // anything
            for (int b = 0; b < width; ++b)
                cell += pick("0123456789   \0-.+*eEx,");
            break;
        case 1: // stars of a number too wide for its column
            cell.assign(size_t(width), '*');
            break;
        default: { // a number as written, with now and then a fault in it
            const int digits = 1 + int(rng() % 17);
            // Runs up to digits + 1 while the loop below stops before digits, so the two highest
            // values mean a number without a point.
            const int point = int(rng() % (digits + 2));
            std::string number = rng() % 3 == 0 ? "-" : rng() % 20 == 0 ? "+" : "";
            for (int d = 0; d < digits; ++d) {
                if (d == point)
                    number += '.';
                number += char('0' + rng() % 10);
            }
            if (rng() % 10 == 0)
                number += rng() % 2 ? '.' : ' ';
            if (rng() % 10 == 0)
                number.insert(rng() % (number.size() + 1), 1, pick(" \0-.x"));
            // Cuts from the front, so a number too long for the column loses its sign and first
            // digits and fills the cell from its first byte. What comes before it in the row then
            // touches it directly, with no padding between.
            if (int(number.size()) > width)
                number.erase(0, number.size() - size_t(width));
            while (int(cell.size() + number.size()) < width)
                cell += rng() % 4 == 0 ? '\0' : ' ';
            cell += number;
            // Adds 1 when the number is made of digits, points and minus signs alone. The count
            // feeds the check after the loop, which fails if a change to the generator leaves too
            // few ordinary numbers.
            plain += number.find_first_not_of("0123456789.-") == std::string::npos;
        }
        }
        std::memcpy(row.data() + offset, cell.data(), size_t(width));
        const double fromRow = numtext::parseCell(row.data(), offset, width);
        // The cell is copied into a string of its own, so this reading cannot be influenced by its
        // neighbours in the row. The temporary lives until the call has returned.
        const double alone = numtext::parse(std::string(row, size_t(offset), size_t(width)).data(), width);
        // Compares the bits, not the values: == would take 0.0 and -0.0 for the same and would
        // never find a NaN equal to itself.
        if (std::memcmp(&fromRow, &alone, sizeof(double)) != 0) {
            ADD_FAILURE() << "cell \"" << std::string(row, size_t(offset), size_t(width)) << "\" after \""
                          << row.substr(0, size_t(offset)) << "\": " << fromRow << " from the row, " << alone
                          << " alone";
            // One differing cell is enough to see the fault, so the loop ends and does not print
            // many thousands.
            break;
        }
    }
    EXPECT_GT(plain, 50000); // the usual cells were met often
}

// A cell's bytes read from its row: a text without its trailing blanks or zeros, every other byte
// kept (leading and inner blanks, the code page's one-byte characters), a number cell as stored,
// the last column of the row without reading past it. The texts are what python3-dbfread decodes
// (encoded back in the code page), the number cell what it reads raw.
TEST(DbfCellBytes, ATextWithoutItsPaddingAnyOtherCellAsStored)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("CELLE.DBF"));
    // The record is 20 bytes long: the deletion mark and columns of 6, 8 and 5. NOTE is last on
    // purpose, so its cell ends exactly where the row does.
    DbfFile::create(path, {col("CODICE", FieldType::Character, 6), col("PREZZO", FieldType::Numeric, 8, 2),
                           col("NOTE", FieldType::Character, 5)});
    // Cells with zero bytes are built with an explicit length, since a string made from the
    // literal alone would end at the first zero. Each cell has to fill its column exactly, because
    // the row is just the cells joined together.
    const struct {
        const char *caso;
        std::string codice, prezzo, note;       // the cells as stored
        std::string codiceLetto, noteLetto;     // the texts' bytes
    } casi[] = {
        {"blanks after", std::string("AB    "), "   12.50", std::string("XY   "), "AB", "XY"},
        {"zeros after", std::string("AB\0 \0\0", 6), "   -1.00", std::string("X\0\0\0\0", 5), "AB", "X"},
        {"blanks before and inside", " A B  ", "    0.00", " Y Z ", " A B", " Y Z"},
        {"code page", "\x80\xE8 \xE0  ", "99999.99", "\xA0\x9C   ", "\x80\xE8 \xE0", "\xA0\x9C"},
        {"full width", "ABCDEF", "12345.67", "VWXYZ", "ABCDEF", "VWXYZ"},
        {"blank", "      ", "        ", "     ", "", ""},
    };
    {
        auto t = DbfFile::open(path, false);
        for (const auto &c : casi) {
            // The leading blank is the deletion mark of a live row. appendRecord receives a bare
            // pointer, so the assertion on the length is what keeps a miscounted cell from making
            // it read past the string.
            const std::string riga = " " + c.codice + c.prezzo + c.note;
            ASSERT_EQ(int(riga.size()), t->recordLength());
            t->appendRecord(riga.data());
        }
    }
    // The script prints two lists: for each row the two texts, decoded by dbfread and encoded
    // again, and then the raw PREZZO cells. Both are in hex, because JSON strings cannot hold
    // arbitrary bytes.
    const auto r = peers::python("import sys, json\n"
                                 "from dbfread import DBF\n"
                                 "testi = [[d['CODICE'].encode('cp1252').hex(), d['NOTE'].encode('cp1252').hex()]\n"
                                 "         for d in DBF(sys.argv[1], encoding='cp1252')]\n"
                                 "grezzi = [d['PREZZO'].hex() for d in DBF(sys.argv[1], raw=True)]\n"
                                 "print(json.dumps([testi, grezzi]))\n",
                                 {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray letti = QJsonDocument::fromJson(r.out).array();
    const auto t = DbfFile::open(path, true);
    const std::vector<FieldDef> &f = t->fields();
    ASSERT_EQ(t->recordCount(), std::size(casi));
    for (uint32_t i = 0; i < t->recordCount(); ++i) {
        const auto &c = casi[i];
        SCOPED_TRACE(c.caso);
        // The row alone in a buffer of its own length: a read past its end is caught.
        const std::vector<char> riga(t->record(i), t->record(i) + t->recordLength());
        const auto hex = [](QByteArrayView b) { return QString::fromLatin1(b.toByteArray().toHex()); };
        // The three results are views into riga, so riga has to outlive every use of them in this
        // pass of the loop.
        const QByteArrayView codice = cell::bytes(riga.data(), f[0]), prezzo = cell::bytes(riga.data(), f[1]),
                             note = cell::bytes(riga.data(), f[2]);
        EXPECT_EQ(codice, QByteArrayView(c.codiceLetto.data(), qsizetype(c.codiceLetto.size())));
        EXPECT_EQ(prezzo, QByteArrayView(c.prezzo.data(), qsizetype(c.prezzo.size())));
        EXPECT_EQ(note, QByteArrayView(c.noteLetto.data(), qsizetype(c.noteLetto.size())));
        EXPECT_EQ(codice.data(), riga.data() + 1); // a view into the row, nothing copied
        // letti[0] holds the pairs of texts and letti[1] the number cells, both in row order, so i
        // picks the same row in each.
        const QJsonArray testi = letti[0].toArray()[qsizetype(i)].toArray();
        EXPECT_EQ(hex(codice), testi[0].toString());
        EXPECT_EQ(hex(note), testi[1].toString());
        EXPECT_EQ(hex(prezzo), letti[1].toArray()[qsizetype(i)].toString());
        // Ties the two ways of reading a text together: text must be the decoding of exactly the
        // bytes that bytes returns, so the two have to agree on what counts as padding.
        EXPECT_EQ(cell::text(riga.data(), f[0]), fromCodepage(codice.data(), int(codice.size())));
    }
}

// Each case makes a good table of twenty rows, spoils the .DBF on disk and expects open to throw a
// DbError. Damage to the table itself stops the opening, unlike damage to the memo file, which the
// next test covers.
TEST(DbfBadInput, DamagedFilesGiveAClearErrorNamingTheFile)
{
    // damage gets the paths of the table and of its memo file, and says is a piece of the message
    // expected. Cutting the file to 20 bytes leaves less than the 32 bytes that a dBASE header
    // begins with, before any column is described.
    struct Case {
        const char *name;
        std::function<void(const QString &dbf, const QString &dbt)> damage;
        const char *says;
    } cases[] = {
        {"row count no table can have",
         [](const QString &p, const QString &) {
             // Bytes 4 to 7 hold the row count, lowest byte first, so this claims 4294967295 rows
             // in a file that has twenty.
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             f.seek(4);
             f.write("\xFF\xFF\xFF\xFF", 4);
         },
         "righe"},
        {"truncated in the header", [](const QString &p, const QString &) { QFile(p).resize(20); },
         "troncato"},
        {"header length beyond the file",
         [](const QString &p, const QString &) {
             // Bytes 8 and 9 hold the header length, lowest byte first: FF 7F is 32767, while the
             // whole file is only some hundreds of bytes long.
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             f.seek(8);
             f.write("\xFF\x7F", 2);
         },
         "intestazione"},
        {"record length not matching the columns",
         [](const QString &p, const QString &) {
             // Bytes 10 and 11 hold the record length. It now says 5, but the columns add up to
             // 21: the deletion mark, ten for NOME and ten for the memo pointer.
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             f.seek(10);
             f.write("\x05\x00", 2);
         },
         "lunghezza della riga"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VENDITE.DBF"));
        DbfFile::create(path, {col("NOME", FieldType::Character, 10), col("NOTE", FieldType::Memo)});
        {
            // The table object must be gone before the file is changed behind it, hence the block.
            auto t = DbfFile::open(path);
            std::vector<char> rec(size_t(t->recordLength()), ' ');
            for (int i = 0; i < 20; ++i) {
                cell::setText(rec.data(), t->fields()[0], QStringLiteral("riga %1").arg(i));
                cell::setBlockNumber(rec.data(), t->fields()[1], t->writeBlob(QByteArray(600, 'm')));
                t->appendRecord(rec.data());
            }
        }
        c.damage(path, dir.filePath(QStringLiteral("VENDITE.DBT")));
        try {
            DbfFile::open(path);
            ADD_FAILURE() << "opened";
        } catch (const DbError &e) {
            // Stops at "DB" so that a message naming either the .DBF or the .DBT passes.
            EXPECT_TRUE(e.message().contains(QStringLiteral("VENDITE.DB"))) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.says))) << e.what();
        }
    }
}

// A damaged memo file never keeps the rows from being read: a memo that cannot be read reads
// empty, the other columns and memos as they are, and the damage is told naming the file. Mending
// blanks only those memo pointers (a fresh memo file when there was none to use) and says which.
TEST(DbfBadInput, DamagedMemoLeavesTheRowsReadableAndIsMended)
{
    // Overwrites the NOTE cell of one row with raw characters, going round setBlockNumber. Exactly
    // ten bytes are copied, the width of a memo pointer, so cell10 must have at least ten. The
    // table is closed again when the lambda returns, and the test then opens it afresh.
    const auto setPointer = [](const QString &p, int row, const char *cell10) {
        auto t = DbfFile::open(p);
        std::vector<char> rec(t->record(uint32_t(row)), t->record(uint32_t(row)) + t->recordLength());
        std::memcpy(rec.data() + t->fields()[1].offset, cell10, 10);
        t->writeRecord(uint32_t(row), rec.data());
    };
    // The upper end is not included: rows(3, 20) gives 3 to 19, which is 17 rows.
    const auto rows = [](int from, int to) {
        std::vector<int> r;
        for (int i = from; i < to; ++i)
            r.push_back(i);
        return r;
    };
    // Rows count from 0 in lost but from 1 in the messages, so lost row 3 is "riga 4". A memo of
    // 600 bytes with its block header takes 1024 bytes, so 512 + 3 * 1024 + 300 keeps the file
    // header, three whole memos and the start of the fourth. Where unusable is true, lost stays
    // empty and stands for all twenty rows.
    struct Case {
        const char *name;
        std::function<void(const QString &dbf, const QString &dbt)> damage;
        const char *says;
        std::vector<int> lost; // rows whose memo reads empty; all of them when the file is unusable
        bool unusable;
    } cases[] = {
        {"memo file missing", [](const QString &, const QString &m) { QFile::remove(m); }, "mancante", {}, true},
        {"memo file empty", [](const QString &, const QString &m) { QFile(m).resize(0); }, "intestazione", {}, true},
        {"memo file without header", [](const QString &, const QString &m) { QFile(m).resize(10); },
         "troncato", {}, true},
        // Each memo takes two blocks after the header block: 700 bytes keep none whole.
        {"memo file truncated", [](const QString &, const QString &m) { QFile(m).resize(700); }, "oltre la fine",
         rows(0, 20),
         false},
        {"memo file cut inside the fourth memo",
         [](const QString &, const QString &m) { QFile(m).resize(512 + 3 * 1024 + 300); }, "riga 4 (NOTE)",
         rows(3, 20),
         false},
        {"one pointer past the end",
         [&](const QString &p, const QString &) { setPointer(p, 1, "  99999999"); },
         "la riga 2 (NOTE) punta al blocco 99999999 oltre la fine", {1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VENDITE.DBF"));
        const QString memo = dir.filePath(QStringLiteral("VENDITE.DBT"));
        DbfFile::create(path, {col("NOME", FieldType::Character, 10), col("NOTE", FieldType::Memo)});
        {
            auto t = DbfFile::open(path);
            std::vector<char> rec(size_t(t->recordLength()), ' ');
            for (int i = 0; i < 20; ++i) {
                cell::setText(rec.data(), t->fields()[0], QStringLiteral("riga %1").arg(i));
                // Each memo is filled with a letter of its own, from a to t, so a row that reads
                // another row's memo is noticed and not just one that reads nothing.
                cell::setBlockNumber(rec.data(), t->fields()[1], t->writeBlob(QByteArray(600, char('a' + i))));
                t->appendRecord(rec.data());
            }
        }
        c.damage(path, memo);
        const bool lostAll = c.unusable;
        auto lost = [&](int r) { return lostAll || std::find(c.lost.begin(), c.lost.end(), r) != c.lost.end(); };
        std::unique_ptr<DbfFile> t;
        ASSERT_NO_THROW(t = DbfFile::open(path));
        ASSERT_EQ(t->recordCount(), 20u);
        EXPECT_TRUE(t->memoDamage().contains(QStringLiteral("VENDITE.DBT"))) << t->memoDamage().toStdString();
        EXPECT_TRUE(t->memoDamage().contains(QString::fromLatin1(c.says))) << t->memoDamage().toStdString();
        for (int r = 0; r < 20; ++r) {
            EXPECT_EQ(cell::text(t->record(uint32_t(r)), t->fields()[0]), QStringLiteral("riga %1").arg(r));
            const uint32_t block = cell::blockNumber(t->record(uint32_t(r)), t->fields()[1]);
            // Nothing has been mended yet, so the row still has its pointer; it is the reading
            // that must give an empty memo and not throw or return part of one.
            EXPECT_EQ(t->readBlob(block), lost(r) ? QByteArray() : QByteArray(600, char('a' + r))) << "row " << r;
        }
        // With no usable memo file a new memo has nowhere to go, so the write must fail and point
        // the user to "Verifica". In the other cases the file still has a good header and this is
        // not tried.
        if (c.unusable) {
            try {
                t->writeBlob("nuova nota");
                ADD_FAILURE() << "a memo was written without a memo file to hold it";
            } catch (const DbError &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("Verifica"))) << e.what();
            }
        }
        // There is one entry for each pointer blanked and one more when the memo file itself is
        // made anew: 20 + 1 when it was unusable, 20, 17 or 1 in the other cases.
        const QStringList mended = t->mendMemos();
        EXPECT_EQ(mended.size(), qsizetype(lostAll ? 21 : c.lost.size())) << mended.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(t->memoDamage().isEmpty());
        t.reset();
        // Opened again so that the checks go by what mending left on disk and not by what the
        // object had in memory.
        t = DbfFile::open(path);
        EXPECT_TRUE(t->memoDamage().isEmpty()) << t->memoDamage().toStdString();
        for (int r = 0; r < 20; ++r) {
            EXPECT_EQ(cell::text(t->record(uint32_t(r)), t->fields()[0]), QStringLiteral("riga %1").arg(r));
            const uint32_t block = cell::blockNumber(t->record(uint32_t(r)), t->fields()[1]);
            // Holds in both directions: a lost memo has its pointer blanked, which reads as block
            // 0, and a row whose memo was good must keep its pointer.
            EXPECT_EQ(block == 0, lost(r)) << "row " << r;
            EXPECT_EQ(t->readBlob(block), lost(r) ? QByteArray() : QByteArray(600, char('a' + r))) << "row " << r;
        }
        // A memo can be written again, and an independent reader reads every row.
        std::vector<char> rec(size_t(t->recordLength()), ' ');
        cell::setText(rec.data(), t->fields()[0], QStringLiteral("nuova"));
        cell::setBlockNumber(rec.data(), t->fields()[1], t->writeBlob("nuova nota"));
        t->appendRecord(rec.data());
        t.reset();
        const auto res = peers::python(
            QStringLiteral("import sys, dbfread\nt = dbfread.DBF(sys.argv[1])\n"
                           "rows = list(t)\nprint(len(rows), sum(1 for r in rows if r['NOTE']), rows[-1]['NOTE'])\n"),
            {path});
        // One row was added, so there are 21. The memos left are those not lost plus the new one:
        // 1 when all were lost, 20 - 17 + 1 = 4 for the file cut in the fourth memo, and 20 for
        // the single bad pointer.
        EXPECT_EQ(res.out.trimmed().toStdString(),
                  QStringLiteral("21 %1 nuova nota").arg(20 - (lostAll ? 20 : int(c.lost.size())) + 1).toStdString())
            << res.err.toStdString();
    }
}

// Checks what open forgives: a memo file whose name differs from the table's in case, no end mark,
// and extra bytes after the last row. The row count comes out as 1 each time, so it does not
// follow from the file's length.
TEST(DbfFileLayer, LenientAboutTailAndFindsMemoWhateverItsCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Articoli.dbf"));
    DbfFile::create(path, {col("NOME", FieldType::Character, 10), col("NOTE", FieldType::Memo)});
    const QString memo = dir.filePath(QStringLiteral("Articoli.dbt"));
    ASSERT_TRUE(QFile::exists(memo));
    // On a file system that tells cases apart, Articoli.dbt no longer exists after this, so open
    // has to find the memo file by comparing names without regard to case.
    ASSERT_TRUE(QFile::rename(memo, dir.filePath(QStringLiteral("ARTICOLI.DBT"))));
    {
        auto t = DbfFile::open(path);
        std::vector<char> rec(size_t(t->recordLength()), ' ');
        cell::setBlockNumber(rec.data(), t->fields()[1], t->writeBlob("nota"));
        t->appendRecord(rec.data());
    }
    // No end-of-file mark, and junk after the rows: both are fine.
    QFile f(path);
    // Takes off the last byte, the end mark after the single row; the row itself stays whole.
    f.resize(f.size() - 1);
    auto t = DbfFile::open(path);
    EXPECT_EQ(t->recordCount(), 1u);
    EXPECT_EQ(t->readBlob(cell::blockNumber(t->record(0), t->fields()[1])), QByteArray("nota"));
    // Lets go of the table before the file is changed from outside.
    t.reset();
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("garbage after the rows");
    f.close();
    EXPECT_EQ(DbfFile::open(path)->recordCount(), 1u);
}

// A memo file whose header names a next free block far past its end (4,294,967,295) takes it
// from the file's length: a new memo goes right after the last one, never "file dei memo pieno".
TEST(DbfFileLayer, AMemoHeaderPastItsFileTakesTheNextBlockFromTheLength)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CLIENTI.DBF"));
    DbfFile::create(path, {col("NOME", FieldType::Character, 10), col("NOTE", FieldType::Memo)});
    uint32_t first = 0;
    {
        auto t = DbfFile::open(path);
        std::vector<char> rec(size_t(t->recordLength()), ' ');
        // Kept for later, to check that the second memo lands on a higher block and leaves this
        // one as it was.
        first = t->writeBlob("prima nota");
        cell::setBlockNumber(rec.data(), t->fields()[1], first);
        t->appendRecord(rec.data());
    }
    const QString memo = dir.filePath(QStringLiteral("CLIENTI.DBT"));
    const qint64 before = QFileInfo(memo).size();
    {
        QFile f(memo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The first four bytes of the memo file hold the next free block. ReadWrite does not cut
        // the file and starts at its beginning, so these bytes alone are replaced.
        f.write(QByteArray(4, '\xff'));
    }
    auto t = DbfFile::open(path);
    // A wrong number in this place must not count as damage, since the file's length gives the
    // right one.
    EXPECT_EQ(t->memoDamage(), QString());
    const uint32_t second = t->writeBlob("seconda nota");
    EXPECT_GT(second, first);
    // Taken at its word, the header would put the memo some two terabytes into the file. The
    // margin of 4096 bytes leaves room for the new memo's blocks and little else.
    EXPECT_LT(QFileInfo(memo).size(), before + 4096);
    EXPECT_EQ(t->readBlob(first), QByteArray("prima nota"));
    EXPECT_EQ(t->readBlob(second), QByteArray("seconda nota"));
}

// rewrite is given the new list of columns and true to drop deleted rows. Of five rows four
// remain, and since r1 was the deleted one, index 1 now holds r2 with its total of 2 * 1.5 = 3.
TEST(DbfFileLayer, RewriteAddsColumnsAndPacksThroughATemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CONFIG.DBF"));
    DbfFile::create(path, {col("NOME", FieldType::Character, 10), col("TOT", FieldType::Numeric, 8, 2)});
    auto t = DbfFile::open(path);
    std::vector<char> rec(size_t(t->recordLength()), ' ');
    for (int i = 0; i < 5; ++i) {
        cell::setText(rec.data(), t->fields()[0], QStringLiteral("r%1").arg(i));
        cell::setNumber(rec.data(), t->fields()[1], i * 1.5, t->tableName());
        t->appendRecord(rec.data());
    }
    t->setDeleted(1, true);
    // A copy of the column list, as the new columns must not be added to the table's own list
    // before rewrite has read the rows by it.
    std::vector<FieldDef> cols = t->fields();
    cols.push_back(col("PRIVACY", FieldType::Character, 100));
    cols.push_back(col("LOGO", FieldType::Binary));
    t->rewrite(cols, true);
    EXPECT_EQ(t->recordCount(), 4u);
    // The table had no memo file until now; adding the binary column LOGO has to create one.
    EXPECT_TRUE(t->hasMemoFile());
    EXPECT_EQ(cell::text(t->record(1), t->fields()[0]), QStringLiteral("r2"));
    EXPECT_EQ(cell::number(t->record(1), t->fields()[1]), 3.0);
    EXPECT_TRUE(cell::isBlank(t->record(1), t->fields()[2]));
    // The two files are the table and its new memo file. Hidden files are counted as well, so a
    // temporary one with a leading dot would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
    const auto res = peers::python(QStringLiteral("import sys, dbfread\nt = dbfread.DBF(sys.argv[1])\n"
                                                  "print(len(list(t)), t.field_names)\n"),
                                   {path});
    EXPECT_EQ(res.out.trimmed(), QByteArray("4 ['NOME', 'TOT', 'PRIVACY', 'LOGO']")) << res.err.toStdString();
}

// A table emptied and filled again, over more than one block of rows in memory and then with
// fewer rows: only the new rows are there, in memory and on disk, and none of the old ones shows.
TEST(DbfFileLayer, EmptiedAndFilledAgainHoldsOnlyTheNewRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LAVORO.DBF"));
    DbfFile::create(path, {col("COD", FieldType::Character, 6), col("N", FieldType::Numeric, 6, 0)});
    auto t = DbfFile::open(path);
    const int len = t->recordLength();
    // Makes one whole record, with the prefix telling which filling it comes from. COD has six
    // characters, so a one-letter prefix leaves room for numbers of up to five digits, such as
    // V16399.
    const auto riga = [&](const char *prefisso, int i) {
        std::vector<char> r(size_t(len), ' ');
        cell::setText(r.data(), t->fields()[0], QStringLiteral("%1%2").arg(QLatin1String(prefisso)).arg(i));
        cell::setNumber(r.data(), t->fields()[1], i, t->tableName());
        return r;
    };
    const int molte = 16400; // past the first block of rows
    for (int i = 0; i < molte; ++i)
        t->appendRecord(riga("V", i).data());
    // Marks the last row, index 16399, so that there is a deletion mark in memory that truncate
    // has to forget.
    t->setDeleted(molte - 1, true);
    t->truncate();
    EXPECT_EQ(t->recordCount(), 0u);
    EXPECT_EQ(t->deletedCount(), 0u);
    // With the table empty, row 0 lies past the count, and such a row is reported as deleted. Code
    // that walks the rows and skips deleted ones then passes over it.
    EXPECT_TRUE(t->isDeleted(0)) << "no row past the count";

    // 16390 rows, so the new ones end before index 16399. If the old mark were still counted,
    // deletedCount would give 1.
    const int nuove = molte - 10; // the old deleted row lies past them
    for (int i = 0; i < nuove; ++i)
        t->appendRecord(riga("N", i).data());
    EXPECT_EQ(t->deletedCount(), 0u);
    EXPECT_EQ(cell::text(t->record(nuove - 1), t->fields()[0]), QStringLiteral("N%1").arg(nuove - 1));
    t->truncate();
    for (int i = 0; i < 3; ++i)
        t->appendRecord(riga("X", i).data());
    ASSERT_EQ(t->recordCount(), 3u);
    EXPECT_EQ(t->deletedCount(), 0u);
    // Row 3 held a live row a moment ago. It must now count as past the end although the earlier
    // fillings had written there.
    EXPECT_TRUE(t->isDeleted(3));
    for (uint32_t r = 0; r < 3; ++r)
        EXPECT_EQ(cell::text(t->record(r), t->fields()[0]), QStringLiteral("X%1").arg(r));
    // The file must have shrunk with the table: the header, three rows of 13 bytes and one end
    // mark. The header length is taken from bytes 8 and 9 of the file, lowest first, so the test
    // does not depend on how long the header is. The table is still open, so this is what has
    // reached the disk.
    EXPECT_EQ(
        QFileInfo(path).size(), qint64(t->recordCount()) * len + 1 + [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            const QByteArray h = f.read(12);
            return qint64(uchar(h[8]) | uchar(h[9]) << 8);
        }());

    // Opened again from the file, and read by an independent reader.
    t.reset();
    // A fresh object has nothing left in memory from the earlier fillings, so an old row that
    // shows here would come from the file.
    auto again = DbfFile::open(path);
    ASSERT_EQ(again->recordCount(), 3u);
    EXPECT_EQ(cell::text(again->record(2), again->fields()[0]), QStringLiteral("X2"));
    const auto res =
        peers::python(QStringLiteral("import sys, dbfread\n"
                                     "print([(r['COD'], r['N']) for r in dbfread.DBF(sys.argv[1])])\n"),
                      {path});
    EXPECT_EQ(res.out.trimmed(), QByteArray("[('X0', 0), ('X1', 1), ('X2', 2)]")) << res.err.toStdString();
}
