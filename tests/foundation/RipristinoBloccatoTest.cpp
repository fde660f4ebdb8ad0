// "Carica" when a table in DATI cannot be replaced (a file protected from changes, a file in use
// as a mount point, a failure at any step of the swap): the archive is put back as it was, the
// message says why in Italian, and the program starts on it; also when the process ends midway.
// And "Salva" on a full disk says the disk is full.
#include "Children.h"
#include "FileBytes.h"
#include "PassiUccisi.h"
#include "StartupFixture.h"
#include "db/Journal.h"
#include "app/Archivio.h"
#include "foundation/maintenance/Ripristino.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// DATI, "Dati.ini" and the folders beside DATI, byte for byte.
Snapshot programma(const QString &cartella)
{
    Snapshot s;
    const QDir dati(cartella + QStringLiteral("DATI"));
    for (const QString &name : dati.entryList(QDir::Files | QDir::Hidden))
        s[QStringLiteral("DATI/") + name] = readAll(dati.filePath(name));
    s[QStringLiteral("Dati.ini")] = readAll(cartella + QStringLiteral("Dati.ini"));
    for (const QString &c : QDir(cartella).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        s[QStringLiteral("cartella ") + c] = {};
    return s;
}

// A file that nobody may rename, replace or change, root included, while the object lives.
class Immutabile {
  public:
    explicit Immutabile(const QString &path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY))
    {
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_ok = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~Immutabile()
    {
        int flags = 0;
        if (m_ok && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_ok; }

  private:
    int m_fd;
    bool m_ok = false;
};

const char *const kMessaggio = "Gli archivi sono rimasti quelli di prima";

class RipristinoBloccato : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // The archive: one agent, one quote, the settings.
        writeIni("[FATTURA]\r\nRIBA=3\r\n");
        riga("AGENTI", "AGENTE", "ROSSI");
        riga("PREVENTI", "CLIENTE", "Verdi Luca");
        FDB->Database.close();
        std::vector<plat::Zip::Entry> voci;
        for (const char *nome : {"AGENTI.DBF", "CLIENTI.DBF", "CLIENTI.DBT", "PREVENTI.DBF", "COUNTERS.DBF"})
            voci.push_back({dir.dati() + "/" + nome, nome});
        voci.push_back({dir.file("Dati.ini"), "DATI.INI"});
        ASSERT_TRUE(plat::Zip::write(archivio, voci).ok);
        FDB->Database.open();
        // The shop goes on after the backup.
        riga("AGENTI", "AGENTE", "BIANCHI");
        riga("PREVENTI", "CLIENTE", "Neri Anna");
        writeIni("[FATTURA]\r\nRIBA=9\r\n");
        FDB->Database.close();
        prima = programma(dir.path());
        FDB->Database.open();
        form = new TFArchivio;
        TFArchivio::Termina = [this] { ++riavvii; };
    }
    void TearDown() override
    {
        delete form;
        TFArchivio::Termina = {};
        StartupFixture::TearDown();
    }
    void riga(const char *tabella, const char *colonna, const char *valore)
    {
        db::Table t(&FDB->Database, QLatin1String(tabella));
        t.open();
        t.append();
        t[colonna].setString(QLatin1String(valore));
        t.post();
    }
    QStringList agenti()
    {
        db::Table t(&FDB->Database, QStringLiteral("AGENTI"));
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t["AGENTE"].asString();
        return out;
    }
    // The program folder `cartella` as before the restore.
    void rimetti(const QString &cartella)
    {
        const QDir dati(cartella + "DATI");
        for (const QString &name : dati.entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dati.filePath(name));
        for (const auto &[nome, byte] : prima)
            if (!nome.startsWith("cartella "))
                writeAll(cartella + nome, byte);
    }
    // The program as it is after the refused restore, and at its next start.
    void comePrima()
    {
        EXPECT_EQ(riavvii, 0);
        EXPECT_TRUE(FDB->Database.connected());
        EXPECT_TRUE(FDB->TCategorie.active());
        EXPECT_EQ(agenti(), (QStringList{"ROSSI", "BIANCHI"}));
        FDB->Database.close();
        EXPECT_TRUE(same(programma(dir.path()), prima));
        EXPECT_EQ(Ripristino::recupera(), Ripristino::Esito::Nessuno);
        FDB->FDBCreate();
        EXPECT_EQ(agenti(), (QStringList{"ROSSI", "BIANCHI"}));
    }

    const QString archivio = dir.path() + "AR.QVK";
    Snapshot prima;
    TFArchivio *form = nullptr;
    int riavvii = 0;
};

