// Tables on disk outlive their writer: a process killed while it writes leaves tables that other
// readers open, with every row whose post had returned (the child is this test program itself, run
// with an environment variable), and a table the user may not write takes rows once its
// permissions are mended.
#include "db/Table.h"

#include "Columns.h"
#include "Peers.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <grp.h>
#include <unistd.h>

using namespace db;

// The writing half of the crash test. Each "POSTED" line is printed only after post() has
// returned, so whatever the parent reads stands for a row or an edit already handed over. Without
// the folder in the environment it skips, since in an ordinary run the endless loop would never
// give control back.
TEST(CrashChild, WritesUntilKilled)
{
    const QByteArray folder = qgetenv("ZEST_CRASH_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the crash test";
    Database db(QString::fromLocal8Bit(folder));
    Table t(&db, QStringLiteral("ARCART_V"));
    t.open();
    for (int i = 1;; ++i) {
        t.append();
        t[QStringLiteral("NUMREG")].setInteger(i);
        t[QStringLiteral("CODICE")].setString(QStringLiteral("riga %1").arg(i));
        // The memo's length follows from the row number: row 6 gets seven copies of "nota 6 ", row
        // 7 only one. The parent's Python script rebuilds the text by the same formula, so the two
        // must change together.
        t[QStringLiteral("NOTE")].setString(QStringLiteral("nota %1 ").arg(i).repeated(i % 7 + 1));
        t.post();
        std::printf("POSTED A %d\n", i);
        if (i % 3 == 0) {
            // Picks an earlier row, counted from zero: i = 3 gives row 0, i = 6 row 2, i = 9 row
            // 3. The row is always one already posted, and the parent looks edits up by this same
            // number.
            const qint64 row = i / 2 - 1;
            t.gotoBookmark(row);
            t.edit();
            t[QStringLiteral("QTA")].setInteger(i);
            t.post();
            std::printf("POSTED E %lld %d\n", row, i);
        }
        // Into a pipe, stdout is buffered in blocks; unflushed lines would die with the process
        // and the parent would know of fewer posts than took place.
        std::fflush(stdout);
    }
}

TEST(Crash, KilledWriterLeavesReadableTables)
{
    for (int round = 0; round < 3; ++round) {
        QTemporaryDir dir;
        DbfFile::create(dir.filePath(QStringLiteral("ARCART_V.DBF")),
                        {col("NUMREG", FieldType::Numeric, 10, 0), col("CODICE", FieldType::Character, 12),
                         col("QTA", FieldType::Numeric, 10, 3), col("NOTE", FieldType::Memo)});
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEST_CRASH_FOLDER"), dir.path());
        child.setProcessEnvironment(env);
        // The filter runs the writing test alone, so the child does not start this test again in
        // itself.
        child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=CrashChild.*")});
        ASSERT_TRUE(child.waitForStarted());
        // Let it write for a while, then kill it wherever it is.
        QByteArray out;
        // Between 200 and 2199 lines, so that the kill falls on tables of different sizes.
        const int wantLines = 200 + std::rand() % 2000;
        while (out.count('\n') < wantLines && child.state() == QProcess::Running) {
            // Waits at most five seconds a turn; the loop also ends if the child stops by itself.
            child.waitForReadyRead(5000);
            out += child.readAllStandardOutput();
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        // Lines still in the pipe at the kill count too: their posts had returned.
        out += child.readAllStandardOutput();

        int lastAppend = 0;
        std::map<qint64, int> edits;
        // Lines of the test framework and the empty piece after the last newline fail the word
        // count or the "POSTED" check and are passed over.
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.size() >= 3 && w[0] == "POSTED" && w[1] == "A")
                lastAppend = w[2].toInt();
            else if (w.size() >= 4 && w[0] == "POSTED" && w[1] == "E")
                edits[w[2].toLongLong()] = w[3].toInt();
        }
        ASSERT_GT(lastAppend, 0) << out.left(2000).toStdString();

        // Prints each row as number|code|quantity|memo check, the last being True when the memo is
        // exactly the text the child builds for that number. A blank quantity prints as 0.
        const auto res = peers::python(QStringLiteral(R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[1])
for r in t:
    print('|'.join(str(x) for x in (int(r['NUMREG']), r['CODICE'], int(r['QTA'] or 0),
                                    r['NOTE'] == ('nota %d ' % r['NUMREG']) * (r['NUMREG'] % 7 + 1))))
)PY"),
                                       {dir.filePath(QStringLiteral("ARCART_V.DBF"))});
        ASSERT_EQ(res.exitCode, 0) << res.err.toStdString();
        const QList<QByteArray> rows = res.out.trimmed().split('\n');
        // At least as many, not exactly: the kill can fall between a post and its line, leaving a
        // row nobody reported.
        ASSERT_GE(rows.size(), lastAppend);
        for (int i = 0; i < lastAppend; ++i) {
            const QList<QByteArray> w = rows[i].split('|');
            ASSERT_EQ(w.size(), 4);
            EXPECT_EQ(w[0].toInt(), i + 1);
            EXPECT_EQ(w[3], "True") << "memo of row " << i + 1;
            if (auto it = edits.find(i); it != edits.end()) {
                EXPECT_GE(w[2].toInt(), it->second) << "edit of row " << i + 1;
            }
        }
        // And the engine opens it too.
        Database db(dir.path());
        Table t(&db, QStringLiteral("ARCART_V"));
        EXPECT_NO_THROW(t.open());
        EXPECT_GE(t.recordCount(), lastAppend);
    }
}

