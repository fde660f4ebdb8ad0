// One program per archive: two real processes started on one DATI, the second one says that the
// archive is already open and ends without touching a table; a copy that was killed never blocks.
#include "foundation/startup/ArchivioUnico.h"
#include "FileBytes.h"
#include "StartupFixture.h"
#include "Children.h"

#include <QDir>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <map>

#include <unistd.h>

namespace {

std::map<QString, QByteArray> tables(const QString &dati)
{
    std::map<QString, QByteArray> s;
    const QDir dir(dati);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        s[name] = readAll(dir.filePath(name));
    return s;
}

using OneArchive = StartupFixture;

// This test program run again as a copy of the program starting on the folder of the
// environment: it takes the archive as the program's start does, opens the tables, writes an
// agent, says "PRONTO" and (with ZEST_COPY_WAIT) stays until its input closes.
class ProgramCopyChild : public ::testing::Test {
  protected:
    plat::ScriptedDialogs dialogs{childFailed};
};

std::unique_ptr<QProcess> startCopy(const QString &folder, bool wait)
{
    auto copy = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZEST_COPY_FOLDER", folder);
    env.insert("ZEST_COPY_WAIT", wait ? "1" : "");
    copy->setProcessEnvironment(env);
    copy->start("/proc/self/exe", {"--gtest_filter=ProgramCopyChild.*"});
    return copy;
}

} // namespace

TEST_F(OneArchive, ASecondCopyEndsWithoutWritingAndAKilledOneNeverBlocks)
{
    FDB->Database.close();

    // The first copy starts and stays.
    auto first = startCopy(dir.path(), true);
    ASSERT_TRUE(first->waitForStarted());
    QByteArray said;
    while (!said.contains("PRONTO") && first->state() == QProcess::Running)
        if (first->waitForReadyRead(120000))
            said += first->readAllStandardOutput();
    ASSERT_TRUE(said.contains("PRONTO")) << said.toStdString() << first->readAllStandardError().toStdString();
    const auto whileOpen = tables(dir.dati());

    // The second copy on the same folder is told and ends before opening a table.
    auto second = startCopy(dir.path(), false);
    ASSERT_TRUE(second->waitForFinished(120000));
    const QByteArray out = second->readAllStandardOutput();
    EXPECT_EQ(second->exitCode(), 5) << out.toStdString();
    EXPECT_TRUE(out.contains("ERRORE L'archivio è già aperto da un'altra copia di VORTANO ZEST."))
        << out.toStdString();
    EXPECT_FALSE(out.contains("PRONTO"));
    EXPECT_EQ(tables(dir.dati()), whileOpen);

    // The first copy is killed: its hold goes with it, and the next copy starts and writes.
    ::kill(pid_t(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(120000));
    auto third = startCopy(dir.path(), false);
    ASSERT_TRUE(third->waitForFinished(120000));
    const QByteArray thirdOut = third->readAllStandardOutput();
    EXPECT_EQ(third->exitCode(), 0) << thirdOut.toStdString();
    EXPECT_TRUE(thirdOut.contains("PRONTO"));
    EXPECT_NE(tables(dir.dati()), whileOpen);
}

TEST_F(OneArchive, TheSameCopyTakesItsArchiveOnce)
{
    PathProgramma = dir.path();
    EXPECT_TRUE(PrendiArchivio());
    EXPECT_TRUE(PrendiArchivio());
    RilasciaArchivio();
}

TEST_F(ProgramCopyChild, Run)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("ZEST_COPY_FOLDER"));
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as a child of the tests above";
    PathProgramma = folder;
    dialogs.setFailureHandler(childFailed);
    dialogs.install();
    dialogs.expectError(); // only used when the archive is taken
    if (!PrendiArchivio()) {
        std::printf("ERRORE %s\n", qPrintable(dialogs.shown().back().text));
        std::fflush(stdout);
        ::_exit(5);
    }
    FDB = new TFDB;
    FDB->FDBCreate();
    db::Table agenti(&FDB->Database, "AGENTI");
    agenti.open();
    agenti.append();
    agenti["AGENTE"].setString("COPIA");
    agenti.post();
    agenti.close();
    std::printf("PRONTO\n");
    std::fflush(stdout);
    if (!qgetenv("ZEST_COPY_WAIT").isEmpty()) {
        char c;
        while (::read(0, &c, 1) > 0) {
        }
    }
    ::_exit(0);
}
