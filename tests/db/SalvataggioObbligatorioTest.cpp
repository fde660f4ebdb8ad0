// Every write in a save: a work table emptied and filled again inside one save (with and without a
// memo file), committed, rolled back, and ended at each of its steps; a write outside a save
// refused where the database wants every write in one; and the system's errors in Italian.
#include "db/FileIo.h"
#include "db/Journal.h"
#include "db/Query.h"
#include "db/Table.h"

#include "Columns.h"
#include "FileBytes.h"
#include "Peers.h"
#include "ScrittureProva.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

using namespace db;

namespace {

// A work table with a memo column and one without, each with `rows` rows.
void creaLavoro(const QString &folder, int rows)
{
    DbfFile::create(folder + QStringLiteral("/LAVORO.DBF"),
                    {col("RIGA", FieldType::Numeric, 6), col("TESTO", FieldType::Character, 20),
                     col("NOTE", FieldType::Memo)});
    DbfFile::create(folder + QStringLiteral("/PRIMANOT.DBF"),
                    {col("RIGA", FieldType::Numeric, 6), col("TESTO", FieldType::Character, 20)});
    Database db(folder);
    for (const char *name : {"LAVORO", "PRIMANOT"}) {
        Table t(&db, QLatin1String(name));
        t.open();
        for (int i = 1; i <= rows; ++i) {
            t.append();
            t["RIGA"].setInteger(i);
            t["TESTO"].setString(QStringLiteral("vecchia %1").arg(i));
            if (t.hasField(QStringLiteral("NOTE")))
                t["NOTE"].setString(QStringLiteral("nota vecchia %1 ").arg(i).repeated(30));
            t.post();
        }
    }
}

// Both tables emptied and filled again with `rows` new rows, in one save.
void riempiLavoro(Database &db, int rows)
{
    Transaction tx(db, QStringLiteral("lavoro"));
    for (const char *name : {"LAVORO", "PRIMANOT"}) {
        Table t(&db, QLatin1String(name));
        t.open();
        t.emptyTable();
        for (int i = 1; i <= rows; ++i) {
            t.append();
            t["RIGA"].setInteger(100 + i);
            t["TESTO"].setString(QStringLiteral("nuova %1").arg(i));
            if (t.hasField(QStringLiteral("NOTE")))
                t["NOTE"].setString(QStringLiteral("nota nuova %1").arg(i));
            t.post();
        }
    }
    tx.commit();
}

Snapshot fileLavoro(const QString &folder)
{
    Snapshot s;
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList({QStringLiteral("*.DBF"), QStringLiteral("*.DBT")}, QDir::Files)) {
        QByteArray bytes = readAll(dir.filePath(name));
        if (name.endsWith(QLatin1String(".DBF")) && bytes.size() > 4)
            bytes.replace(1, 3, "\0\0\0", 3);
        s[name] = bytes;
    }
    return s;
}

// The rows dbfread reads: RIGA|TESTO|NOTE.
QStringList righeLavoro(const QString &folder, const char *table)
{
    const peers::Result r = peers::python(R"(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict'):
    print('%d|%s|%s' % (r['RIGA'], r['TESTO'], r.get('NOTE', '')))
)",
                                          {folder + QStringLiteral("/") + QLatin1String(table) + ".DBF"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void copiaLavoro(const QString &from, const QString &to)
{
    for (const QString &name : QDir(from).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)));
}

} // namespace

TEST(EmptiedInASave, TheFilesHoldOnlyTheNewRowsAndTheMemoFileShrinks)
{
    QTemporaryDir dir;
    creaLavoro(dir.path(), 40);
    const qint64 memoBefore = QFileInfo(dir.filePath("LAVORO.DBT")).size();
    {
        Database db(dir.path());
        riempiLavoro(db, 3);
        Table t(&db, QStringLiteral("LAVORO"));
        t.open();
        EXPECT_EQ(t.recordCount(), 3);
    }
    for (const char *table : {"LAVORO", "PRIMANOT"}) {
        const QByteArray bytes = readAll(dir.filePath(QLatin1String(table) + ".DBF"));
        const int header = uchar(bytes[8]) | uchar(bytes[9]) << 8;
        const int length = uchar(bytes[10]) | uchar(bytes[11]) << 8;
        EXPECT_EQ(bytes.size(), header + 3 * length + 1) << table;
        EXPECT_EQ(bytes.back(), '\x1A') << table;
    }
    EXPECT_EQ(
        righeLavoro(dir.path(), "LAVORO"),
        (QStringList{"101|nuova 1|nota nuova 1", "102|nuova 2|nota nuova 2", "103|nuova 3|nota nuova 3"}));
    EXPECT_EQ(righeLavoro(dir.path(), "PRIMANOT"),
              (QStringList{"101|nuova 1|", "102|nuova 2|", "103|nuova 3|"}));
    EXPECT_LT(QFileInfo(dir.filePath("LAVORO.DBT")).size(), memoBefore / 4);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(Journal::fileName())));
}

