// A work table of more than one block of rows (the first ones mapped from the file) emptied inside
// a save and given new rows, as the cash journal and the statistics do: the save ended at any step
// of its commit, by a failing write or by the end of the process, leaves the table as it was, byte
// for byte and as python3-dbfread reads it, or as saved.
#include "db/Journal.h"
#include "db/Table.h"

#include "Columns.h"
#include "FileBytes.h"
#include "PassiFigli.h"
#include "Peers.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

using namespace db;

namespace svuotata {

constexpr int kRows = 17000; // one mapped block of 16,384 rows and part of another
constexpr int kNewRows = 5;

QString codeOf(int i)
{
    return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
}

void makeWorkTable(const QString &folder)
{
    DbfFile::create(folder + QStringLiteral("/LAVORO.DBF"),
                    {col("NUMERO", FieldType::Numeric, 8), col("CODICE", FieldType::Character, 12),
                     col("IMPORTO", FieldType::Numeric, 12, 2), col("DATA", FieldType::Date)});
    Database db(folder);
    Transaction tx(db);
    Table t(&db, QStringLiteral("LAVORO"));
    t.open();
    for (int i = 1; i <= kRows; ++i) {
        t.append();
        t["NUMERO"].setInteger(i);
        t["CODICE"].setString(codeOf(i));
        t["IMPORTO"].setFloat(i * 1.25);
        t["DATA"].setDate(QDate(2020, 1, 1).addDays(i % 1000));
        t.post();
    }
    tx.commit();
}

// A connection on the folder, the table's tag known to it.
struct Archive {
    explicit Archive(const QString &folder) : db(folder)
    {
        db.addTag(QStringLiteral("LAVORO"), {QStringLiteral("CODICE"), QStringLiteral("CODICE"), false});
    }
    Database db;
};

// Emptied and refilled in one save, as a work table is.
void refill(Database &db)
{
    Transaction tx(db, QStringLiteral("tabella di lavoro"));
    Table t(&db, QStringLiteral("LAVORO"), QStringLiteral("CODICE"));
    t.open();
    t.emptyTable();
    for (int i = 1; i <= kNewRows; ++i) {
        t.append();
        t["NUMERO"].setInteger(90000 + i);
        t["CODICE"].setString(QStringLiteral("NUOVO%1").arg(i));
        t["IMPORTO"].setFloat(i);
        t.post();
    }
    tx.commit();
}

// Every file of the folder but the journal, the day of the last write masked in the table.
Snapshot files(const QString &folder, bool maskDates = false)
{
    Snapshot s;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (name == Journal::fileName())
            continue;
        QByteArray bytes = readAll(dir.filePath(name));
        if (maskDates && name.endsWith(QLatin1String(".DBF")) && bytes.size() > 4)
            bytes.replace(1, 3, "\0\0\0", 3);
        s[name] = bytes;
    }
    return s;
}

void copyFiles(const QString &from, const QString &to)
{
    const QDir src(from);
    for (const QString &name : src.entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(src.filePath(name), to + QLatin1Char('/') + name));
}

// The rows as python3-dbfread reads them, one line each.
QByteArray pythonRows(const QString &folder)
{
    const auto r = peers::python(QStringLiteral(R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[1] + '/LAVORO.DBF', char_decode_errors='strict')
for r in t:
    print(r['NUMERO'], r['CODICE'], '%.2f' % r['IMPORTO'], r['DATA'])
print('deleted', len(t.deleted))
)PY"),
                                 {folder});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
}

// The first line where two readings differ; empty when they agree.
std::string firstDifference(const QByteArray &a, const QByteArray &b)
{
    const QList<QByteArray> x = a.split('\n'), y = b.split('\n');
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const QByteArray l = i < x.size() ? x[i] : "(none)", r = i < y.size() ? y[i] : "(none)";
        if (l != r)
            return QStringLiteral("line %1: %2 against %3")
                .arg(i + 1)
                .arg(QString::fromLatin1(l), QString::fromLatin1(r))
                .toStdString();
    }
    return {};
}

// The old rows through a cursor, where the blocks meet and at the ends.
void expectOldRows(Table &t)
{
    EXPECT_EQ(t.recordCount(), kRows);
    for (const int i : {1, 16384, 16385, kRows}) {
        t.gotoBookmark(i - 1);
        EXPECT_EQ(t["NUMERO"].asInteger(), i);
        EXPECT_EQ(t["CODICE"].asString(), codeOf(i));
    }
}

class EmptiedInSave : public ::testing::Test {
  protected:
    QTemporaryDir archive;
    Snapshot before;
    QByteArray rowsBefore;
    Snapshot saved;
    long steps = 0;

    void SetUp() override
    {
        makeWorkTable(archive.path());
        before = files(archive.path());
        rowsBefore = pythonRows(archive.path());
        ASSERT_TRUE(rowsBefore.startsWith("1 C000001 1.25 2020-01-02\n"));
        QTemporaryDir copy;
        copyFiles(archive.path(), copy.path());
        Archive a(copy.path());
        faults::arm(LONG_MAX, faults::Mode::Throw);
        refill(a.db);
        steps = faults::passed();
        faults::disarm();
        saved = files(copy.path(), true);
        ASSERT_GT(steps, 3);
    }
    void TearDown() override { faults::disarm(); }
};

} // namespace svuotata

using namespace svuotata;

TEST_F(EmptiedInSave, AFailingWriteAtAnyStepLeavesTheTableAsBefore)
{
    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE(::testing::Message() << "step " << k);
        QTemporaryDir dir;
        copyFiles(archive.path(), dir.path());
        Archive a(dir.path());
        Database &db = a.db;
        Table watch(&db, QStringLiteral("LAVORO"));
        watch.open(); // the table is read, its first block mapped from the file

        faults::arm(k, faults::Mode::Throw);
        EXPECT_THROW(refill(db), DbError);
        faults::disarm();
        EXPECT_TRUE(same(files(dir.path()), before));
        EXPECT_EQ(firstDifference(pythonRows(dir.path()), rowsBefore), "");
        expectOldRows(watch);

        // What is in memory agrees with the file: the save done again writes what it writes whole.
        refill(db);
        EXPECT_TRUE(same(files(dir.path(), true), saved));
    }
}

TEST_F(EmptiedInSave, AProcessEndedAtAnyStepLeavesTheTableAsBeforeOrAsSaved)
{
    bool reachedSaved = false;
    for (long k = 1; k <= steps + 1; ++k) {
        SCOPED_TRACE(::testing::Message() << "step " << k);
        QTemporaryDir dir;
        copyFiles(archive.path(), dir.path());
        const int code = finitoAlPasso(
            [&] {
                Archive a(dir.path());
                Table watch(&a.db, QStringLiteral("LAVORO"));
                watch.open();
                refill(a.db);
            },
            k);
        ASSERT_EQ(code, k <= steps ? 77 : 0);

        Database db(dir.path());
        Table t(&db, QStringLiteral("LAVORO"));
        t.open(); // the opening rolls back what the ended save left
        EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(Journal::fileName())));
        if (same(files(dir.path()), before)) {
            EXPECT_FALSE(reachedSaved) << "back to before after a step found the save whole";
            EXPECT_EQ(firstDifference(pythonRows(dir.path()), rowsBefore), "");
            expectOldRows(t);
        } else {
            EXPECT_TRUE(same(files(dir.path(), true), saved));
            EXPECT_EQ(t.recordCount(), kNewRows);
            reachedSaved = true;
        }
    }
    EXPECT_TRUE(reachedSaved);
}