// This test program run again under a mount namespace of its own, in which a file of DATI is a
// mount point: a file the system refuses to rename or replace ("file in uso").
class RipristinoBloccatoChild : public ::testing::Test {
  protected:
    void SetUp() override
    {
        cartella = QString::fromLocal8Bit(qgetenv("ZEST_BLOCCATO_FOLDER"));
        if (cartella.isEmpty())
            GTEST_SKIP() << "runs only as the child of the tests that block a file";
        PathProgramma = cartella;
        dialogs.install();
    }
    QString cartella;
    plat::ScriptedDialogs dialogs{childFailed};
};

struct Bloccato {
    QString cartella;
    std::map<QString, QString> ambiente;
};

// Each program folder in a child of its own, the file `nomeFile` of its DATI a mount point there,
// running the test `prova`; then, in the same namespace, its next start. What each printed, in
// the order of `lavori`.
QStringList bloccatiInFigli(const std::vector<Bloccato> &lavori, const QString &nomeFile,
                            const QString &prova)
{
    QStringList out;
    const size_t insieme = 4;
    for (size_t primo = 0; primo < lavori.size(); primo += insieme) {
        std::vector<std::unique_ptr<QProcess>> figli;
        for (size_t i = primo; i < lavori.size() && i < primo + insieme; ++i) {
            auto figlio = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ZEST_BLOCCATO_FOLDER"), lavori[i].cartella);
            for (const auto &[k, v] : lavori[i].ambiente)
                env.insert(k, v);
            figlio->setProcessEnvironment(env);
            figlio->setProcessChannelMode(QProcess::MergedChannels);
            figlio->start(
                QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount --bind \"$0\" \"$0\" || exit 9; "
                                "\"$1\" --gtest_filter=\"$2\"; echo \"fine=$?\"; "
                                "\"$1\" --gtest_filter=RipristinoBloccatoChild.Avvio; echo \"avvio=$?\""),
                 lavori[i].cartella + QStringLiteral("DATI/") + nomeFile,
                 QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(), prova});
            figli.push_back(std::move(figlio));
        }
        for (auto &figlio : figli) {
            EXPECT_TRUE(figlio->waitForFinished(300000));
            EXPECT_EQ(figlio->exitCode(), 0);
            out << QString::fromUtf8(figlio->readAll());
        }
    }
    return out;
}

} // namespace

TEST_F(RipristinoBloccato, ATableProtectedFromChangesLeavesTheOldArchiveAndTheProgramStarts)
{
    const Immutabile protetto(dir.dati() + "/PREVENTI.DBF");
    if (!protetto.ok())
        GTEST_SKIP() << "the system does not let this process protect a file (needs root)";
    dialogs.expectOpenFile(archivio).expectSystemYesNo("Tutti gli Archivi verranno sostituiti", true);
    dialogs.expectError(QStringLiteral("Ripristino non eseguito: impossibile sostituire %1 (operazione non "
                                       "permessa: il file è protetto o di un altro utente).\r%2.")
                            .arg(QDir::toNativeSeparators(dir.dati() + "/PREVENTI.DBF"), kMessaggio));
    form->SpeedButton3Click();
    EXPECT_EQ(dialogs.pending(), 0);
    comePrima();
}

// The same with a table the system holds in use; through the screen, in a child.
TEST_F(RipristinoBloccato, ATableInUseLeavesTheOldArchiveAndTheProgramStarts)
{
    FDB->Database.close();
    const QString esito =
        bloccatiInFigli({{dir.path(), {{QStringLiteral("ZEST_BLOCCATO_ARCHIVE"), archivio}}}},
                        QStringLiteral("PREVENTI.DBF"), QStringLiteral("RipristinoBloccatoChild.Carica"))
            .value(0);
    EXPECT_TRUE(esito.contains(QStringLiteral("fine=0"))) << esito.toStdString();
    EXPECT_TRUE(esito.contains(QStringLiteral("esito=Nessuno"))) << esito.toStdString();
    EXPECT_TRUE(esito.contains(QStringLiteral("avvio=0"))) << esito.toStdString();
    EXPECT_TRUE(esito.contains(
        QStringLiteral("Ripristino non eseguito: impossibile sostituire %1 (file in uso).\r%2.")
            .arg(QDir::toNativeSeparators(dir.dati() + "/PREVENTI.DBF"), kMessaggio)))
        << esito.toStdString();
    FDB->Database.open();
    FDB->OpenTables();
    comePrima();
}