namespace {

// A table whose permissions forbid writing: the cursor opens it for reading; once the owner has
// mended the permissions, the next attempt writes.
int readOnlyTableMended(const QString &folder)
{
    // Failures are counted, not raised as test assertions, because this function also runs in a
    // child process whose exit code is the count and whose stderr the parent shows.
    int failures = 0;
    auto check = [&](bool ok, const char *what) {
        if (!ok) {
            ++failures;
            std::fprintf(stderr, "failed: %s\n", what);
        }
    };
    const QString dbf = folder + QStringLiteral("/CLIENTI.DBF");
    const QString dbt = folder + QStringLiteral("/CLIENTI.DBT");
    DbfFile::create(dbf, {col("CODICE", FieldType::Numeric, 6), col("NOTE", FieldType::Memo)});
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(dbf, readOnly);
    QFile::setPermissions(dbt, readOnly);

    Database db(folder);
    // This one cursor stays open across the change of permissions, so the second attempt must
    // succeed without reopening the table.
    Table t(&db, QStringLiteral("CLIENTI"));
    t.open();
    bool refused = false;
    try {
        t.append();
    } catch (const DbError &) {
        refused = true;
    }
    check(refused, "a read-only table takes a row");
    check(t.state() == Table::State::Browse, "the refused append left the cursor editing");

    // Both files get the owner's write bit back, since the row below carries a memo as well.
    QFile::setPermissions(dbf, readOnly | QFile::WriteOwner);
    QFile::setPermissions(dbt, readOnly | QFile::WriteOwner);
    try {
        t.append();
        t[QStringLiteral("CODICE")].setInteger(7);
        t[QStringLiteral("NOTE")].setString(QStringLiteral("dopo i permessi"));
        t.post();
        check(t.recordCount() == 1, "the row is in view");
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        check(false, "the mended table still refuses");
    }
    return failures;
}

} // namespace

TEST(ReadOnlyTableChild, Run)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("ZEST_RO_FOLDER"));
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the read-only test";
    // _exit() drops what stdio still buffers, so stdout is flushed first.
    std::fflush(stdout);
    ::_exit(readOnlyTableMended(folder));
}

TEST(ReadOnlyTable, WritesOnceThePermissionsAreMended)
{
    QTemporaryDir dir;
    // An ordinary user runs the check in this process; the superuser, whom permission bits do not
    // stop, needs a child under another user id.
    if (::geteuid() != 0) {
        EXPECT_EQ(readOnlyTableMended(dir.path()), 0);
    } else {
        // Permissions bind the superuser only in name: the test runs as an ordinary user.
        ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), 65534, 65534), 0);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEST_RO_FOLDER"), dir.path());
        child.setProcessEnvironment(env);
        // Runs in the child after the fork and before the program starts, so the parent keeps its
        // rights. The groups are dropped before the user id, because afterwards the process may no
        // longer change them. Exit code 90 makes a failure here visible to the parent.
        child.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(90);
        });
        child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                    {QStringLiteral("--gtest_filter=ReadOnlyTableChild.*")});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    }
    // Exactly one row must come out, which also shows that the refused append left nothing in the
    // file.
    const auto rows = peers::python(QStringLiteral("import sys, dbfread\n"
                                                   "for r in dbfread.DBF(sys.argv[1] + '/CLIENTI.DBF'):\n"
                                                   "    print(int(r['CODICE']), r['NOTE'])\n"),
                                    {dir.path()});
    EXPECT_EQ(rows.out, QByteArray("7 dopo i permessi\n")) << rows.err.toStdString();
}
