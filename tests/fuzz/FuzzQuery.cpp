// Fuzzes the filter builder and the small SQL over one small table. The first byte chooses:
//   even: the rest is a statement, parsed, then run with every parameter bound;
//   odd:  the rest is a little program that builds a filter (values of every kind, AND, OR, NOT),
//         applied through cursors and evaluators.
// Every failure must be a DbError; the checks below abort on answers that disagree.
#include "FuzzFiles.h"

#include "db/Query.h"
#include "db/SqlParser.h"
#include "db/Table.h"

#include <QStringList>

#include <array>
#include <cstdio>
#include <vector>

using namespace db;

namespace {

QString g_dir;
// Taken by makeTable once the table is closed. Statements and tags can change the files, so
// without this copy an input's outcome would depend on the ones before it.
QByteArray g_dbf, g_dbt; // the table as made at start, put back before every input
const QString kTable = QStringLiteral("PROVA");

FieldDef col(const char *name, FieldType t, int width = 0, int decimals = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = t;
    f.width = width;
    f.decimals = decimals;
    return f;
}

// Builds seven rows and deletes the second, leaving six live ones, so that filters and cursors
// have both a deleted row and a mostly blank one to deal with.
void makeTable()
{
    DbfFile::create(g_dir + QStringLiteral("/PROVA.DBF"),
                    {col("NOME", FieldType::Character, 20), col("NUM", FieldType::Numeric, 6, 0),
                     col("SALDO", FieldType::Numeric, 12, 2), col("PREZZO", FieldType::Float, 15, 5),
                     col("OK", FieldType::Logical), col("DATA", FieldType::Date),
                     col("CODICE", FieldType::Character, 6), col("NOTE", FieldType::Memo)});
    Database db(g_dir);
    Table t(&db, kTable);
    t.open();
    // Chosen to strain comparisons: two names differing in case and accent, an empty one, a euro
    // sign, and digits with a leading zero or a leading space.
    const std::array<const char *, 7> names = {"Caffè", "caffe", "", "€ 5", "Zucchero", "0027", " 28"};
    for (size_t i = 0; i < names.size(); ++i) {
        t.append();
        t[QStringLiteral("NOME")].setString(QString::fromUtf8(names[i]));
        // Row 2 leaves its numbers, logical and date unset, so filters also meet blank values.
        if (i != 2) {
            // Gives -10, -3, 11, 18, 25 and 32 for the rows that are set; the value 4 falls on the
            // skipped row.
            t[QStringLiteral("NUM")].setInteger(int(i) * 7 - 10);
            t[QStringLiteral("SALDO")].setFloat(double(i) * 1.25 - 3);
            t[QStringLiteral("PREZZO")].setFloat(double(i) / 3);
            t[QStringLiteral("OK")].setBoolean(i % 2);
            t[QStringLiteral("DATA")].setDate(QDate(2020 + int(i), 1 + int(i), 10 + int(i)));
        }
        // The same names shifted by five places: row 0 gets "0027", row 1 gets " 28" and row 4 the
        // empty one, so NOME and CODICE differ in every row.
        t[QStringLiteral("CODICE")].setString(QString::fromUtf8(names[(i + 5) % names.size()]));
        t[QStringLiteral("NOTE")].setString(QStringLiteral("nota %1").arg(i));
        t.post();
    }
    t.first();
    t.next();
    t.deleteRecord();
    t.close();
    g_dbf = fuzz::readFile(g_dir + QStringLiteral("/PROVA.DBF"));
    g_dbt = fuzz::readFile(g_dir + QStringLiteral("/PROVA.DBT"));
}

// Aborts instead of throwing, since a DbError would be swallowed by the catch in
// LLVMFuzzerTestOneInput and the disagreement would go unnoticed.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_query: %s\n", what);
    std::abort();
}

