// A restore ended at every one of its steps by the end of its process: the next start leaves DATI
// and the settings file entirely as before or entirely as the archive has them, says which, and
// the tables read back whole with python3-dbfread.
#include "Children.h"
#include "FileBytes.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "db/Journal.h"
#include "foundation/maintenance/Ripristino.h"
#include "foundation/maintenance/Salvataggio.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <climits>
#include <cstdio>
#include <map>

#include <unistd.h>

namespace {


// Every file of DATI and the settings file, and the folders beside DATI.
Snapshot snapshot(const QString &program)
{
    Snapshot s;
    const QDir dati(program + "DATI");
    for (const QString &name : dati.entryList(QDir::Files | QDir::Hidden))
        s["DATI/" + name] = readAll(dati.filePath(name));
    s["Dati.ini"] = readAll(program + "Dati.ini");
    for (const QString &folder : QDir(program).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        s["folder " + folder] = {};
    return s;
}

void putBack(const QString &program, const Snapshot &s)
{
    QDir(program + "DATI.ripristino").removeRecursively();
    QDir(program + "DATI.ripristino-fatto").removeRecursively();
    const QDir dati(program + "DATI");
    for (const QString &name : dati.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dati.filePath(name));
    for (const auto &[name, bytes] : s)
        if (!name.startsWith("folder "))
            writeAll(program + name, bytes);
}

class RestoreKill : public StartupFixture {
  protected:
    void addAgent(const QString &name)
    {
        db::Table t(&FDB->Database, "AGENTI");
        t.open();
        t.append();
        t["AGENTE"].setString(name);
        t.post();
    }
    void addCustomer(int code, const QString &name, const QString &note)
    {
        db::Table t(&FDB->Database, "CLIENTI");
        t.open();
        t.append();
        t["CODICE"].setInteger(code);
        t["NOME"].setString(name);
        t["NOTE"].setString(note);
        t.post();
    }
    // The names dbfread reads from a table's column, in file order.
    QStringList names(const QString &dati, const QString &table, const QString &column)
    {
        const peers::Result r = peers::python(R"(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict'):
    print(r[sys.argv[2]])
)",
                                              {dati + "/" + table + ".DBF", column});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    }
};

// This test program run again as the process that restores and is ended at a given step.
class RestoreChild : public ::testing::Test {
  protected:
    plat::ScriptedDialogs dialogs{childFailed};
};

} // namespace