TEST_F(RipristinoBloccatoChild, Carica)
{
    FDB = new TFDB;
    FDB->FDBCreate();
    TFArchivio form;
    int riavvii = 0;
    TFArchivio::Termina = [&] { ++riavvii; };
    dialogs.expectOpenFile(QString::fromLocal8Bit(qgetenv("ZEST_BLOCCATO_ARCHIVE")))
        .expectSystemYesNo("Tutti gli Archivi verranno sostituiti", true)
        .expectError(kMessaggio);
    form.SpeedButton3Click();
    TFArchivio::Termina = {};
    std::printf("%s\n", qPrintable(dialogs.texts().value(2)));
    if (riavvii != 0 || !FDB->Database.connected())
        childFailed(QStringLiteral("the program did not go on"));
    std::fflush(stdout);
    ::_exit(0);
}

// The next start in the namespace where the file is still in use.
TEST_F(RipristinoBloccatoChild, Avvio)
{
    const char *nomi[] = {"Nessuno", "Completato", "Annullato"};
    try {
        std::printf("esito=%s\n", nomi[int(Ripristino::recupera())]);
        FDB = new TFDB;
        FDB->FDBCreate();
    } catch (const std::exception &e) {
        childFailed(QStringLiteral("the program cannot start: ") + QString::fromUtf8(e.what()));
    }
    std::fflush(stdout);
    ::_exit(0);
}

// A restore killed at each of its steps while a table cannot be replaced: the next start always
// finds the old archive, says so when there was something to undo, and starts.
TEST_F(RipristinoBloccato, EndedAtAnyStepWithATableInUseTheNextStartHasTheOldArchive)
{
    delete form;
    form = nullptr;
    FDB->Database.close();
    // The restore's steps, counted on a copy whose tables can be replaced: more than it takes
    // when one cannot.
    QTemporaryDir conto;
    const QString copia = conto.path() + "/";
    ASSERT_TRUE(QDir().mkpath(copia + "DATI"));
    rimetti(copia);
    PathProgramma = copia;
    RestoreResult r;
    const long passi = contaPassi([&] { r = RipristinaArchivio(archivio); });
    PathProgramma = dir.path();
    ASSERT_EQ(r.status, RestoreResult::Restored) << r.error.toStdString();
    ASSERT_GE(passi, 10);

    QTemporaryDir copie;
    std::vector<Bloccato> lavori;
    for (long k = 1; k <= passi; ++k) {
        const QString cartella = copie.path() + QStringLiteral("/%1/").arg(k);
        ASSERT_TRUE(QDir().mkpath(cartella + "DATI"));
        rimetti(cartella);
        lavori.push_back({cartella,
                          {{QStringLiteral("ZEST_BLOCCATO_ARCHIVE"), archivio},
                           {QStringLiteral("ZEST_BLOCCATO_STEP"), QString::number(k)}}});
    }
    const QStringList esiti = bloccatiInFigli(lavori, QStringLiteral("PREVENTI.DBF"),
                                              QStringLiteral("RipristinoBloccatoChild.Ucciso"));
    int uccisi = 0;
    for (long k = 1; k <= passi; ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        const QString &esito = esiti.value(int(k - 1));
        const bool ucciso = esito.contains(QStringLiteral("fine=77"));
        uccisi += ucciso;
        EXPECT_TRUE(ucciso || esito.contains(QStringLiteral("fine=0"))) << esito.toStdString();
        EXPECT_TRUE(esito.contains(QStringLiteral("esito=Nessuno")) ||
                    esito.contains(QStringLiteral("esito=Annullato")))
            << esito.toStdString();
        EXPECT_TRUE(esito.contains(QStringLiteral("avvio=0"))) << esito.toStdString();
        EXPECT_TRUE(same(programma(lavori[size_t(k - 1)].cartella), prima));
    }
    EXPECT_GE(uccisi, 10);
    EXPECT_TRUE(esiti.last().contains(QStringLiteral("fine=0"))) << "the last child was ended too";
}

TEST_F(RipristinoBloccatoChild, Ucciso)
{
    db::faults::arm(qgetenv("ZEST_BLOCCATO_STEP").toLong(), db::faults::Mode::Exit);
    const RestoreResult r = RipristinaArchivio(QString::fromLocal8Bit(qgetenv("ZEST_BLOCCATO_ARCHIVE")));
    db::faults::disarm();
    if (r.status != RestoreResult::Refused || !r.error.contains(QLatin1String(kMessaggio)))
        childFailed(QStringLiteral("not refused: ") + r.error);
    std::fflush(stdout);
    ::_exit(0);
}

