/*
 * Checks how SchemaUpgrade::run brings an older set of tables up to the current structure and
 * moves its data along. Each test starts from a temporary folder that already holds a current set
 * and makes it older by rewriting the DBF files directly, without columns or with narrower ones.
 * It then runs the upgrade and reads the result back, either from the file header or through a
 * Database. The order matters: rows go in while the tables are still current, that Database goes
 * out of scope, the files are made older, and only then does the upgrade open them.
 */
#include "foundation/startup/SchemaUpgrade.h"
#include "TempFolder.h"
#include "foundation/startup/Passwords.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Columns = std::map<QString, QStringList>; // table file -> columns a step adds

// What each step adds, as an older table set lacks it.
const std::vector<std::pair<int, Columns>> kSteps = {
    {1, {{"CONFIG", {"PASSAR", "REA", "CF", "NCC", "BANCA"}}}},
    {2, {{"CLIENTE", {"CODFISC"}}}},
    {3, {{"CLIENTI", {"CODFISC"}}}},
    {4, {{"FORNITOR", {"CODFISC"}}}},
    {5, {{"BOLLE", {"CODFISC"}}, {"VENDITE", {"CODFISC"}}, {"PREVENTI", {"CODFISC"}}}},
    {6, {{"FORNITOR", {"AVERE"}}}},
    {7, {{"ACQUISTI", {"NRIFPERBOL", "NUMDOC"}}, {"SEMPLICE", {"NUMERO"}}}},
    {8, {{"CONFIG", {"SUFFISSO"}}}},
    {9, {{"BOLLE", {"SUFFISSO"}}, {"VENDITE", {"SUFFISSO"}}, {"PREVENTI", {"SUFFISSO"}}}},
    {10, {{"BOLLE", {"ANNOTAZ"}}, {"VENDITE", {"ANNOTAZ"}}, {"PREVENTI", {"ANNOTAZ"}}}},
    {11, {{"ARCART_A", {"REPARTO"}}, {"ARCART_O", {"REPARTO"}}, {"ARCART_R", {"REPARTO"}}}},
    {12, {{"CONFIG", {"PRIVACY"}}}},
    {13,
     {{"ARCART_B", {"REPARTO"}},
      {"ARCART_D", {"REPARTO"}},
      {"ARCART_F", {"REPARTO"}},
      {"ARCART_P", {"REPARTO"}},
      {"ARCART_V", {"REPARTO"}},
      {"ARTICOLI", {"REPARTO"}},
      {"ELEMENTI", {"REPARTO"}}}},
    {14, {{"ORDINI", {"ISCONTAB"}}, {"ACQUISTI", {"ISCONTAB"}}, {"ACCONTI", {"ISBANCA"}}}},
    {15, {{"FORNITOR", {"PROV"}}, {"ORDINI", {"PROV"}}, {"ACQUISTI", {"PROV"}}}},
    {16, {{"CONFIG", {"NEWANNOTA"}}}},
    {17, {{"BOLLE", {"ADDRESS"}}, {"VENDITE", {"ADDRESS"}}, {"PREVENTI", {"ADDRESS"}}}},
    {18,
     {{"VENDITE", {"PORTO"}}, {"BOLLE", {"PORTO"}}, {"PREVENTI", {"PORTO"}}, {"ACQUISTI", {"NUMERO"}},
      {"ORDINI", {"NUMERO"}}}},
};

QString dbfPath(const TempFolder &dir, const QString &table)
{
    return dir.dati() + QLatin1Char('/') + table + QStringLiteral(".DBF");
}

// Makes a table older by keeping the fields whose names are not in `columns` and rewriting the
// file with those alone. The rows stay, which the migration tests depend on. An empty list
// rewrites the file with its fields unchanged.
void dropColumns(const TempFolder &dir, const QString &table, const QStringList &columns)
{
    auto file = db::DbfFile::open(dbfPath(dir, table));
    std::vector<db::FieldDef> kept;
    for (const db::FieldDef &f : file->fields())
        if (!columns.contains(f.name))
            kept.push_back(f);
    file->rewrite(kept, false);
}

