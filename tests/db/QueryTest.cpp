/*
 * Checks SQL handling at two levels: text parsed into a statement tree, and statements run on
 * small tables in a temporary folder. The parser cases turn the tree back into text with the
 * `show` helpers, so a whole condition is compared as one string, and errors are compared by
 * position. The run cases fill files through `make`, hand text and bound values to a query, then
 * read the stored rows back through a separate cursor. The last pair works across two processes: a
 * parent test starts the child test under a trace, then examines its flushes and the text file it
 * leaves.
 */
#include "db/Query.h"
#include "db/SqlParser.h"

#include "Peers.h"
#include "TempFolder.h"
#include "TracciaFlush.h"

#include <QDir>
#include <gtest/gtest.h>

#include <limits>

using db::sql::Condition;
using db::sql::Statement;

namespace {

// Writes a parameter as `:NAME`, a string in quotes and a number bare, with a `d` after a double.
// The marks keep the literal's type visible in the expected texts: `2.50` shows as `2.5d`, an
// integer zero as `0` and an empty string as `''`.
QString show(const db::sql::Operand &o)
{
    if (o.isParam)
        return QLatin1Char(':') + o.param;
    // Quotes inside the text are not doubled again, so `'L''Arte'` comes back as `'L'Arte'`. The
    // output is for comparing and is not SQL that could be parsed again.
    if (o.literal.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + o.literal.toString() + QLatin1Char('\'');
    return o.literal.toString() + (o.literal.typeId() == QMetaType::Double ? QStringLiteral("d") : QString());
}

// The tree written back with every group in parentheses, so that precedence shows.
QString show(const db::sql::ConditionPtr &c)
{
    // Indexed by the number of the comparison enumerator, so the order here must match the enum's.
    // An enumerator put in the middle would shift the signs, and one added at the end would read
    // past the array.
    static const char *const ops[] = {"=", "<>", "<", "<=", ">", ">="};
    switch (c->kind) {
    case Condition::Kind::Compare:
        return c->column + QLatin1Char(' ') + QLatin1String(ops[int(c->op)]) + QLatin1Char(' ') +
               show(c->value);
    case Condition::Kind::IsTrue:
        return c->column;
    // NOT gets no parentheses of its own; a group under it brings them. `NOT (A = 1 OR ...)` and
    // `NOT A = 1` therefore stay distinct in the output.
    case Condition::Kind::Not:
        return QStringLiteral("NOT ") + show(c->left);
    // The recursion puts one pair of parentheses around each two-sided node, so three conditions
    // joined by AND show how they were nested: `((a AND b) AND c)` for a left-leaning tree.
    case Condition::Kind::And:
        return QStringLiteral("(%1 AND %2)").arg(show(c->left), show(c->right));
    case Condition::Kind::Or:
        return QStringLiteral("(%1 OR %2)").arg(show(c->left), show(c->right));
    }
    // Reached only for a kind the switch does not handle; the empty text then fails the comparison
    // in the calling test.
    return {};
}

// Gives each new column as name, type letter, width and decimals, joined by commas: `ADD AVERE
// NUMERIC(15,5)` becomes `AVERE N 15 5`. The letter is the enumerator's own value cast to a
// character.
QString showColumns(const Statement &s)
{
    QStringList out;
    for (const db::FieldDef &f : s.newColumns)
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(f.name)
                   .arg(QChar(char(f.type)))
                   .arg(f.width)
                   .arg(f.decimals);
    return out.join(QStringLiteral(", "));
}

} // namespace

// The statements of the schema upgrade, lines joined with a blank as the query joins them.
TEST(SqlParse, UpgradeStatements)
{
    struct Case {
        const char *text;
        const char *table;
        const char *columns;
    };
    // Besides the plain forms, the rows fix the defaults and spellings: BOOLEAN becomes width 1,
    // DATE width 8, NUMERIC(4) has 0 decimals, `char` stands for CHARACTER, and keywords may be in
    // lower case. The table name keeps its case and extension as written, quoted or not.
    const Case cases[] = {
        {"ALTER TABLE \"CONFIG.dbf\" ADD PASSAR CHARACTER(10), ADD REA CHARACTER(10), ADD CF CHARACTER(20), "
         "ADD NCC CHARACTER(20), ADD BANCA CHARACTER(50)",
         "CONFIG.dbf", "PASSAR C 10 0, REA C 10 0, CF C 20 0, NCC C 20 0, BANCA C 50 0"},
        {"ALTER TABLE \"CLIENTE.dbf\" ADD CODFISC CHARACTER(20)", "CLIENTE.dbf", "CODFISC C 20 0"},
        {"ALTER TABLE \"FORNITOR.dbf\" ADD AVERE NUMERIC(15,5)", "FORNITOR.dbf", "AVERE N 15 5"},
        {"ALTER TABLE \"ACQUISTI.dbf\" ADD NRIFPERBOL NUMERIC(10,0), ADD NUMDOC CHARACTER(10)",
         "ACQUISTI.dbf", "NRIFPERBOL N 10 0, NUMDOC C 10 0"},
        {"ALTER TABLE \"ARCART_O.dbf\" ADD REPARTO NUMERIC(2,0)", "ARCART_O.dbf", "REPARTO N 2 0"},
        {"ALTER TABLE \"ORDINI.dbf\" ADD ISCONTAB BOOLEAN", "ORDINI.dbf", "ISCONTAB L 1 0"},
        {"ALTER TABLE \"Config.dbf\" ADD NEWANNOTA CHARACTER(100)", "Config.dbf", "NEWANNOTA C 100 0"},
        {"alter table Vendite add PORTO char(15)", "Vendite", "PORTO C 15 0"},
        {"ALTER TABLE VENDITE.DBF ADD DATAX DATE, ADD N NUMERIC(4)", "VENDITE.DBF", "DATAX D 8 0, N N 4 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Statement s = db::sql::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(s.kind, Statement::Kind::AlterTable);
        EXPECT_EQ(s.table, QString::fromUtf8(c.table));
        EXPECT_EQ(showColumns(s), QString::fromUtf8(c.columns));
    }

    const Statement idx = db::sql::parse(QStringLiteral("CREATE INDEX NUMERO ON \"SEMPLICE.dbf\" (NUMERO)"));
    EXPECT_EQ(idx.kind, Statement::Kind::CreateIndex);
    EXPECT_EQ(idx.table, QStringLiteral("SEMPLICE.dbf"));
    EXPECT_EQ(idx.indexName, QStringLiteral("NUMERO"));
    EXPECT_EQ(idx.indexColumn, QStringLiteral("NUMERO"));
    // Index and column names are folded to upper case while the table name stays as typed, and a
    // semicolon at the end is accepted.
    const Statement idx2 = db::sql::parse(QStringLiteral("create index MyData on acquisti (mydata);"));
    EXPECT_EQ(idx2.indexName, QStringLiteral("MYDATA"));
    EXPECT_EQ(idx2.table, QStringLiteral("acquisti"));
    EXPECT_EQ(idx2.indexColumn, QStringLiteral("MYDATA"));
}

TEST(SqlParse, SelectsOfTheReportsAndTheBankReceipts)
{
    // The table prefix is dropped from the columns and their names are folded, so `Vendite.Tipo`
    // is expected as `TIPO` in the condition and in the order list alike.
    const Statement riba = db::sql::parse(QStringLiteral(
        "select * from Vendite where Vendite.TP = 'RB' AND Vendite.Tipo <> 'N' order by Vendite.Cliente, "
        "Vendite.MyData"));
    EXPECT_EQ(riba.kind, Statement::Kind::Select);
    EXPECT_EQ(riba.table, QStringLiteral("Vendite"));
    EXPECT_EQ(show(riba.where), QStringLiteral("(TP = 'RB' AND TIPO <> 'N')"));
    ASSERT_EQ(riba.orderBy.size(), 2u);
    EXPECT_EQ(riba.orderBy[0].column, QStringLiteral("CLIENTE"));
    EXPECT_EQ(riba.orderBy[1].column, QStringLiteral("MYDATA"));
    EXPECT_FALSE(riba.orderBy[1].descending);

    const Statement notes =
        db::sql::parse(QStringLiteral("select * from Vendite where Vendite.Tipo = 'N' AND Vendite.NumCli = "
                                      ":NumCli order by Vendite.MyData"));
    EXPECT_EQ(show(notes.where), QStringLiteral("(TIPO = 'N' AND NUMCLI = :NUMCLI)"));
    // Parameter names come back folded and without the colon, so `:NumCli` is listed as `NUMCLI`.
    EXPECT_EQ(db::sql::parameters(notes), QStringList{QStringLiteral("NUMCLI")});

    const Statement list =
        db::sql::parse(QStringLiteral("Select * from Clienti Order by Clienti.CITTA, Clienti.NOME DESC"));
    // Without a WHERE the condition is a null pointer. `show` dereferences its argument, so it
    // must not be called on such a statement.
    EXPECT_EQ(list.where, nullptr);
    ASSERT_EQ(list.orderBy.size(), 2u);
    // DESC belongs to the column it follows; here that is the second, NOME.
    EXPECT_TRUE(list.orderBy[1].descending);

    const Statement month =
        db::sql::parse(QStringLiteral("SELECT * FROM \"ACQUISTI.DBF\" WHERE MYDATA >= :DATAI AND "
                                      "MYDATA <= :DATAF"));
    EXPECT_EQ(show(month.where), QStringLiteral("(MYDATA >= :DATAI AND MYDATA <= :DATAF)"));
}

TEST(SqlParse, UnlinkUpdate)
{
    const Statement s = db::sql::parse(
        QStringLiteral("UPDATE BOLLE SET NUMDOC = '', NRIFPERBOL = 0 WHERE NRIFPERBOL = :NUMREG"));
    EXPECT_EQ(s.kind, Statement::Kind::Update);
    EXPECT_EQ(s.table, QStringLiteral("BOLLE"));
    ASSERT_EQ(s.assignments.size(), 2u);
    EXPECT_EQ(s.assignments[0].column, QStringLiteral("NUMDOC"));
    // An empty string must remain a string literal: a null or a number would be shown without the
    // quotes.
    EXPECT_EQ(show(s.assignments[0].value), QStringLiteral("''"));
    EXPECT_EQ(show(s.assignments[1].value), QStringLiteral("0"));
    EXPECT_EQ(show(s.where), QStringLiteral("NRIFPERBOL = :NUMREG"));
}

TEST(SqlParse, ConditionsAndLiterals)
{
    struct Case {
        const char *where;
        const char *tree;
    };
    // AND binds tighter than OR, NOT covers just the comparison or group after it, and equal
    // operators group from the left. `!=` is another spelling of `<>`, a doubled quote stands for
    // one, and double quotes let a keyword such as `select` serve as a column name.
    const Case cases[] = {
        {"A = 1 OR B = 2 AND NOT C", "(A = 1 OR (B = 2 AND NOT C))"},
        {"(A = 1 OR B = 2) AND NOT C", "((A = 1 OR B = 2) AND NOT C)"},
        {"NOT (A = 1 OR NOT B <> 'x')", "NOT (A = 1 OR NOT B <> 'x')"},
        {"a < -3 and b <= 2.50 and c > 0 and d >= 'z' and e != 7",
         "((((A < -3 AND B <= 2.5d) AND C > 0) AND D >= 'z') AND E <> 7)"},
        {"NOME = 'L''Arte' OR NOME = 'Caffè \"Roma\"'", "(NOME = 'L'Arte' OR NOME = 'Caffè \"Roma\"')"},
        {"ISCONTAB", "ISCONTAB"},
        {"\"select\" = 1", "SELECT = 1"},
        {"A=1 AND(B=2)", "(A = 1 AND B = 2)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        const Statement s =
            db::sql::parse(QStringLiteral("SELECT * FROM T WHERE ") + QString::fromUtf8(c.where));
        EXPECT_EQ(show(s.where), QString::fromUtf8(c.tree));
    }
}

// Positions count from 1 and point at the first character of the piece that does not fit. Text
// that stops too early is reported one past its end: `SELECT * FROM` has 13 characters, so the
// error is at 14. An unclosed string is reported at its opening quote.
TEST(SqlParse, ErrorsGiveThePosition)
{
    struct Case {
        const char *text;
        int position;
    };
    // Limits are reported at the offending number: in `NUMERIC(5,4)` position 37 is the 4, too
    // many decimals for that width, while in `NUMERIC(21,0)` position 35 is the 21. An
    // 11-character column name is refused at the name, and a column added twice at its second
    // mention, even when the case differs (`A`, then `a`).
    const Case cases[] = {
        {"", 1},
        {"DELETE FROM T", 1},
        {"SELECT NOME FROM T", 8},
        {"SELECT * T", 10},
        {"SELECT * FROM", 14},
        {"SELECT * FROM T WHERE", 22},
        {"SELECT * FROM T WHERE A = ", 27},
        {"SELECT * FROM T WHERE A = 'abc", 27},
        {"SELECT * FROM T WHERE (A = 1", 29},
        {"SELECT * FROM T WHERE A = 1 B = 2", 29},
        {"SELECT * FROM T WHERE A = 1 AND OR B = 2", 33},
        {"SELECT * FROM T WHERE A = B", 27},
        {"SELECT * FROM T WHERE A # 1", 25},
        {"SELECT * FROM T WHERE A = :", 27},
        {"SELECT * FROM T WHERE A = 12abc", 29},
        {"SELECT * FROM T WHERE X.A = 1", 23},
        {"SELECT * FROM T ORDER NOME", 23},
        {"SELECT * FROM T ORDER BY", 25},
        {"SELECT * FROM \"../etc/passwd\"", 15},
        {"SELECT * FROM \"\"", 15},
        {"UPDATE T SET", 13},
        {"UPDATE T SET A = 1, A = 2", 21},
        {"UPDATE T SET A 1", 16},
        {"ALTER TABLE \"X.dbf\" ADD", 24},
        {"ALTER TABLE \"X.dbf\" ADD A CHARACTER", 36},
        {"ALTER TABLE \"X.dbf\" ADD A CHARACTER(0)", 37},
        {"ALTER TABLE \"X.dbf\" ADD A CHARACTER(255)", 37},
        {"ALTER TABLE \"X.dbf\" ADD A NUMERIC(5,4)", 37},
        {"ALTER TABLE \"X.dbf\" ADD A NUMERIC(21,0)", 35},
        {"ALTER TABLE \"X.dbf\" ADD A TEXT", 27},
        {"ALTER TABLE \"X.dbf\" ADD ABCDEFGHIJK BOOLEAN", 25},
        {"ALTER TABLE \"X.dbf\" ADD A BOOLEAN, ADD a DATE", 40},
        {"ALTER TABLE \"X.dbf\" ADD A BOOLEAN,", 35},
        {"ALTER TABLE \"X.dbf\" ADD A BOOLEAN ADD B DATE", 35},
        {"CREATE INDEX ON \"X.dbf\" (A)", 14},
        {"CREATE INDEX I ON \"X.dbf\" A", 27},
        {"CREATE INDEX I ON \"X.dbf\" (A, B)", 29},
        {"SELECT * FROM T; SELECT * FROM T", 18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            db::sql::parse(QString::fromUtf8(c.text));
            // Runs only if the parser accepted the text; without it, a statement wrongly taken as
            // valid would pass the test unnoticed.
            ADD_FAILURE() << "parsed";
        } catch (const db::sql::ParseError &e) {
            EXPECT_EQ(e.position(), c.position) << e.message().toStdString();
            // The position must also be in the message, in the Italian wording the user reads, and
            // agree with the number from `position()`.
            EXPECT_TRUE(e.message().contains(QStringLiteral("posizione %1").arg(c.position)));
        }
    }
}

// ---- Running statements on small tables ----

namespace {

// The type is given as its letter (`'C'`, `'N'`, `'L'`, `'M'`) and cast straight to the enum,
// which works because the enumerators have those letters as values. A letter with no enumerator is
// not caught here.
db::FieldDef col(const char *name, char type, int width, int decimals = 0)
{
    return db::FieldDef{QString::fromLatin1(name), db::FieldType(type), width, decimals};
}

// Gives each test a fresh folder and an open database on it. Members are built in the order
// declared, so the data folder is made before the database is constructed on its path, and the
// database is destroyed before the folder object.
class QueryRun : public ::testing::Test {
  protected:
    TempFolder folder;
    // Kept in a member because an assertion cannot stand in an initializer; `SetUp` checks it
    // before opening the database.
    bool made = QDir().mkpath(folder.dati());
    db::Database base{folder.dati()};

    void SetUp() override
    {
        ASSERT_TRUE(made);
        base.open();
    }

    // Creates the file on disk, then adds the rows through a cursor of the shared database. Values
    // go to fields by position, so a row must not have more values than there are fields; fields
    // beyond a shorter row are not set.
    void make(const QString &file, const std::vector<db::FieldDef> &fields,
              const std::vector<QVariantList> &rows = {})
    {
        db::DbfFile::create(folder.dati() + QLatin1Char('/') + file, fields);
        db::Table t(&base, file);
        t.open();
        for (const QVariantList &row : rows) {
            t.append();
            for (int i = 0; i < row.size(); ++i)
                t.field(i).setValue(row[i]);
            t.post();
        }
    }

    // One column of every row in view, as text.
    static QStringList values(db::Table &t, const QString &column)
    {
        // The walk leaves the cursor past the last row. A caller that goes on to edit or read a
        // row must position it again first.
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(column).asString();
        return out;
    }

    QStringList values(const QString &table, const QString &column)
    {
        // A new cursor without a tag, so rows are listed in stored order and reflect what was
        // posted, whatever other cursors are doing.
        db::Table t(&base, table);
        t.open();
        return values(t, column);
    }

    QStringList select(const QString &text, const QString &column, const QVariantMap &params = {})
    {
        // The query is declared before the result table, so the table is destroyed first. A result
        // goes inactive when its query ends, and here its texts have been copied into the list
        // before either of them goes.
        db::Query q(&base);
        q.add(text);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bind(it.key(), it.value());
        db::Table result;
        q.open(result);
        return values(result, column);
    }
};

} // namespace

TEST_F(QueryRun, UpgradeStatementsChangeTheFiles)
{
    // The files are created with upper-case names while the statements below write `CONFIG.dbf` or
    // `Config.dbf`, so finding the table must not depend on case, even where the file system does.
    make(QStringLiteral("CONFIG.DBF"), {col("RAGIONE", 'C', 30)}, {{QStringLiteral("Ferramenta Rossi")}});
    make(QStringLiteral("FORNITOR.DBF"), {col("NOME", 'C', 30), col("NOTE", 'M', 10)},
         {{QStringLiteral("Bianchi"), QStringLiteral("paga a 60 giorni")}});
    make(QStringLiteral("ACQUISTI.DBF"), {col("TIPO", 'C', 1), col("MYDATA", 'C', 8)},
         {{QStringLiteral("A"), QStringLiteral("20240305")},
          {QStringLiteral("R"), QStringLiteral("20230101")}});
    make(QStringLiteral("SEMPLICE.DBF"), {col("NUMREG", 'N', 10)}, {{3}, {1}, {2}});

    db::Query q(&base);
    // Takes the statement in pieces, as `add` receives them, which also checks that the joined
    // lines parse. Text is cleared first because `add` appends to what is already there. A schema
    // statement changes no rows, hence the expected 0.
    const auto run = [&](const QStringList &lines) {
        q.clear();
        for (const QString &l : lines)
            q.add(l);
        EXPECT_EQ(q.exec(), 0);
        q.clear();
    };
    run({QStringLiteral("ALTER TABLE \"CONFIG.dbf\""), QStringLiteral("ADD PASSAR CHARACTER(10),"),
         QStringLiteral("ADD REA CHARACTER(10),"), QStringLiteral("ADD CF CHARACTER(20),"),
         QStringLiteral("ADD NCC CHARACTER(20),"), QStringLiteral("ADD BANCA CHARACTER(50)")});
    run({QStringLiteral("ALTER TABLE \"Config.dbf\""), QStringLiteral("ADD NEWANNOTA CHARACTER(100)")});
    run({QStringLiteral("ALTER TABLE \"FORNITOR.dbf\""), QStringLiteral("ADD AVERE NUMERIC(15,5)")});
    run({QStringLiteral("ALTER TABLE \"FORNITOR.dbf\""), QStringLiteral("ADD PROV CHARACTER(2)")});
    run({QStringLiteral("ALTER TABLE \"ACQUISTI.dbf\""), QStringLiteral("ADD NRIFPERBOL NUMERIC(10,0),"),
         QStringLiteral("ADD NUMDOC CHARACTER(10)")});
    run({QStringLiteral("ALTER TABLE \"ACQUISTI.dbf\""), QStringLiteral("ADD ISCONTAB BOOLEAN")});
    run({QStringLiteral("ALTER TABLE \"ACQUISTI.dbf\""), QStringLiteral("ADD REPARTO NUMERIC(2,0)")});
    run({QStringLiteral("CREATE INDEX MYDATA ON \"ACQUISTI.dbf\" (MYDATA)")});
    run({QStringLiteral("ALTER TABLE \"SEMPLICE.dbf\""), QStringLiteral("ADD NUMERO CHARACTER(10)")});
    // Must come after the ALTER that adds NUMERO, as an index on a column the table does not have
    // is an error.
    run({QStringLiteral("CREATE INDEX NUMERO ON \"SEMPLICE.dbf\" (NUMERO)")});

    struct Expect {
        const char *table, *column;
        char type;
        int width, decimals;
    };
    // Tables are named here without the extension, a third spelling of the same files.
    const Expect expected[] = {
        {"CONFIG", "PASSAR", 'C', 10, 0},       {"CONFIG", "REA", 'C', 10, 0},
        {"CONFIG", "CF", 'C', 20, 0},           {"CONFIG", "NCC", 'C', 20, 0},
        {"CONFIG", "BANCA", 'C', 50, 0},        {"CONFIG", "NEWANNOTA", 'C', 100, 0},
        {"FORNITOR", "AVERE", 'N', 15, 5},      {"FORNITOR", "PROV", 'C', 2, 0},
        {"ACQUISTI", "NRIFPERBOL", 'N', 10, 0}, {"ACQUISTI", "NUMDOC", 'C', 10, 0},
        {"ACQUISTI", "ISCONTAB", 'L', 1, 0},    {"ACQUISTI", "REPARTO", 'N', 2, 0},
        {"SEMPLICE", "NUMERO", 'C', 10, 0},
    };
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.column);
        db::Table t(&base, QString::fromLatin1(e.table));
        t.open();
        ASSERT_TRUE(t.hasField(QString::fromLatin1(e.column)));
        const db::FieldDef &f = t.fieldByName(QString::fromLatin1(e.column)).def();
        EXPECT_EQ(char(f.type), e.type);
        EXPECT_EQ(f.width, e.width);
        EXPECT_EQ(f.decimals, e.decimals);
        // Rows written before the column existed must read it as null, not as zero or false. The
        // check is on the row the cursor stands on after opening.
        EXPECT_TRUE(t.fieldByName(QString::fromLatin1(e.column)).isNull());
    }
    // What was there stays.
    EXPECT_EQ(values(QStringLiteral("CONFIG"), QStringLiteral("RAGIONE")),
              QStringList{QStringLiteral("Ferramenta Rossi")});
    // The memo text is stored outside the record, so its reference has to survive the change of
    // record layout. FORNITOR goes through two ALTERs here.
    EXPECT_EQ(values(QStringLiteral("FORNITOR"), QStringLiteral("NOTE")),
              QStringList{QStringLiteral("paga a 60 giorni")});
    EXPECT_EQ(values(QStringLiteral("ACQUISTI"), QStringLiteral("TIPO")),
              (QStringList{QStringLiteral("A"), QStringLiteral("R")}));

    // The new tag orders the rows.
    {
        // The stored order is A, R; by date text `20230101` comes before `20240305`, so the tag
        // must give R, A.
        db::Table t(&base, QStringLiteral("ACQUISTI"), QStringLiteral("MYDATA"));
        t.open();
        EXPECT_EQ(values(t, QStringLiteral("TIPO")), (QStringList{QStringLiteral("R"), QStringLiteral("A")}));
    }
    {
        db::Table t(&base, QStringLiteral("SEMPLICE"));
        t.open();
        // The rows are edited in stored order, before the tag is chosen: with NUMERO as the active
        // order, changing the key could move the row under the loop. The values run against
        // NUMREG: 3 gets N1, 1 gets N3 and 2 gets N2.
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.fieldByName(QStringLiteral("NUMERO"))
                .setString(
                    QStringLiteral("N%1").arg(4 - t.fieldByName(QStringLiteral("NUMREG")).asInteger()));
            t.post();
        }
        // The tag was created while NUMERO was still blank in the rows, so it must have followed
        // the edits. N1, N2, N3 then lead to NUMREG 3, 2, 1.
        t.setIndexName(QStringLiteral("NUMERO"));
        EXPECT_EQ(values(t, QStringLiteral("NUMREG")),
                  (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    }

    // An independent reader sees the new layout.
    const peers::Result r =
        peers::python(QStringLiteral("import sys, dbfread\n"
                                     "t = dbfread.DBF(sys.argv[1])\n"
                                     "print(','.join(f.name + f.type + str(f.length) for f in t.fields))\n"
                                     "print([r['AVERE'] for r in t], [r['NOTE'] for r in t])\n"),
                      {folder.dati() + QStringLiteral("/FORNITOR.DBF")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // New columns come after the existing ones in the order they were added, even behind the memo
    // column. The blank AVERE is read as None by the other library, and the memo text is still
    // found.
    EXPECT_EQ(r.out, QByteArray("NOMEC30,NOTEM10,AVEREN15,PROVC2\n[None] ['paga a 60 giorni']\n"));
}

TEST_F(QueryRun, SchemaErrors)
{
    make(QStringLiteral("CONFIG.DBF"), {col("RAGIONE", 'C', 30), col("NOTE", 'M', 10)});
    // Covers a column already there, a missing table, a missing column and an index on a memo. The
    // last statement is valid SQL, but `exec` refuses it because a SELECT needs a table to receive
    // its rows.
    const char *const statements[] = {
        "ALTER TABLE \"CONFIG.dbf\" ADD RAGIONE CHARACTER(10)", // already there
        "ALTER TABLE \"NESSUNA.dbf\" ADD A CHARACTER(10)",
        "CREATE INDEX X ON \"CONFIG.dbf\" (MANCA)",
        "CREATE INDEX NOTE ON \"CONFIG.dbf\" (NOTE)",
        "CREATE INDEX X ON \"NESSUNA.dbf\" (A)",
        "SELECT * FROM CONFIG",
    };
    for (const char *text : statements) {
        SCOPED_TRACE(text);
        db::Query q(&base);
        q.add(QString::fromUtf8(text));
        EXPECT_THROW(q.exec(), db::DbError);
    }
    db::Table t(&base, QStringLiteral("CONFIG"));
    t.open();
    // Still two fields: a refused ALTER must not leave its column behind.
    EXPECT_EQ(t.fieldCount(), 2);
    t.close();

    // The opposite mix-up: `open` is for statements that return rows and refuses an UPDATE, even a
    // well-formed one.
    db::Query q(&base);
    q.add(QStringLiteral("UPDATE CONFIG SET RAGIONE = 'x'"));
    db::Table result;
    EXPECT_THROW(q.open(result), db::DbError);
}

TEST_F(QueryRun, UnlinkUpdateWithBoundValues)
{
    make(QStringLiteral("BOLLE.DBF"),
         {col("NUMREG", 'N', 10), col("NUMDOC", 'C', 10), col("NRIFPERBOL", 'N', 10)},
         {{1, QStringLiteral("F12"), 5},
          {2, QStringLiteral("F9"), 7},
          {3, QStringLiteral("F12"), 5},
          {4, QString(), 0}});
    // The WHERE tests a column that the SET changes, so each row has to be chosen by its value
    // before the assignment.
    db::Query q(&base);
    q.add(QStringLiteral("UPDATE BOLLE SET NUMDOC = '', NRIFPERBOL = 0"));
    q.add(QStringLiteral("WHERE NRIFPERBOL = :NUMREG"));
    q.bind(QStringLiteral("NUMREG"), 5);
    // The count is of the rows changed: 1 and 3 hold 5, while row 2 holds 7 and row 4 holds 0.
    EXPECT_EQ(q.exec(), 2);
    EXPECT_EQ(values(QStringLiteral("Bolle.dbf"), QStringLiteral("NUMDOC")),
              (QStringList{QString(), QStringLiteral("F9"), QString(), QString()}));
    EXPECT_EQ(
        values(QStringLiteral("BOLLE"), QStringLiteral("NRIFPERBOL")),
        (QStringList{QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("0")}));
    // The text and the bound value survive a run, so the same query can be run again; no row holds
    // 5 any more.
    EXPECT_EQ(q.exec(), 0); // nothing left to unlink
}

TEST_F(QueryRun, BoundTextStaysText)
{
    make(QStringLiteral("CLIENTI.DBF"), {col("CODICE", 'C', 20), col("NOME", 'C', 40)},
         {{QStringLiteral("A'B"), QStringLiteral("uno")},
          {QStringLiteral("A"), QStringLiteral("due")},
          {QStringLiteral("X' OR 'a'='a"), QStringLiteral("tre")}});
    // Holds the characters that mean something in SQL: single and double quotes, a doubled quote,
    // a semicolon and dashes. As a bound value it must reach the field unchanged, with the doubled
    // quote still two characters.
    const QString tricky = QStringLiteral("L'Arte \"Bella\" '' ; --");
    db::Query q(&base);
    q.add(QStringLiteral("update Clienti.dbf set Clienti.NOME = :nome where Clienti.CODICE = :cod"));
    // A name can be bound with or without the colon and in any case: `:NOME` fills `:nome`, and
    // `cod` fills `:cod`.
    q.bind(QStringLiteral(":NOME"), tricky);
    q.bind(QStringLiteral("cod"), QStringLiteral("A'B"));
    EXPECT_EQ(q.exec(), 1);
    EXPECT_EQ(values(QStringLiteral("CLIENTI"), QStringLiteral("NOME")),
              (QStringList{tricky, QStringLiteral("due"), QStringLiteral("tre")}));

    // The bound text is compared as a whole with CODICE, so its quotes and OR have no effect on
    // the condition, and the one row storing exactly that text is found.
    EXPECT_EQ(select(QStringLiteral("SELECT * FROM CLIENTI WHERE CODICE = :c"), QStringLiteral("NOME"),
                     {{QStringLiteral("c"), QStringLiteral("X' OR 'a'='a")}}),
              QStringList{QStringLiteral("tre")});
    // The same text written as a literal, where each quote is doubled: `''''` stands for the two
    // quotes in the stored value. The semicolon and the dashes inside the quotes do not end the
    // statement.
    EXPECT_EQ(select(QStringLiteral("SELECT * FROM CLIENTI WHERE NOME = 'L''Arte \"Bella\" '''' ; --'"),
                     QStringLiteral("CODICE")),
              QStringList{QStringLiteral("A'B")});
}

TEST_F(QueryRun, UpdateFailuresChangeNothing)
{
    make(QStringLiteral("BOLLE.DBF"), {col("NUMDOC", 'C', 10), col("NRIFPERBOL", 'N', 3)},
         {{QStringLiteral("a"), 5}, {QStringLiteral("b"), 5}});
    // In the first case NUMDOC would fit and 12345 does not fit a width of 3, so the good
    // assignment must not be kept when the next one fails. Both rows match, so stopping after some
    // of them would show as well.
    const char *const cases[] = {
        "UPDATE BOLLE SET NUMDOC = 'x', NRIFPERBOL = 12345 WHERE NRIFPERBOL = 5", // too wide
        "UPDATE BOLLE SET NUMDOC = 'x' WHERE NRIFPERBOL = :N",                    // not bound
        "UPDATE BOLLE SET MANCA = 'x'",
        "UPDATE BOLLE SET NUMDOC = 'x' WHERE MANCA = 1",
        "UPDATE BOLLE SET NUMDOC = 'x' WHERE NUMDOC", // not a logical column
        "UPDATE NESSUNA SET NUMDOC = 'x'",
        "UPDATE BOLLE SET NUMDOC = 'x' WHERE",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        db::Query q(&base);
        q.add(QString::fromUtf8(text));
        // The last case is a syntax error, and it too must reach the caller as a `DbError`, so one
        // catch covers parsing and running.
        EXPECT_THROW(q.exec(), db::DbError);
        EXPECT_EQ(values(QStringLiteral("BOLLE"), QStringLiteral("NUMDOC")),
                  (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }
}

// NaN compared equal to every number, and "Ω" became the "?" stored in a row.
TEST_F(QueryRun, ValuesNoRowCanHoldChangeNothing)
{
    // The first row stores a real `?`, the row that would wrongly match if a character outside the
    // code page were replaced before comparing.
    make(QStringLiteral("ARTICOLI.DBF"), {col("CODICE", 'N', 6), col("NOME", 'C', 10)},
         {{1, QStringLiteral("?")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}});
    // The value is a variant so that NaN arrives both as text and as a double, and against a
    // character column too. The last case puts the comparison behind an AND whose first half is
    // true for all three rows.
    struct Case {
        const char *where;
        QVariant value;
    } cases[] = {
        {"CODICE = :n", QStringLiteral("nan")},
        {"CODICE = :n", QStringLiteral("NaN")},
        {"CODICE = :n", QStringLiteral("inf")},
        {"CODICE = :n", std::numeric_limits<double>::quiet_NaN()},
        {"NOME = :n", std::numeric_limits<double>::quiet_NaN()},
        {"NOME = :n", QStringLiteral("Ω")},
        {"CODICE >= 1 AND NOME = :n", QStringLiteral("Ω")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.where) + " with " + c.value.toString().toStdString());
        db::Query q(&base);
        q.add(QStringLiteral("UPDATE ARTICOLI SET NOME = 'x' WHERE ") + QString::fromLatin1(c.where));
        q.bind(QStringLiteral("n"), c.value);
        // Either outcome is accepted, an error or a count of 0; what matters is the check of the
        // stored rows afterwards, made in both cases.
        try {
            EXPECT_EQ(q.exec(), 0);
        } catch (const db::DbError &) {
            // refused: as good as changing nothing
        }
        EXPECT_EQ(values(QStringLiteral("ARTICOLI"), QStringLiteral("NOME")),
                  (QStringList{QStringLiteral("?"), QStringLiteral("b"), QStringLiteral("c")}));
    }
}

TEST_F(QueryRun, WhereConditions)
{
    // The rows are chosen so that a wrong precedence or comparison changes the codes found. The
    // NUMCLI values 3, 12 and 120 sort differently as text than as numbers.
    make(QStringLiteral("VENDITE.DBF"),
         {col("CODICE", 'C', 4), col("TIPO", 'C', 1), col("TP", 'C', 2), col("NUMCLI", 'N', 10),
          col("FLAG", 'L', 1)},
         {{QStringLiteral("v1"), QStringLiteral("F"), QStringLiteral("RB"), 12, true},
          {QStringLiteral("v2"), QStringLiteral("N"), QStringLiteral("RB"), 12, false},
          {QStringLiteral("v3"), QStringLiteral("S"), QStringLiteral("RD"), 3, true},
          {QStringLiteral("v4"), QStringLiteral("F"), QString(), 120, false},
          {QStringLiteral("v5"), QStringLiteral("N"), QStringLiteral("RB"), 3, true}});
    struct Case {
        const char *where;
        const char *codes;
    };
    // In `TIPO = 'N' OR NUMCLI = 3 AND FLAG`, v2 has TIPO N but a false FLAG: it is found because
    // AND is taken first, and would be lost if OR were. `TP = ''` finds the row whose TP is blank,
    // and `120.5` is compared as a decimal with the whole number 120.
    const Case cases[] = {
        {"Vendite.TP = 'RB' AND Vendite.Tipo <> 'N'", "v1"},
        {"TIPO = 'N' OR NUMCLI = 3", "v2 v3 v5"},
        {"TIPO = 'N' OR NUMCLI = 3 AND FLAG", "v2 v3 v5"},
        {"(TIPO = 'N' OR NUMCLI = 3) AND NOT FLAG", "v2"},
        {"NOT (TIPO = 'N' OR NUMCLI = 3)", "v1 v4"},
        {"NOT NOT FLAG", "v1 v3 v5"},
        {"NUMCLI > 3 AND NUMCLI <= 120", "v1 v2 v4"},
        {"NUMCLI >= 12 AND NUMCLI < 120.5", "v1 v2 v4"},
        {"TP = ''", "v4"},
        {"CODICE >= 'v2' AND CODICE <= 'v4'", "v2 v3 v4"},
        {"Vendite.Tipo = 'N' AND Vendite.NumCli = '12'", "v2"}, // a number written as text compares by value
        {"NUMCLI = -1", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        // Without an ORDER BY the codes come in stored order, so one joined string can be
        // compared. No match gives an empty list, which joins to an empty text.
        EXPECT_EQ(select(QStringLiteral("select * from Vendite where ") + QString::fromUtf8(c.where),
                         QStringLiteral("CODICE"))
                      .join(QLatin1Char(' ')),
                  QString::fromUtf8(c.codes));
    }
    EXPECT_EQ(
        select(QStringLiteral("select * from Vendite where Vendite.Tipo = 'N' AND Vendite.NumCli = :code"),
               QStringLiteral("CODICE"), {{QStringLiteral("code"), 3}}),
        QStringList{QStringLiteral("v5")});
}

TEST_F(QueryRun, OrderBy)
{
    // Names, cities and numbers repeat so that the second key and the rule for ties show up. Rossi
    // and Àlfa both have NUM 9, with Rossi stored first.
    make(QStringLiteral("CLIENTI.DBF"),
         {col("NOME", 'C', 10), col("CITTA", 'C', 10), col("NUM", 'N', 5), col("NOTE", 'M', 10)},
         {{QStringLiteral("Rossi"), QStringLiteral("Roma"), 9, QStringLiteral("primo")},
          {QStringLiteral("Bianchi"), QStringLiteral("Milano"), 10, QString()},
          {QStringLiteral("Verdi"), QStringLiteral("Roma"), 100, QStringLiteral("terzo")},
          {QStringLiteral("Àlfa"), QStringLiteral("Milano"), 9, QString()},
          {QStringLiteral("Bianchi"), QStringLiteral("Bari"), -1, QStringLiteral("quinto")}});
    struct Case {
        const char *order;
        const char *names;
    };
    // DESC turns the comparison round but not the ties: `NUM DESC` still lists Rossi before Àlfa,
    // so the result is not the ascending list read backwards. In `CITTA DESC, NOME ASC` each
    // column keeps its own direction: Roma comes first, yet Rossi precedes Verdi within it.
    const Case cases[] = {
        {"Clienti.NOME", "Bianchi Bianchi Rossi Verdi Àlfa"}, // bytes of the code page: À after the letters
        {"NOME DESC", "Àlfa Verdi Rossi Bianchi Bianchi"},
        {"Clienti.CITTA, Clienti.NOME", "Bianchi Bianchi Àlfa Rossi Verdi"},
        {"CITTA DESC, NOME ASC", "Rossi Verdi Bianchi Àlfa Bianchi"},
        {"NUM", "Bianchi Rossi Àlfa Bianchi Verdi"}, // by value; equal keys keep record order
        {"NUM DESC", "Verdi Bianchi Rossi Àlfa Bianchi"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        EXPECT_EQ(select(QStringLiteral("Select * from Clienti Order by ") + QString::fromUtf8(c.order),
                         QStringLiteral("NOME"))
                      .join(QLatin1Char(' ')),
                  QString::fromUtf8(c.names));
    }

    // The result is a read-only cursor holding the memo texts.
    db::Query q(&base);
    q.add(QStringLiteral("SELECT * FROM CLIENTI WHERE NUM <= 9"));
    q.add(QStringLiteral("ORDER BY NUM DESC, NOME"));
    db::Table result;
    q.open(result);
    EXPECT_TRUE(result.active());
    EXPECT_EQ(result.recordCount(), 3);
    // Rossi and Àlfa tie at 9 and NOME decides, with Bianchi at -1 last. The middle text is empty
    // because Àlfa has no memo.
    EXPECT_EQ(values(result, QStringLiteral("NOTE")),
              (QStringList{QStringLiteral("primo"), QString(), QStringLiteral("quinto")}));
    // The walk just made ended past the last row. Going back to a row makes sure `edit` is refused
    // because the result is read-only and not for want of a record.
    result.first();
    EXPECT_THROW(result.edit(), db::DbError);
    EXPECT_THROW(result.append(), db::DbError);
    // The source table still has all five rows: the filter and the refused changes concern the
    // result alone.
    EXPECT_EQ(values(QStringLiteral("CLIENTI"), QStringLiteral("NOME")).size(), 5);

    // Opening again replaces the rows; a memo column cannot order.
    q.clear();
    q.add(QStringLiteral("SELECT * FROM CLIENTI WHERE NOME = 'Verdi'"));
    // The same table object is passed while it still shows the earlier result, with no close in
    // between.
    q.open(result);
    EXPECT_EQ(values(result, QStringLiteral("NUM")), QStringList{QStringLiteral("100")});
    q.clear();
    q.add(QStringLiteral("SELECT * FROM CLIENTI ORDER BY NOTE"));
    EXPECT_THROW(q.open(result), db::DbError);
    // After a failed open the table must not go on showing the rows of the previous statement as
    // if they answered this one.
    EXPECT_FALSE(result.active());

    // A result outliving its query goes inactive with it.
    db::Table orphan;
    {
        db::Query q2(&base);
        q2.setSql(QStringLiteral("SELECT * FROM CLIENTI"));
        q2.open(orphan);
        EXPECT_EQ(orphan.recordCount(), 5);
    }
    // Asking the table after its query is destroyed must work and give false; the table is
    // declared outside the block for this.
    EXPECT_FALSE(orphan.active());
}

// A query's result is the program's scratch in a folder of its own, gone with the query: nothing
// of it is flushed to the disk (a flush waits on a busy disk before the owner sees the rows),
// and it still holds every row, in order, with its memo texts.
TEST(QueryRisultato, NothingOfTheResultIsFlushed)
{
    QTemporaryDir d;
    // Made before the child starts, because the child is given this folder as its TMPDIR and a
    // temporary folder needs an existing parent.
    ASSERT_TRUE(QDir().mkpath(d.filePath(QStringLiteral("tmp"))));
    // The name given here must stay equal to the suite and name of the child test below. The
    // variables tell the child where to work and steer its temporary files into a folder the
    // parent can recognise.
    const Traccia t = tracciaFiglio(QStringLiteral("QueryRisultatoChild.Run"),
                                    {{QStringLiteral("ZEST_FIGLIO_CARTELLA"), d.path()},
                                     {QStringLiteral("TMPDIR"), d.filePath(QStringLiteral("tmp"))}});
    ASSERT_TRUE(t.errore.isEmpty()) << t.errore.toStdString();
    // The slash at the end limits the match to what lies inside the folder; a neighbour whose name
    // begins the same way would otherwise count.
    const QString scratch = percorsoReale(d.filePath(QStringLiteral("tmp"))) + QLatin1Char('/');
    // Flushes elsewhere are allowed: the child also writes its own table in DATI, outside the
    // scratch folder.
    for (const Traccia::Evento &e : t.eventi)
        EXPECT_FALSE(e.tipo == Traccia::Evento::Flush && e.da.startsWith(scratch))
            << "flushed: " << e.da.toStdString();
    // Shows that the child really ran the query to the end. If it had been skipped, there would be
    // no flushes to find and the loop above would pass on nothing.
    EXPECT_EQ(QString::fromUtf8(readAll(d.filePath(QStringLiteral("risultato.txt")))),
              QStringLiteral("Bianchi/seconda nota|Rossi/prima nota|Verdi/"));
}

// The half that runs in the traced process. It builds a table, sorts it through a query and leaves
// the rows in a text file for the parent to compare.
TEST(QueryRisultatoChild, Run)
{
    const QString program = cartellaFiglio();
    // In an ordinary run of the whole suite no folder is given, so the test is skipped rather than
    // failed.
    if (program.isEmpty())
        GTEST_SKIP() << "runs only as the child of the test that traces it";
    const QString dati = program + QStringLiteral("/DATI");
    ASSERT_TRUE(QDir().mkpath(dati));
    db::DbfFile::create(dati + QStringLiteral("/CLIENTI.DBF"), {col("NOME", 'C', 10), col("NOTE", 'M', 10)});
    db::Database base(dati);
    base.open();
    {
        db::Table t(&base, QStringLiteral("CLIENTI"));
        t.open();
        // Stored in an order different from that by NOME, so the output is right only if the query
        // sorted it. Verdi has an empty note, which leaves nothing after its slash.
        const std::pair<const char *, const char *> rows[] = {
            {"Verdi", ""}, {"Rossi", "prima nota"}, {"Bianchi", "seconda nota"}};
        for (const auto &[nome, nota] : rows) {
            t.append();
            t.fieldByName(QStringLiteral("NOME")).setValue(QString::fromUtf8(nome));
            t.fieldByName(QStringLiteral("NOTE")).setValue(QString::fromUtf8(nota));
            t.post();
        }
    }
    db::Query q(&base);
    q.add(QStringLiteral("SELECT * FROM CLIENTI ORDER BY NOME"));
    db::Table result;
    q.open(result);
    // The rows are read from the result while the query is alive, memo texts included, giving
    // `Bianchi/seconda nota|Rossi/prima nota|Verdi/`.
    QStringList out;
    for (result.first(); !result.eof(); result.next())
        out << result.fieldByName(QStringLiteral("NOME")).asString() + QLatin1Char('/') +
                   result.fieldByName(QStringLiteral("NOTE")).asString();
    // Written beside DATI and not in the scratch folder, so it is still there for the parent and a
    // flush of it would not be counted against the result.
    writeAll(program + QStringLiteral("/risultato.txt"), out.join(QLatin1Char('|')).toUtf8());
}