void readAll(Table &t)
{
    volatile qsizetype sink = 0;
    for (int i = 0; i < t.fieldCount(); ++i)
        sink = sink + t.field(i).asString().size() + (t.field(i).isNull() ? 1 : 0);
}

// Parses the text on its own first, to check error positions and to learn the parameters and the
// kind of statement; the query is then given the text itself. A DbError while running it rises to
// the caller.
void runStatement(Database &db, const QString &text)
{
    sql::Statement s;
    try {
        s = sql::parse(text);
    } catch (const sql::ParseError &e) {
        // Positions count from 1, and one past the last character is allowed for an error at the
        // end: a text of 10 characters accepts 1 to 11.
        if (e.position() < 1 || e.position() > text.size() + 1)
            fail("parse error outside the statement");
        return;
    }
    const QVariant values[] = {QStringLiteral("Caffè"), 5,     2.5, true, QDate(2026, 1, 1), QVariant(),
                               QStringLiteral("0027"),  -1e300};
    Query q(&db);
    q.setSql(text);
    const QStringList params = sql::parameters(s);
    // Values are dealt out in turn and start over after the eighth, so every parameter is bound
    // however many there are. With :nome and :n, in that order, the first gets "Caffè" and the
    // second 5.
    for (qsizetype i = 0; i < params.size(); ++i)
        q.bind(params[i], values[i % std::size(values)]);
    if (s.kind == sql::Statement::Kind::Select) {
        Table result;
        q.open(result);
        int rows = 0;
        for (result.first(); !result.eof(); result.next(), ++rows)
            readAll(result);
        if (rows != result.recordCount())
            fail("a result walks another number of rows than it counts");
    } else {
        q.exec();
    }
}

// Bytes below 240 pick from the list, so most filters reach a real column: 13 % 11 = 2 gives
// SALDO. The last three entries try another case, surrounding blanks and a column the table lacks.
// Bytes from 240 up take a name from the input.
QString column(fuzz::Bytes &in)
{
    static const std::array<const char *, 11> known = {"NOME",   "NUM",  "SALDO", "PREZZO", "OK",   "DATA",
                                                       "CODICE", "NOTE", "nome",  " Num ",  "MANCA"};
    const uint8_t b = in.byte();
    return b < 240 ? QString::fromLatin1(known[b % known.size()]) : in.text();
}

// Runs the input as a small stack machine: one byte chooses the step, leaf steps push a filter,
// and the others combine or negate what is on top. For example, 04 04 0A pushes isTrue on OK and
// then negates it. Operands missing at the end of the input read as zero, so a step cut short
// still completes.
Filter program(fuzz::Bytes &in)
{
    std::vector<Filter> stack;
    for (int step = 0; in.more() && step < 48; ++step) {
        switch (in.byte() % 13) {
        case 0:
        case 1: {
            // Read in its own statement, because the order in which call arguments are evaluated
            // is not fixed; the same input must decode to the same filter with every compiler.
            const QString c = column(in);
            const auto op = Filter::Op(in.byte() % 6);
            stack.push_back(Filter::compare(c, op, in.value()));
            break;
        }
        case 2: {
            const QString c = column(in);
            // Taken before the upper bound for the same reason. The two are not sorted, so
            // reversed bounds are tried too.
            const QVariant lo = in.value();
            stack.push_back(Filter::between(c, lo, in.value()));
            break;
        }
        case 3: {
            const QString c = column(in);
            stack.push_back(Filter::prefix(c, in.text()));
            break;
        }
        case 4:
            stack.push_back(Filter::isTrue(column(in)));
            break;
        case 5:
            stack.push_back(in.byte() & 1 ? Filter::none() : Filter());
            break;
        case 6:
        case 7:
        case 8:
        case 9:
            // With fewer than two filters the step does nothing and takes no further byte.
            if (stack.size() >= 2) {
                // Has to be a copy, since pop_back destroys the element it came from.
                const Filter b = stack.back();
                stack.pop_back();
                stack.back() = in.byte() & 1 ? (stack.back() && b) : (stack.back() || b);
            }
            break;
        case 10:
            if (!stack.empty())
                stack.back() = !stack.back();
            break;
        default:
            // Ends the loop, as the break leaves just the switch. Bytes not yet read stay for the
            // choices runFilter makes next.
            step = 48;
            break;
        }
    }
    Filter f;
    // Whatever is left on the stack is joined with AND; an empty stack gives the default filter.
    for (const Filter &g : stack)
        f = f && g;
    return f;
}