// Changes the declared width of one column. A name that matches no field raises no error: the file
// is rewritten with the widths it had.
void setWidth(const TempFolder &dir, const QString &table, const QString &column, int width)
{
    auto file = db::DbfFile::open(dbfPath(dir, table));
    std::vector<db::FieldDef> fields = file->fields();
    for (db::FieldDef &f : fields)
        if (f.name == column)
            f.width = width;
    file->rewrite(fields, false);
}

// Takes one entry of kSteps, so a test can undo a single step while the columns of the other steps
// stay in place.
void makeOlder(const TempFolder &dir, const Columns &columns)
{
    for (const auto &[table, cols] : columns)
        dropColumns(dir, table, cols);
}

QStringList run(const TempFolder &dir)
{
    // A Database of its own for each call, so a second run judges the files as the first one left
    // them.
    db::Database database(dir.dati());
    database.open();
    return SchemaUpgrade::run(database);
}

bool hasColumn(const TempFolder &dir, const QString &table, const QString &column)
{
    // fieldIndex gives a negative number for a column that is not there.
    return db::DbfFile::open(dbfPath(dir, table))->fieldIndex(column) >= 0;
}

} // namespace

TEST(SchemaUpgrade, CurrentSetRunsNothing)
{
    TempFolder dir(true);
    EXPECT_TRUE(run(dir).isEmpty());
}

// The step under test is the one whose columns were dropped. It must run, touch its own tables and
// no others, and leave nothing for a second run.
TEST(SchemaUpgrade, EachStepRunsOnceAndOnlyWhenNeeded)
{
    for (const auto &[step, columns] : kSteps) {
        SCOPED_TRACE(step);
        TempFolder dir(true);
        makeOlder(dir, columns);
        const QStringList executed = run(dir);
        ASSERT_FALSE(executed.isEmpty());
        QStringList touched;
        for (const QString &statement : executed) {
            if (!statement.startsWith(QLatin1String("ALTER TABLE")))
                continue;
            // The table name is the text between the first pair of double quotes: "Vendite.dbf"
            // becomes VENDITE, the spelling used as key in kSteps.
            touched << statement.section(QLatin1Char('"'), 1, 1).toUpper().remove(QStringLiteral(".DBF"));
        }
        for (const auto &[table, cols] : columns) {
            EXPECT_TRUE(touched.contains(table)) << table.toStdString();
            for (const QString &c : cols)
                EXPECT_TRUE(hasColumn(dir, table, c)) << table.toStdString() << "." << c.toStdString();
        }
        // Nothing but this step's tables was altered.
        for (const QString &t : touched)
            EXPECT_TRUE(columns.count(t)) << "step " << step << " altered " << t.toStdString();
        // Proves that the step recognises its own work, since the upgrade runs again on the same
        // folder.
        EXPECT_TRUE(run(dir).isEmpty());
    }
}

TEST(SchemaUpgrade, SetAsOldAsTheFirstStepIsBroughtForward)
{
    TempFolder dir(true);
    // One table can be rewritten several times here: CONFIG loses columns for steps 1, 8, 12 and
    // 16.
    for (const auto &entry : kSteps)
        makeOlder(dir, entry.second);
    // PASSAR needs no narrowing, because the list of step 1 has already dropped it.
    setWidth(dir, "CONFIG", "PASSWD", 10);
    const QStringList executed = run(dir);
    // A lower bound, not an exact count: kSteps holds 43 pairs of step and table.
    EXPECT_GE(executed.size(), 30);
    for (const auto &entry : kSteps)
        for (const auto &[table, cols] : entry.second)
            for (const QString &c : cols)
                EXPECT_TRUE(hasColumn(dir, table, c)) << table.toStdString() << "." << c.toStdString();
    EXPECT_TRUE(run(dir).isEmpty());
}