TEST_F(RestoreKill, EndedAtAnyStepTheNextStartFinishesOrUndoesIt)
{
    // The archive: one agent, one customer with a memo, the counters and the settings.
    addAgent("ROSSI");
    addCustomer(1, "Rossi Mario", "cliente dal 2001");
    writeIni("[FATTURA]\r\nRIBA=3\r\n");
    const QString archive = dir.path() + "AR.QVK";
    FDB->Database.close();
    std::vector<plat::Zip::Entry> entries;
    for (const char *name : {"AGENTI.DBF", "CLIENTI.DBF", "CLIENTI.DBT", "COUNTERS.DBF"})
        entries.push_back({dir.dati() + "/" + name, name});
    entries.push_back({dir.file("Dati.ini"), "DATI.INI"});
    ASSERT_TRUE(plat::Zip::write(archive, entries).ok);
    FDB->Database.open();

    // The shop goes on after the backup.
    addAgent("BIANCHI");
    addCustomer(2, "Verdi Luca", "nuovo");
    writeIni("[FATTURA]\r\nRIBA=9\r\n");
    FDB->Database.close();
    const Snapshot before = snapshot(dir.path());

    // The restore uninterrupted, counting its steps.
    db::faults::arm(LONG_MAX, db::faults::Mode::Throw);
    const RestoreResult whole = RipristinaArchivio(archive);
    const long steps = db::faults::passed();
    db::faults::disarm();
    ASSERT_EQ(whole.status, RestoreResult::Restored) << whole.error.toStdString();
    const Snapshot after = snapshot(dir.path());
    ASSERT_FALSE(same(after, before));
    ASSERT_GE(steps, 8);

    // One copy of the program folder for each step, a process restoring in each, ended at that step.
    QTemporaryDir copies;
    ASSERT_TRUE(copies.isValid());
    std::vector<std::map<QString, QString>> jobs;
    for (long k = 1; k <= steps + 1; ++k) {
        const QString folder = copies.path() + QStringLiteral("/%1/").arg(k);
        ASSERT_TRUE(QDir().mkpath(folder + "DATI"));
        putBack(folder, before);
        jobs.push_back({{"ZEST_RESTORE_FOLDER", folder},
                        {"ZEST_RESTORE_ARCHIVE", archive},
                        {"ZEST_RESTORE_STEP", QString::number(k)}});
    }
    const std::vector<ChildResult> ended = runChildren("RestoreChild.*", jobs);

    bool reachedAfter = false;
    for (long k = 1; k <= steps + 1; ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        const ChildResult &child = ended[size_t(k - 1)];
        ASSERT_FALSE(child.out.contains("FAILED")) << child.out.toStdString();
        ASSERT_EQ(child.exitCode, k <= steps ? 77 : 0) << child.out.toStdString();

        // The next start.
        PathProgramma = jobs[size_t(k - 1)]["ZEST_RESTORE_FOLDER"];
        const Ripristino::Esito esito = Ripristino::recupera();
        const Snapshot now = snapshot(PathProgramma);
        if (same(now, before)) {
            EXPECT_FALSE(reachedAfter) << "back to before after a finished restore";
            EXPECT_EQ(esito, Ripristino::Esito::Annullato);
        } else {
            EXPECT_TRUE(same(now, after));
            EXPECT_EQ(esito, k <= steps ? Ripristino::Esito::Completato : Ripristino::Esito::Nessuno);
            reachedAfter = true;
        }
        EXPECT_NE(Ripristino::messaggio(esito).isEmpty(), esito != Ripristino::Esito::Nessuno);
        // Settled: a second start finds nothing to do.
        EXPECT_EQ(Ripristino::recupera(), Ripristino::Esito::Nessuno);
    }
    EXPECT_TRUE(reachedAfter);

    // Both states read back whole: the restored one here, the one before in a copy of it.
    PathProgramma = dir.path();
    EXPECT_EQ(names(dir.dati(), "AGENTI", "AGENTE"), QStringList{"ROSSI"});
    EXPECT_EQ(names(dir.dati(), "CLIENTI", "NOTE"), QStringList{"cliente dal 2001"});
    EXPECT_EQ(plat::IniFile(dir.file("Dati.ini")).readString("FATTURA", "RIBA", ""), "3");
    const QString old = copies.path() + "/old/";
    ASSERT_TRUE(QDir().mkpath(old + "DATI"));
    putBack(old, before);
    EXPECT_EQ(names(old + "DATI", "AGENTI", "AGENTE"), (QStringList{"ROSSI", "BIANCHI"}));
    EXPECT_EQ(names(old + "DATI", "CLIENTI", "NOTE"), (QStringList{"cliente dal 2001", "nuovo"}));
    FDB->Database.open(); // the restored tables open
    addAgent("NERI");
}

TEST_F(RestoreChild, Run)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("ZEST_RESTORE_FOLDER"));
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the test that ends it";
    PathProgramma = folder;
    dialogs.install();
    db::faults::arm(qgetenv("ZEST_RESTORE_STEP").toLong(), db::faults::Mode::Exit);
    const RestoreResult r = RipristinaArchivio(QString::fromLocal8Bit(qgetenv("ZEST_RESTORE_ARCHIVE")));
    db::faults::disarm();
    if (r.status != RestoreResult::Restored) {
        std::printf("FAILED %s\n", qPrintable(r.error));
        std::fflush(stdout);
        ::_exit(3);
    }
    std::fflush(stdout);
    ::_exit(0);
}