TEST(EmptiedInASave, RolledBackEverythingIsAsBefore)
{
    QTemporaryDir dir;
    creaLavoro(dir.path(), 10);
    const Snapshot before = fileLavoro(dir.path());
    Database db(dir.path());
    Table reader(&db, QStringLiteral("LAVORO"));
    reader.open();
    {
        Transaction tx(db);
        Table t(&db, QStringLiteral("LAVORO"));
        t.open();
        t.emptyTable();
        t.append();
        t["RIGA"].setInteger(1);
        t["NOTE"].setString(QStringLiteral("nuova"));
        t.post();
        EXPECT_EQ(reader.recordCount(), 1);
    } // not committed
    EXPECT_TRUE(same(fileLavoro(dir.path()), before));
    reader.refresh();
    EXPECT_EQ(reader.recordCount(), 10);
    reader.last();
    EXPECT_EQ(reader["NOTE"].asString(), QStringLiteral("nota vecchia 10 ").repeated(30));
    EXPECT_EQ(righeLavoro(dir.path(), "LAVORO").size(), 10);
}

// The refill ended at each of its write steps by the end of its process: the next opening finds
// every old row or every new one, in both tables, memo included, and nothing to repair.
TEST(EmptiedInASave, EndedAtAnyStepTheNextOpeningHasTheOldRowsOrTheNew)
{
    QTemporaryDir base;
    creaLavoro(base.path(), 25);
    const Snapshot before = fileLavoro(base.path());
    long steps = 0;
    Snapshot after;
    {
        QTemporaryDir dir;
        copiaLavoro(base.path(), dir.path());
        Database db(dir.path());
        faults::arm(LONG_MAX, faults::Mode::Throw);
        riempiLavoro(db, 4);
        steps = faults::passed();
        faults::disarm();
        after = fileLavoro(dir.path());
    }
    ASSERT_GE(steps, 5);
    bool reachedAfter = false;
    for (long k = 1; k <= steps + 1; ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        QTemporaryDir dir;
        copiaLavoro(base.path(), dir.path());
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                Database db(dir.path());
                faults::arm(k, faults::Mode::Exit);
                riempiLavoro(db, 4);
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), k <= steps ? 77 : 0);
        Database db(dir.path());
        db.open();
        EXPECT_TRUE(db.repairedTables().isEmpty());
        const Snapshot now = fileLavoro(dir.path());
        if (same(now, before)) {
            EXPECT_FALSE(reachedAfter);
        } else {
            EXPECT_TRUE(same(now, after));
            reachedAfter = true;
        }
    }
    EXPECT_TRUE(reachedAfter);
}

// Where every write must be in a save, one outside is refused with the table's name and writes
// nothing: a row posted new or changed, a row deleted, a table emptied, an UPDATE. In a save the
// same writes go through. (The tests' own rows are let through by the test program's check, which
// is off here.)
TEST(SavesRequired, AWriteOutsideASaveIsRefusedAndWritesNothing)
{
    struct SenzaDeroga {
        SenzaDeroga() { Database::setOutsideSaveCheck(nullptr); }
        ~SenzaDeroga() { Database::setOutsideSaveCheck(&ScritturaDiProva); }
    } senzaDeroga;
    QTemporaryDir dir;
    creaLavoro(dir.path(), 3);
    const Snapshot before = fileLavoro(dir.path());
    Database db(dir.path());
    db.setSavesRequired(true);
    Table t(&db, QStringLiteral("PRIMANOT"));
    t.open();
    const struct {
        const char *what;
        std::function<void()> write;
    } cases[] = {
        {"new row",
         [&] {
             t.append();
             t["RIGA"].setInteger(9);
             t.post();
         }},
        {"changed row",
         [&] {
             t.first();
             t.edit();
             t["TESTO"].setString(QStringLiteral("cambiata"));
             t.post();
         }},
        {"deleted row",
         [&] {
             t.first();
             t.deleteRecord();
         }},
        {"emptied", [&] { t.emptyTable(); }},
        {"update",
         [&] {
             Query q(&db);
             q.setSql(QStringLiteral("UPDATE PRIMANOT SET TESTO = 'x' WHERE RIGA = 1"));
             q.exec();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.write();
            ADD_FAILURE() << "written outside a save";
        } catch (const DbError &e) {
            EXPECT_EQ(
                e.message(),
                QStringLiteral("Tabella PRIMANOT: scrittura fuori da un salvataggio, nulla è stato scritto"));
        }
        t.cancel();
        EXPECT_TRUE(same(fileLavoro(dir.path()), before));
        EXPECT_EQ(t.recordCount(), 3);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Transaction tx(db);
        EXPECT_NO_THROW(c.write());
        tx.commit();
    }
    EXPECT_EQ(t.recordCount(), 0); // the last rows went with the emptied table
}

// The system's answer for every error number comes in Italian: never the system's own English
// text, and the usual causes in a shop owner's words.
TEST(SystemErrors, AreToldInItalian)
{
    for (int e = 1; e < 134; ++e) {
        const QString text = errnoText(e);
        EXPECT_FALSE(text.isEmpty()) << e;
        EXPECT_NE(text, QString::fromLocal8Bit(std::strerror(e))) << e;
    }
    EXPECT_EQ(errnoText(ENOSPC), QStringLiteral("disco pieno"));
    EXPECT_EQ(errnoText(EBUSY), QStringLiteral("file in uso"));
    errno = EACCES;
    EXPECT_EQ(errnoText(), QStringLiteral("accesso negato"));
}