TEST(SchemaUpgrade, Step7MakesEveryPurchaseButReturnsAnInvoice)
{
    TempFolder dir(true);
    {
        // The inner block ends the Database and its table before makeOlder rewrites the same file.
        db::Database database(dir.dati());
        database.open();
        db::Table t(&database, "ACQUISTI");
        t.open();
        for (const char *kind : {"A", "F", "R", "A"}) {
            t.append();
            t.fieldByName("TIPO").setString(QLatin1String(kind));
            t.post();
        }
    }
    // Index 6 is step 7, as kSteps counts from zero.
    makeOlder(dir, kSteps[6].second);
    run(dir);
    db::Database database(dir.dati());
    database.open();
    db::Table t(&database, "ACQUISTI");
    t.open();
    QStringList kinds;
    for (t.first(); !t.eof(); t.next())
        kinds << t.fieldByName("TIPO").asString();
    // A, F, R, A become F, F, R, F: the A rows turn into invoices, while F and R stay as they
    // were.
    EXPECT_EQ(kinds, (QStringList{"F", "F", "R", "F"}));
}

TEST(SchemaUpgrade, MigrationsOfSteps12_14_17)
{
    TempFolder dir(true);
    {
        db::Database database(dir.dati());
        database.open();
        db::Table a(&database, "ACQUISTI");
        a.open();
        for (int i = 0; i < 3; ++i) {
            a.append();
            // The third purchase is a return, so ISCONTAB is checked on both kinds.
            a.fieldByName("TIPO").setString(i == 2 ? "R" : "F");
            a.post();
        }
        for (const char *table : {"BOLLE", "VENDITE", "PREVENTI"}) {
            db::Table h(&database, QLatin1String(table));
            h.open();
            for (const char *street : {"Via Roma 1", "Corso Italia 22"}) {
                h.append();
                // The table's name is added to the street, as in "Via Roma 1BOLLE", so all six
                // addresses differ and a copy from another row or table would show.
                h.fieldByName("INDIRIZZO").setString(QString::fromUtf8(street) + QLatin1String(table));
                h.post();
            }
        }
    }
    // Steps 12, 14 and 17 are undone together and brought forward in one run.
    makeOlder(dir, kSteps[11].second);
    makeOlder(dir, kSteps[13].second);
    makeOlder(dir, kSteps[16].second);
    run(dir);

    db::Database database(dir.dati());
    database.open();
    db::Table c(&database, "CONFIG");
    c.open();
    c.first();
    EXPECT_EQ(c.fieldByName("PRIVACY").asString(),
              QStringLiteral("I vostri dati indicati sono trattati nel rispetto della Legge sulla privacy DLGS "
                             "n.196/2003"));
    db::Table a(&database, "ACQUISTI");
    a.open();
    for (a.first(); !a.eof(); a.next())
        EXPECT_TRUE(a.fieldByName("ISCONTAB").asBoolean());
    for (const char *table : {"BOLLE", "VENDITE", "PREVENTI"}) {
        db::Table h(&database, QLatin1String(table));
        h.open();
        int rows = 0;
        for (h.first(); !h.eof(); h.next(), ++rows)
            EXPECT_EQ(h.fieldByName("ADDRESS").asString(), h.fieldByName("INDIRIZZO").asString());
        // Without this count an empty table would pass, since the loop would compare nothing.
        EXPECT_EQ(rows, 2);
    }
}

TEST(SchemaUpgrade, TableNamesInAnyCaseReachOneFile)
{
    TempFolder dir(true);
    makeOlder(dir, kSteps[16].second);
    QDir d(dir.dati());
    ASSERT_TRUE(d.rename("VENDITE.DBF", "Vendite.dbf"));
    run(dir);
    // On a file system that tells case apart, this shows that the upgrade altered the renamed file
    // and did not create a second one beside it.
    EXPECT_FALSE(QFile::exists(dir.dati() + "/VENDITE.DBF"));
    auto file = db::DbfFile::open(dir.dati() + "/Vendite.dbf");
    EXPECT_GE(file->fieldIndex("ADDRESS"), 0);
}

