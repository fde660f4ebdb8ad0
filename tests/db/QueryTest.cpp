#include "db/SqlParser.h"

#include <gtest/gtest.h>

using db::sql::Condition;
using db::sql::Statement;

namespace {

QString show(const db::sql::Operand &o)
{
    if (o.isParam)
        return QLatin1Char(':') + o.param;
    if (o.literal.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + o.literal.toString() + QLatin1Char('\'');
    return o.literal.toString() + (o.literal.typeId() == QMetaType::Double ? QStringLiteral("d") : QString());
}

// The tree written back with every group in parentheses, so that precedence shows.
QString show(const db::sql::ConditionPtr &c)
{
    static const char *const ops[] = {"=", "<>", "<", "<=", ">", ">="};
    switch (c->kind) {
    case Condition::Kind::Compare:
        return c->column + QLatin1Char(' ') + QLatin1String(ops[int(c->op)]) + QLatin1Char(' ') + show(c->value);
    case Condition::Kind::IsTrue:
        return c->column;
    case Condition::Kind::Not:
        return QStringLiteral("NOT ") + show(c->left);
    case Condition::Kind::And:
        return QStringLiteral("(%1 AND %2)").arg(show(c->left), show(c->right));
    case Condition::Kind::Or:
        return QStringLiteral("(%1 OR %2)").arg(show(c->left), show(c->right));
    }
    return {};
}

QString showColumns(const Statement &s)
{
    QStringList out;
    for (const db::FieldDef &f : s.newColumns)
        out << QStringLiteral("%1 %2 %3 %4").arg(f.name).arg(QChar(char(f.type))).arg(f.width).arg(f.decimals);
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
    const Case cases[] = {
        {"ALTER TABLE \"CONFIG.dbf\" ADD PASSAR CHARACTER(10), ADD REA CHARACTER(10), ADD CF CHARACTER(20), "
         "ADD NCC CHARACTER(20), ADD BANCA CHARACTER(50)",
         "CONFIG.dbf", "PASSAR C 10 0, REA C 10 0, CF C 20 0, NCC C 20 0, BANCA C 50 0"},
        {"ALTER TABLE \"CLIENTE.dbf\" ADD CODFISC CHARACTER(20)", "CLIENTE.dbf", "CODFISC C 20 0"},
        {"ALTER TABLE \"FORNITOR.dbf\" ADD AVERE NUMERIC(15,5)", "FORNITOR.dbf", "AVERE N 15 5"},
        {"ALTER TABLE \"ACQUISTI.dbf\" ADD NRIFPERBOL NUMERIC(10,0), ADD NUMDOC CHARACTER(10)", "ACQUISTI.dbf",
         "NRIFPERBOL N 10 0, NUMDOC C 10 0"},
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
    const Statement idx2 = db::sql::parse(QStringLiteral("create index MyData on acquisti (mydata);"));
    EXPECT_EQ(idx2.indexName, QStringLiteral("MYDATA"));
    EXPECT_EQ(idx2.table, QStringLiteral("acquisti"));
    EXPECT_EQ(idx2.indexColumn, QStringLiteral("MYDATA"));
}

TEST(SqlParse, SelectsOfTheReportsAndTheBankReceipts)
{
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

    const Statement notes = db::sql::parse(QStringLiteral(
        "select * from Vendite where Vendite.Tipo = 'N' AND Vendite.NumCli = :NumCli order by Vendite.MyData"));
    EXPECT_EQ(show(notes.where), QStringLiteral("(TIPO = 'N' AND NUMCLI = :NUMCLI)"));
    EXPECT_EQ(db::sql::parameters(notes), QStringList{QStringLiteral("NUMCLI")});

    const Statement list = db::sql::parse(QStringLiteral("Select * from Clienti Order by Clienti.CITTA, Clienti.NOME DESC"));
    EXPECT_EQ(list.where, nullptr);
    ASSERT_EQ(list.orderBy.size(), 2u);
    EXPECT_TRUE(list.orderBy[1].descending);

    const Statement month = db::sql::parse(QStringLiteral("SELECT * FROM \"ACQUISTI.DBF\" WHERE MYDATA >= :DATAI AND "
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
    const Case cases[] = {
        {"A = 1 OR B = 2 AND NOT C", "(A = 1 OR (B = 2 AND NOT C))"},
        {"(A = 1 OR B = 2) AND NOT C", "((A = 1 OR B = 2) AND NOT C)"},
        {"NOT (A = 1 OR NOT B <> 'x')", "NOT (A = 1 OR NOT B <> 'x')"},
        {"a < -3 and b <= 2.50 and c > 0 and d >= 'z' and e != 7", "((((A < -3 AND B <= 2.5d) AND C > 0) AND D >= 'z') AND E <> 7)"},
        {"NOME = 'L''Arte' OR NOME = 'Caffè \"Roma\"'", "(NOME = 'L'Arte' OR NOME = 'Caffè \"Roma\"')"},
        {"ISCONTAB", "ISCONTAB"},
        {"\"select\" = 1", "SELECT = 1"},
        {"A=1 AND(B=2)", "(A = 1 AND B = 2)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        const Statement s = db::sql::parse(QStringLiteral("SELECT * FROM T WHERE ") + QString::fromUtf8(c.where));
        EXPECT_EQ(show(s.where), QString::fromUtf8(c.tree));
    }
}

TEST(SqlParse, ErrorsGiveThePosition)
{
    struct Case {
        const char *text;
        int position;
    };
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
            ADD_FAILURE() << "parsed";
        } catch (const db::sql::ParseError &e) {
            EXPECT_EQ(e.position(), c.position) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("posizione %1").arg(c.position)));
        }
    }
}
