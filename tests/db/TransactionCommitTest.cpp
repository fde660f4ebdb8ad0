// All-or-nothing saves committed and rolled back by hand: rows, tag order and cursors put back,
// what is refused inside a save, the journal's part in a commit, and a save on a full disk.
#include "db/Journal.h"
#include "db/Table.h"

#include "Columns.h"
#include "FileBytes.h"
#include "SaveArchive.h"
#include "PassiFigli.h"
#include "Peers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

using namespace db;
using namespace saves;

TEST(Transactions, RollbackRestoresRowsTagOrderAndCursors)
{
    QTemporaryDir dir;
    makeArchive(dir.path());
    const Snapshot before = snapshot(dir.path());
    Database db(dir.path());
    db.addTag(QStringLiteral("ARCART_V"), {QStringLiteral("CODICE"), QStringLiteral("CODICE"), false});
    Table byNumber(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
    Table byCode(&db, QStringLiteral("ARCART_V"), QStringLiteral("CODICE"));
    byNumber.open();
    byCode.open();
    ASSERT_TRUE(byNumber.findKey(2));
    byCode.last();
    const Bookmark numberAt = byNumber.bookmark();
    const Bookmark codeAt = byCode.bookmark();
    const QStringList numberView = walk(byNumber);
    const QStringList codeView = walk(byCode);

    db.beginTransaction();
    EXPECT_TRUE(db.inTransaction());
    Table w(&db, QStringLiteral("ARCART_V"));
    w.open();
    w.first();
    w.edit();
    w["NUMREG"].setInteger(9); // moves in both tags
    w["CODICE"].setString(QStringLiteral("ZZ"));
    w.post();
    w.next();
    w.deleteRecord();
    for (int i = 0; i < 40; ++i) {
        w.append();
        w["NUMREG"].setInteger(i % 4);
        w["CODICE"].setString(QStringLiteral("N%1").arg(i));
        w.post();
    }
    Table head(&db, QStringLiteral("VENDITE"));
    head.open();
    head.edit();
    head["NOTE"].setString(QStringLiteral("nota nuova ").repeated(100));
    head.post();
    EXPECT_NE(walk(byCode), codeView);
    db.rollback();
    EXPECT_FALSE(db.inTransaction());

    EXPECT_TRUE(same(snapshot(dir.path()), before));
    EXPECT_EQ(walk(byNumber), numberView);
    EXPECT_EQ(walk(byCode), codeView);
    EXPECT_EQ(byNumber.bookmark(), numberAt);
    EXPECT_EQ(byCode.bookmark(), codeAt);
    EXPECT_EQ(byCode.recordCount(), 6);
    EXPECT_EQ(w.recordCount(), 6);
    EXPECT_EQ(head["NOTE"].asString(), memoText(1, 11));
    // A cursor on the tag finds by key what was there before.
    ASSERT_TRUE(byNumber.findKey(1));
    EXPECT_EQ(byNumber["CODICE"].asString(), QStringLiteral("R1"));
    EXPECT_FALSE(byNumber.findKey(9));
}

TEST(Transactions, NestingAndMaintenanceAreRefusedInside)
{
    QTemporaryDir dir;
    makeArchive(dir.path());
    Database db(dir.path());
    Table lines(&db, QStringLiteral("ARCART_V"));
    lines.open();
    lines.first();
    lines.deleteRecord(); // a deleted row for the pack to drop
    lines.close();
    const Snapshot before = snapshot(dir.path());
    {
        Transaction tx(db);
        EXPECT_THROW(db.beginTransaction(), DbError);
        EXPECT_THROW(db.packTable(QStringLiteral("ARCART_V")), DbError);
        EXPECT_THROW(db.addColumns(QStringLiteral("ARCART_V"), {col("EXTRA", FieldType::Character, 5)}),
                     DbError);
        EXPECT_THROW(db.alterColumns(QStringLiteral("ARCART_V"), {col("CODICE", FieldType::Character, 20)}),
                     DbError);
        tx.commit();
    }
    EXPECT_TRUE(same(snapshot(dir.path()), before));
    EXPECT_NO_THROW(db.packTable(QStringLiteral("ARCART_V")));
}

TEST(Transactions, CommitWritesAndLeavesNoJournal)
{
    QTemporaryDir dir;
    makeArchive(dir.path());
    Database db(dir.path());
    {
        Transaction tx(db); // nothing written: nothing on disk
        EXPECT_FALSE(journalLeft(dir.path()));
        tx.commit();
    }
    Table lines(&db, QStringLiteral("ARCART_V"));
    lines.open();
    lines.append();
    lines["NUMREG"].setInteger(7);
    lines.post(); // outside a transaction: written through, no journal
    EXPECT_FALSE(journalLeft(dir.path()));
    saveDocument(db, {3, 2, 5});
    EXPECT_FALSE(journalLeft(dir.path()));
    // Until the commit the files stay as they were (another program reading them sees the last
    // whole save) while the cursors see the new rows; a guard that ends without commit rolls back.
    const Snapshot now = snapshot(dir.path());
    {
        Transaction tx(db);
        lines.append();
        lines["NUMREG"].setInteger(8);
        lines.post();
        lines.first();
        lines.deleteRecord();
        EXPECT_EQ(lines.recordCount(), 9);
        EXPECT_TRUE(same(snapshot(dir.path()), now));
    }
    EXPECT_TRUE(same(snapshot(dir.path()), now));
    EXPECT_FALSE(journalLeft(dir.path()));
    EXPECT_EQ(lines.recordCount(), 9);
}

TEST(Transactions, AJournalThatIsNotOursStopsTheOpening)
{
    QTemporaryDir dir;
    makeArchive(dir.path());
    writeAll(QDir(dir.path()).filePath(Journal::fileName()), QByteArray("not a journal of ours"));
    Database db(dir.path());
    EXPECT_THROW(db.open(), DbError);
    // A journal cut inside its first bytes held nothing yet.
    writeAll(QDir(dir.path()).filePath(Journal::fileName()), QByteArray("ZEST"));
    EXPECT_NO_THROW(db.open());
    EXPECT_FALSE(journalLeft(dir.path()));
}

TEST(Transactions, RollbackPutsBackBytesPastTheLastRow)
{
    QTemporaryDir junk;
    makeArchive(junk.path());
    {
        QFile f(junk.filePath(QStringLiteral("ARCART_V.DBF")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("JUNK"); // what some other program left after the end mark
    }
    // Failing at each step of the commit, until one goes through.
    for (long k = 1;; ++k) {
        ASSERT_LT(k, 100);
        QTemporaryDir dir;
        copyFolder(junk.path(), dir.path());
        Database db(dir.path());
        Table lines(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
        lines.open();
        const Snapshot before = snapshot(dir.path()); // as the opening left it
        faults::arm(k, faults::Mode::Throw);
        try {
            Transaction tx(db);
            for (int i = 0; i < 3; ++i) {
                lines.append();
                lines["NUMREG"].setInteger(5);
                lines.post();
            }
            Table head(&db, QStringLiteral("VENDITE"));
            head.open();
            head.edit();
            head["NOTE"].setString(QStringLiteral("una nota nuova"));
            head.post();
            tx.commit();
            faults::disarm();
            break;
        } catch (const DbError &) {
            faults::disarm();
        }
        EXPECT_TRUE(same(snapshot(dir.path()), before)) << "step " << k;
        EXPECT_EQ(lines.recordCount(), 6);
    }
}

TEST(Transactions, ACommitTriedAgainAfterItsJournalFailedStillUndoes)
{
    QTemporaryDir dir;
    makeArchive(dir.path());
    const Snapshot before = snapshot(dir.path());
    Database db(dir.path());
    Table lines(&db, QStringLiteral("ARCART_V"));
    lines.open();
    {
        Transaction tx(db);
        lines.first();
        lines.deleteRecord();
        lines.append();
        lines["NUMREG"].setInteger(4);
        lines.post();
        faults::arm(1, faults::Mode::Throw); // the journal's first write
        EXPECT_THROW(tx.commit(), DbError);
        faults::arm(3, faults::Mode::Throw); // the new rows, after the deleted one reached the file
        EXPECT_THROW(tx.commit(), DbError);
        faults::disarm();
    }
    EXPECT_TRUE(same(snapshot(dir.path()), before));
    EXPECT_FALSE(journalLeft(dir.path()));
    EXPECT_EQ(lines.recordCount(), 6);
}

// A save on a full disk: nothing changes, the message says so in plain words without any path,
// and the same save goes through once there is room. The disk is a small memory file system of
// the child's own (a private mount namespace).
TEST(DiskFullChild, Run)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("ZEST_FULL_FOLDER"));
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the full disk test";
    int failures = 0;
    auto check = [&](bool ok, const std::string &what) {
        if (!ok) {
            ++failures;
            std::printf("failed: %s\n", what.c_str());
        }
    };
    makeArchive(folder);
    const Snapshot before = snapshot(folder);
    {
        QFile filler(folder + QStringLiteral("/filler"));
        check(filler.open(QIODevice::WriteOnly), "filler");
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    Database db(folder);
    try {
        saveDocument(db, kResave);
        check(false, "the save on a full disk went through");
    } catch (const DbError &e) {
        check(e.cause() == DbError::Cause::DiskFull, "cause: " + e.message().toStdString());
        check(e.message().contains(QStringLiteral("disco è pieno")), "message: " + e.message().toStdString());
        check(e.message().contains(QStringLiteral("Nulla è stato salvato")),
              "message: " + e.message().toStdString());
        check(!e.message().contains(QLatin1Char('/')), "a path in: " + e.message().toStdString());
    }
    check(bool(same(snapshot(folder), before)), "the tables changed");
    check(!journalLeft(folder), "a journal left");
    QFile::remove(folder + QStringLiteral("/filler"));
    try {
        saveDocument(db, kResave);
    } catch (const DbError &e) {
        check(false, "the save with room: " + e.message().toStdString());
    }
    check(!bool(same(snapshot(folder), before)), "the save with room wrote nothing");
    std::fflush(stdout);
    ::_exit(failures);
}

TEST(Transactions, AFullDiskSaysNothingWasSavedInPlainWords)
{
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEST_FULL_FOLDER"), dir.path());
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=256k zest \"$0\" && exec \"$1\" "
                                "--gtest_filter=DiskFullChild.*"),
                 dir.path(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString()
                                   << child.readAllStandardError().toStdString();
}