TEST(SchemaUpgrade, MissingTableStopsWithItsName)
{
    TempFolder dir(true);
    ASSERT_TRUE(QFile::remove(dbfPath(dir, "FORNITOR")));
    try {
        run(dir);
        FAIL() << "no error";
    } catch (const db::DbError &e) {
        // Case is ignored because only the table's name matters, not how the message spells it.
        EXPECT_TRUE(e.message().contains("FORNITOR", Qt::CaseInsensitive)) << e.message().toStdString();
    }
}

TEST(SchemaUpgrade, OldClearPasswordsBecomeProtectedAndStillOpen)
{
    TempFolder dir(true);
    // Both columns go back to 10 characters, still enough for the clear passwords stored below:
    // "segreto" has 7 and "archivio" 8.
    setWidth(dir, "CONFIG", "PASSWD", 10);
    setWidth(dir, "CONFIG", "PASSAR", 10);
    {
        db::Database database(dir.dati());
        database.open();
        db::Table c(&database, "CONFIG");
        c.open();
        c.first();
        c.edit();
        c.fieldByName("PASSWD").setString("segreto");
        c.fieldByName("PASSAR").setString("archivio");
        c.post();
    }
    run(dir);
    db::Database database(dir.dati());
    database.open();
    db::Table c(&database, "CONFIG");
    c.open();
    c.first();
    const QString passwd = c.fieldByName("PASSWD").asString();
    const QString passar = c.fieldByName("PASSAR").asString();
    EXPECT_NE(passwd, "segreto");
    EXPECT_TRUE(Passwords::matches("segreto", passwd));
    EXPECT_TRUE(Passwords::matches("archivio", passar));
    // One letter in another case must be refused, so the match is exact.
    EXPECT_FALSE(Passwords::matches("segretO", passwd));
    c.close();
    database.close();
    // No clear text is left in the file.
    QFile raw(dbfPath(dir, "CONFIG"));
    // Reads the bytes of the file itself, as a field read through the table would not show text
    // left elsewhere in it.
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("segreto"));
    EXPECT_TRUE(run(dir).isEmpty());
}

// Older sets narrow one password column, the other or both; the first step even adds PASSAR at
// its old width on a set where PASSWD is already wide. Either way both end wide enough.
TEST(SchemaUpgrade, EachPasswordColumnIsWidenedOnItsOwn)
{
    struct Case {
        const char *name;
        QStringList narrow;  // set to 10 characters
        QStringList dropped; // missing: the first step adds them
    };
    const Case cases[] = {
        {"PASSAR narrow only", {"PASSAR"}, {}},
        {"PASSWD narrow only", {"PASSWD"}, {}},
        {"both narrow", {"PASSWD", "PASSAR"}, {}},
        {"PASSAR missing, PASSWD wide", {}, {"PASSAR", "REA", "CF", "NCC", "BANCA"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir(true);
        for (const QString &col : c.narrow)
            setWidth(dir, "CONFIG", col, 10);
        // The first three cases drop nothing. The last drops all the CONFIG columns of step 1, so
        // that step is the one that creates PASSAR.
        dropColumns(dir, "CONFIG", c.dropped);
        run(dir);
        auto file = db::DbfFile::open(dbfPath(dir, "CONFIG"));
        for (const char *col : {"PASSWD", "PASSAR"}) {
            const int i = file->fieldIndex(QLatin1String(col));
            // Stops before `at(i)` is reached with a negative index.
            ASSERT_GE(i, 0) << col;
            EXPECT_GE(file->fields().at(i).width, SchemaUpgrade::kPasswordWidth) << col;
        }
        // Lets go of the file opened directly before a Database opens the same table.
        file.reset();
        // A protected password now fits whole.
        db::Database database(dir.dati());
        database.open();
        db::Table t(&database, "CONFIG");
        t.open();
        t.first();
        t.edit();
        const QString hash = Passwords::protect("archivio-nuovo");
        t.fieldByName("PASSAR").setString(hash);
        t.post();
        // Goes back to the record and reads the stored value, not the string in memory: a hash cut
        // to the column's width would no longer match.
        t.first();
        EXPECT_TRUE(Passwords::matches("archivio-nuovo", t.fieldByName("PASSAR").asString()));
    }
}