// A failure at any step of the restore, the files left in DATI replaceable: refused with nothing
// changed until the last new file is in place, restored from there on.
TEST_F(RipristinoBloccato, AFailureAtAnyStepLeavesTheOldArchiveOrTheWholeNewOne)
{
    delete form;
    form = nullptr;
    FDB->Database.close();
    RestoreResult r;
    const long passi = contaPassi([&] { r = RipristinaArchivio(archivio); });
    ASSERT_EQ(r.status, RestoreResult::Restored) << r.error.toStdString();
    const Snapshot dopo = programma(dir.path());
    ASSERT_FALSE(same(dopo, prima));

    bool ripristinato = false;
    int rifiutati = 0;
    for (long k = 1; k <= passi; ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        rimetti(dir.path());
        db::faults::arm(k, db::faults::Mode::Throw);
        r = RipristinaArchivio(archivio);
        db::faults::disarm();
        if (r.status == RestoreResult::Restored) {
            // Done: at most a folder on its way out, which the next start throws away.
            ripristinato = true;
            EXPECT_NE(Ripristino::recupera(), Ripristino::Esito::Annullato);
            EXPECT_TRUE(same(programma(dir.path()), dopo));
        } else {
            EXPECT_FALSE(ripristinato) << "refused after a step that restored";
            EXPECT_EQ(r.status, RestoreResult::Refused) << r.error.toStdString();
            ++rifiutati;
            EXPECT_TRUE(FDB->Database.connected());
            FDB->Database.close();
            EXPECT_TRUE(same(programma(dir.path()), prima));
            EXPECT_EQ(Ripristino::recupera(), Ripristino::Esito::Nessuno);
        }
    }
    EXPECT_GE(rifiutati, passi - 3);
}

// ---------------------------------------------------------------------------------------------
// "Salva" on a full disk: the message says the disk is full, in Italian, with the archive's name.
// The archive folder is a small memory file system of the child's own.

namespace {

class BackupDiscoPienoChild : public ::testing::Test {
  protected:
    plat::ScriptedDialogs dialogs{childFailed};
};

} // namespace

TEST_F(RipristinoBloccato, ABackupOnAFullDiskSaysTheDiskIsFull)
{
    FDB->Database.close();
    ASSERT_TRUE(QDir().mkpath(dir.path() + "archivio"));
    QProcess figlio;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEST_PIENO_FOLDER"), dir.path());
    figlio.setProcessEnvironment(env);
    figlio.setProcessChannelMode(QProcess::MergedChannels);
    figlio.start(QStringLiteral("unshare"),
                 {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("mount -t tmpfs -o size=64k zest \"$0\" && exec \"$1\" "
                                 "--gtest_filter=BackupDiscoPienoChild.Salva"),
                  dir.path() + "archivio", QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()});
    ASSERT_TRUE(figlio.waitForFinished(300000));
    const QString out = QString::fromUtf8(figlio.readAll());
    EXPECT_EQ(figlio.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("messaggio=Impossibile scrivere l'archivio %1: disco pieno\n")
                                 .arg(dir.path() + "archivio/COPIA.QVK")))
        << out.toStdString();
}

TEST_F(BackupDiscoPienoChild, Salva)
{
    const QString cartella = QString::fromLocal8Bit(qgetenv("ZEST_PIENO_FOLDER"));
    if (cartella.isEmpty())
        GTEST_SKIP() << "runs only as the child of the full disk test";
    PathProgramma = cartella;
    dialogs.install();
    FDB = new TFDB;
    FDB->FDBCreate();
    {
        // The archive folder's disk filled up.
        QFile riempitivo(cartella + "archivio/riempitivo");
        if (!riempitivo.open(QIODevice::WriteOnly))
            childFailed(QStringLiteral("no filler"));
        const QByteArray blocco(4096, 'x');
        while (riempitivo.write(blocco) == blocco.size() && riempitivo.flush()) {
        }
    }
    TFArchivio form;
    dialogs.expectSaveFile(cartella + "archivio/copia").expectError();
    form.salvaClick();
    std::printf("messaggio=%s\n", qPrintable(dialogs.texts().value(1)));
    if (!FDB->Database.connected())
        childFailed(QStringLiteral("the database stayed closed"));
    std::fflush(stdout);
    ::_exit(0);
}