// Evaluates one filter in several ways and demands the same rows from each: the evaluator, the
// filter itself, a plain cursor walked forwards and backwards, and a cursor ordered by a tag. The
// count taken from the evaluator is the reference for the cursors.
void runFilter(Database &db, fuzz::Bytes &in)
{
    const Filter f = program(in);
    const bool caseInsensitive = in.byte() & 1;
    const QString tagColumn = column(in);
    // Declarators are initialised from left to right, so the three values are taken from the input
    // in this order.
    const QVariant low = in.value(), high = in.value(), sought = in.value();
    const QString locateColumn = column(in);

    Table plain(&db, kTable);
    plain.open();
    // Rows the evaluator takes, checked against the filter's own evaluation, then against cursors.
    int expected = 0;
    try {
        const Filter::Evaluator e(f, plain.file(), caseInsensitive);
        for (uint32_t r = 0; r < plain.file().recordCount(); ++r) {
            const char *rec = plain.file().record(r);
            const bool m = e.matches(rec);
            if (m != f.matches(plain.file(), rec, caseInsensitive))
                fail("an evaluator and its filter disagree");
            // Deleted rows take part in the comparison above but are not counted, as the cursors
            // are expected to pass over them.
            expected += m && !plain.file().isDeleted(r);
        }
    } catch (const DbError &) {
        // Marks a filter the evaluator refuses, which the cursor must then refuse as well. Zero
        // cannot serve, being a valid count of rows.
        expected = -1;
    }
    try {
        plain.setCaseInsensitiveFilter(caseInsensitive);
        plain.setFilter(f);
    } catch (const DbError &) {
        if (expected >= 0)
            fail("a filter the evaluator takes is refused by a cursor");
        return;
    }
    if (expected < 0)
        fail("a filter the evaluator refuses is taken by a cursor");
    int walked = 0;
    for (plain.first(); !plain.eof(); plain.next(), ++walked)
        readAll(plain);
    if (walked != expected || plain.recordCount() != expected)
        fail("a filtered cursor walks or counts other rows than the filter takes");
    int back = 0;
    for (plain.last(); !plain.bof(); plain.prior())
        ++back;
    if (back != expected)
        fail("a filtered cursor walks back over other rows");
    // Neither the answer nor a refusal is judged; the column may be one the table lacks.
    try {
        plain.locate(locateColumn, sought);
    } catch (const DbError &) {
    }
    plain.close();

    // The same filter on a cursor ordered by a tag, within a range.
    try {
        // The tag may be refused, for instance on a missing column, and then there is no ordered
        // cursor to compare.
        db.addTag(kTable, {QStringLiteral("FUZZ"), tagColumn, bool(in.byte() & 1)});
    } catch (const DbError &) {
        return;
    }
    Table ordered(&db, kTable, QStringLiteral("FUZZ"));
    ordered.open();
    ordered.setCaseInsensitiveFilter(caseInsensitive);
    ordered.setFilter(f);
    walked = 0;
    for (ordered.first(); !ordered.eof(); ordered.next(), ++walked)
        readAll(ordered);
    if (walked != expected || ordered.recordCount() != expected)
        fail("a filtered cursor on a tag walks or counts other rows than the filter takes");
    // The calls share one try, so a sought value refused by either search also skips the range.
    try {
        ordered.findNearest(sought);
        ordered.findKey(sought);
        ordered.setRange(low, high);
    } catch (const DbError &) {
        return;
    }
    walked = 0;
    for (ordered.first(); !ordered.eof(); ordered.next(), ++walked)
        readAll(ordered);
    // The range narrows the filter's rows by an amount not known here, so the walk is compared
    // with the cursor's own count and not with expected.
    if (walked != ordered.recordCount())
        fail("a range walks another number of rows than it counts");
}

// Seeds: statements of every kind the program uses, and a few filter programs.
void writeSeeds(const QString &out)
{
    QDir().mkpath(out);
    const char *statements[] = {
        "SELECT * FROM PROVA WHERE NUM <= 9 ORDER BY NUM DESC, NOME",
        "select * from prova.dbf where PROVA.NOME = 'Caffè' or not OK order by DATA",
        "SELECT * FROM PROVA WHERE (DATA >= '20220101' AND DATA <= :fine) OR PREZZO <> 0.5",
        "SELECT * FROM \"PROVA.dbf\" WHERE CODICE = 27 AND SALDO > -1.5",
        "UPDATE PROVA SET NOME = :nome, SALDO = 3.5 WHERE NUM = :n",
        "UPDATE PROVA SET OK = 'T', DATA = :d WHERE NOT (NOME < 'C')",
        "ALTER TABLE \"PROVA.dbf\" ADD NUOVO CHARACTER(10), ADD N2 NUMERIC(8,2), ADD B BOOLEAN, ADD D DATE",
        "CREATE INDEX IDX ON \"PROVA.dbf\" (NUM)",
    };
    // Runs on through both loops, giving sql-0 to sql-7 and then filter-8 to filter-12.
    int n = 0;
    // The zero byte put before each statement is even, which selects the statement mode. It is
    // built by count because a literal holding just a zero would be taken as empty.
    for (const char *s : statements)
        fuzz::writeFile(out + QStringLiteral("/sql-%1").arg(n++), QByteArray(1, '\0') + s);
    // Each begins with 01, an odd mode byte, so the bytes after it go to the filter program.
    const QByteArray programs[] = {
        QByteArray::fromHex("01"
                            "00"
                            "00"
                            "00"
                            "0005"), // NOME = text "" ...
        QByteArray::fromHex("01"
                            "01"
                            "01"
                            "03"
                            "08"
                            "05"), // NUM <= 5
        QByteArray::fromHex("01"
                            "03"
                            "00"
                            "00"
                            "0443616666"), // prefix NOME "Caff"
        QByteArray::fromHex("01"
                            "02"
                            "05"
                            "05"
                            "140101"
                            "05"
                            "1a0c1f"
                            "06"
                            "04"
                            "04"),
        QByteArray::fromHex("01"
                            "04"
                            "04"
                            "0a"
                            "00"
                            "06"
                            "00"
                            "02"
                            "02"
                            "07"),
    };
    for (const QByteArray &p : programs)
        fuzz::writeFile(out + QStringLiteral("/filter-%1").arg(n++), p);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Must come first: makeTable and the later inputs all build their paths from g_dir.
    g_dir = fuzz::makeScratch();
    makeTable();
    if (const char *seeds = std::getenv("ZEST_FUZZ_SEEDS"))
        writeSeeds(QString::fromLocal8Bit(seeds));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Both files are put back before the Database is created, so it opens the original table
    // whatever the previous input did to it.
    fuzz::writeFile(g_dir + QStringLiteral("/PROVA.DBF"), g_dbf);
    fuzz::writeFile(g_dir + QStringLiteral("/PROVA.DBT"), g_dbt);
    fuzz::Bytes in(data, size);
    const uint8_t mode = in.byte();
    try {
        Database db(g_dir);
        db.open();
        if (mode % 2 == 0)
            runStatement(db, QString::fromUtf8(in.rest()));
        else
            runFilter(db, in);
    } catch (const DbError &) {
    }
    return 0;
}
