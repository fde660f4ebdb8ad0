// The archives menu: its buttons, backup with "Salva", restore with "Carica" (also of hostile
// and damaged archives), "Inizio Anno" and the refusal while an editor holds changes.
#include "FileBytes.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "foundation/cards/Agenti.h"
#include "app/Archivio.h"
#include "foundation/startup/EditorRegistry.h"
#include "app/Main.h"
#include "foundation/startup/Passwords.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"
#include "foundation/maintenance/Ripristino.h"

#include <QTest>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QDirIterator>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>
#include <map>

namespace {

// Each test gets its own menu form, a known Dati.ini and a counter in place of the program's
// restart. The helpers make archives, queue the answers to the restore dialogs and compare DATI
// with a copy taken earlier.
class ArchivesMenuTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // RIBA starts at 12, not 0, so that the year start can be seen to zero it and a refused
        // one to leave it alone.
        writeIni("[GENERALI]\r\nAUTOSAVE=1\r\n[FATTURA]\r\nRIBA=12\r\n");
        form = new TFArchivio;
        // A restore that succeeds calls Termina; here it is counted, so a test can tell one
        // restart from none.
        TFArchivio::Termina = [this] { ++restarts; };
    }
    void TearDown() override
    {
        delete form;
        // The handler captures this fixture, so it is cleared before the fixture goes away.
        TFArchivio::Termina = {};
        StartupFixture::TearDown();
    }

    // A copy of DATI and Dati.ini to compare with later.
    QString snapshot()
    {
        const QString copy = dir.path() + "snapshot";
        // The target folder must not exist yet: cp -r then makes it a copy of DATI, while a second
        // call in the same test would put DATI inside the first copy.
        peers::run("cp", {"-r", dir.dati(), copy});
        QFile::copy(dir.file("Dati.ini"), copy + "/Dati.ini.copy");
        return copy;
    }
    // Every file of the snapshot is byte for byte in DATI (cmp), and DATI holds no other file.
    void expectSameAs(const QString &copy)
    {
        // Both lists come sorted by name and are compared with upper and lower case told apart, so
        // an added, lost or respelled file shows up before any bytes are compared.
        QStringList now = QDir(dir.dati()).entryList(QDir::Files | QDir::Hidden);
        QStringList before = QDir(copy).entryList(QDir::Files | QDir::Hidden);
        // The settings copy sits among the copied tables but has no counterpart in DATI; it is
        // compared on its own below.
        before.removeAll("Dati.ini.copy");
        EXPECT_EQ(now, before);
        for (const QString &f : before) {
            const auto r = peers::run("cmp", {copy + "/" + f, dir.dati() + "/" + f});
            EXPECT_EQ(r.exitCode, 0) << f.toStdString() << " " << r.out.toStdString();
        }
        EXPECT_EQ(peers::run("cmp", {copy + "/Dati.ini.copy", dir.file("Dati.ini")}).exitCode, 0);
        // No work folder is left beside DATI.
        EXPECT_EQ(QDir(dir.path()).entryList({"DATI?*"}, QDir::Dirs | QDir::Hidden), QStringList());
    }
    void addAgent(const QString &name)
    {
        db::Table t(&FDB->Database, "AGENTI");
        t.open();
        t.append();
        t["AGENTE"].setString(name);
        t.post();
    }
    QString backup()
    {
        const QString archive = dir.path() + "archivio/AR.QVK";
        BackupArchivi(archive, false);
        return archive;
    }
    // An archive written by Python's zipfile with these entries.
    QString pythonZip(const QString &name, const QStringList &entries)
    {
        // Python's zipfile stores the names as given, "../" and a leading slash included, which
        // makes entries that a backup of the program would not hold. The content is just "data of"
        // and the name.
        const QString path = dir.path() + name;
        const auto r = peers::python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for n in sys.argv[2:]:
        z.writestr(zipfile.ZipInfo(n), b'data of ' + n.encode())
)",
                                     QStringList{path} + entries);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return path;
    }
    // "Carica" of `archive`, answered Yes, ending with a dialog of `outcome`.
    void restore(const QString &archive, plat::DialogKind outcome, const QString &match = {})
    {
        // All the answers are queued before the click because the dialogs open inside
        // SpeedButton3Click: the file choice, the question, then the final message of the expected
        // kind.
        dialogs.expectOpenFile(archive).expectSystemYesNo("Tutti gli Archivi verranno sostituiti", true);
        dialogs.expect(outcome, match);
        form->SpeedButton3Click();
    }

    TFArchivio *form = nullptr;
    int restarts = 0;
    // The fixed day makes the proposed backup name predictable: 14 December 2026 gives
    // AR141226.QVK.
    plat::Clock::Fixed clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
};

TEST_F(ArchivesMenuTest, ButtonsArePlacedForTheWorkPanel)
{
    form->resize(1024, 700);
    form->LayoutButtons(1024, 700);
    // The buttons' y is relative to their parent, so the parent's top is added to compare with
    // positions on the form.
    const int offset = form->b11->parentWidget()->geometry().top();
    // The width follows from the panel: 1024 / 4 = 256, plus a tenth (25), plus 8 gives 289. Three
    // columns take 867 and leave 157, about 39 for each of the four gaps, hence 39, 368 and 696.
    EXPECT_EQ(form->b11->width(), 289);
    EXPECT_EQ(form->b11->height(), 75);
    EXPECT_EQ(form->b11->font().pointSize(), 12);
    EXPECT_EQ(form->b11->x(), 39);
    EXPECT_EQ(form->b21->x(), 368);
    EXPECT_EQ(form->b31->x(), 696);
    const QToolButton *rows[] = {form->b11, form->b12, form->b13, form->b14, form->b15};
    // Rows are 90 apart: a height of 75 and a gap of 15.
    const int tops[] = {149, 239, 329, 419, 509};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(rows[r]->y() + offset, tops[r]);
    EXPECT_EQ(form->b35->y(), form->b15->y());
    EXPECT_EQ(form->PG->width(), 190);
    EXPECT_TRUE(form->PG->isHidden());

    form->LayoutButtons(800, 500);
    EXPECT_EQ(form->b11->font().pointSize(), 10);
    EXPECT_EQ(form->PG->width(), 140);
}

TEST_F(ArchivesMenuTest, ReceiptsButtonFollowsTheOption)
{
    makeConfig();
    form->FormShow();
    EXPECT_EQ(form->b24->text(), "RICEVUTE FISCALI");
    // Changing the option does not touch the button by itself; its text is chosen when the form is
    // shown, so FormShow runs again.
    FConfig->buonicons->setChecked(true);
    form->FormShow();
    EXPECT_EQ(form->b24->text(), "BUONI DI CONSEGNA");
}

TEST_F(ArchivesMenuTest, SalvaUpperCasesTheFileNameOnlyAndMakesTheFolder)
{
    struct Case {
        QString typed;
        QString written;
    };
    // The extension is added when there is none and not doubled when there is one; "x.qvk.bak"
    // keeps its own ending. The folder "lower case" must come back with its letters unchanged.
    const Case cases[] = {{"copia", "COPIA.QVK"}, {"copia.qvk", "COPIA.QVK"}, {"x.qvk.bak", "X.QVK.BAK"}};
    for (const Case &c : cases) {
        const QString folder = dir.path() + "archivio/lower case/";
        QDir(folder).removeRecursively();
        EXPECT_EQ(NomeArchivioBackup(folder + c.typed), folder + c.written);
    }
    // Working out the name creates no folder; that is left to the backup itself, which has to make
    // "archivio" below.
    EXPECT_FALSE(QDir(dir.path() + "archivio").exists());
    dialogs.expectSaveFile(dir.path() + "archivio/copia")
        .expectInformation("Sono stati archiviati 60 files in:");
    // The gauge moves while the archive is written, and goes once it is done.
    std::vector<int> gauge;
    QObject::connect(form->PG, &QProgressBar::valueChanged, form, [&gauge](int v) { gauge.push_back(v); });
    form->salvaClick();
    // At least two values mean the gauge moved on the way and did not just jump to 100.
    ASSERT_GE(gauge.size(), 2u);
    EXPECT_TRUE(std::is_sorted(gauge.begin(), gauge.end()));
    EXPECT_EQ(gauge.back(), 100);
    EXPECT_FALSE(form->PG->isVisible());
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text, "AR141226.QVK"); // proposed name
    const QString archive = dir.path() + "archivio/COPIA.QVK";
    ASSERT_TRUE(QFile::exists(archive));
    EXPECT_EQ(peers::run("unzip", {"-tq", archive}).exitCode, 0);
    const auto list = peers::run("unzip", {"-l", archive});
    // The names are looked for between a space and a line end, so that a longer name containing
    // one of them does not count. Dati.ini is stored as DATI.INI.
    const QString listing = QString::fromLatin1(list.out);
    for (const char *name : {"ACCONTI.DBF", "VENDITE.DBF", "ARTICOLI.DBT", "COUNTERS.DBF", "DATI.INI"})
        EXPECT_TRUE(listing.contains(QString(" ") + name + "\n")) << name;
    // The plain name list is used here because the listing above also prints the archive's path,
    // which has slashes of its own.
    const QString names = QString::fromLatin1(peers::run("unzip", {"-Z1", archive}).out);
    EXPECT_FALSE(names.contains('/'));
    // The backup must leave the program's tables open again when it is done.
    EXPECT_TRUE(FDB->TCategorie.active());
}

TEST_F(ArchivesMenuTest, BackupThatFailsReopensTheDatabase)
{
    // The archive's folder is a file: the archive cannot be written.
    writeAll(dir.path() + "archivio", "x");
    dialogs.expectSaveFile(dir.path() + "archivio/copia").expectError();
    form->salvaClick();
    // Connection and tables are checked apart, since a database that is connected does not yet
    // mean its tables were opened again.
    EXPECT_TRUE(FDB->Database.connected());
    EXPECT_TRUE(FDB->TCategorie.active());
    EXPECT_TRUE(FDB->TFornitori.active());
}

TEST_F(ArchivesMenuTest, CaricaBringsEveryFileBackAndAsksForARestart)
{
    addAgent("ROSSI");
    // On a file system that tells case apart, a restore writing to AGENTI.DBF would leave two
    // agent tables side by side. It has to find Agenti.dbf and write into that.
    QDir(dir.dati()).rename("AGENTI.DBF", "Agenti.dbf"); // an old installation's spelling
    const QString archive = backup();
    // Closed for the copy, so that the snapshot holds the files as they are once the database has
    // let go of them.
    FDB->Database.close();
    const QString before = snapshot();
    FDB->Database.open();

    // Three kinds of change for the restore to undo: a row added to a table, a setting rewritten
    // (RIBA from 12 to 99) and a table file deleted.
    addAgent("BIANCHI");
    {
        plat::IniBatch ini(dir.file("Dati.ini"));
        ini.writeString("FATTURA", "RIBA", "99");
        ini.save(FDB->Database);
    }
    QFile::remove(dir.dati() + "/VENDITE.DBF");

    restore(
        archive, plat::DialogKind::Information,
        "Recupero Dati Effettuato con Successo!\rEstratti 60 Files!\rE' necessario riavviare il programma");
    EXPECT_EQ(restarts, 1);
    expectSameAs(before);
    EXPECT_FALSE(QFile::exists(dir.dati() + "/AGENTI.DBF")); // the file kept its own name
}

TEST_F(ArchivesMenuTest, OlderArchiveRestoresWhatItHas)
{
    // VENDITE is not in the archive made below, so its bytes are kept to show that a table the
    // archive lacks stays as it is.
    const QByteArray oldVendite = readAll(dir.dati() + "/VENDITE.DBF");
    addAgent("ROSSI");
    const QString archive = dir.path() + "old.qvk";
    // Lower-case names and an index file this program does not use.
    const auto r = peers::python(R"(
import sys, zipfile
d = sys.argv[1]
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:
    z.write(d + '/AGENTI.DBF', 'agenti.dbf')
    z.writestr('agenti.mdx', b'index')
)",
                                 {dir.dati(), archive});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Read after ROSSI and before BIANCHI, so these are the bytes the archive holds.
    const QByteArray agenti = readAll(dir.dati() + "/AGENTI.DBF");
    addAgent("BIANCHI");
    restore(archive, plat::DialogKind::Information, "Estratti 2 Files!");
    EXPECT_EQ(readAll(dir.dati() + "/AGENTI.DBF"), agenti);
    // The index entry counts among the two extracted files and is written in upper case, though
    // the archive spells it agenti.mdx.
    EXPECT_EQ(readAll(dir.dati() + "/AGENTI.MDX"), "index");
    EXPECT_EQ(readAll(dir.dati() + "/VENDITE.DBF"), oldVendite);
}

TEST_F(ArchivesMenuTest, HostileAndDamagedArchivesChangeNothing)
{
    addAgent("ROSSI");
    const QString good = backup();
    const QByteArray goodBytes = readAll(good);
    const QString truncated = dir.path() + "truncated.qvk";
    // A zip file keeps its directory of entries at the end, so half a file has lost it.
    writeAll(truncated, goodBytes.left(goodBytes.size() / 2));
    // The central directory intact but an entry's data damaged.
    QByteArray damaged = goodBytes;
    // The XOR changes each of these 200 bytes but not the length, so the offsets in the central
    // directory still point to the right places.
    for (int i = 200; i < 400; ++i)
        damaged[i] = char(damaged[i] ^ 0x5a);
    const QString corrupt = dir.path() + "corrupt.qvk";
    writeAll(corrupt, damaged);
    const QString notZip = dir.path() + "text.qvk";
    writeAll(notZip, "not an archive");

    struct Case {
        const char *what;
        QString archive;
    };
    // Two cases carry AGENTI.DBF next to a bad entry: one bad entry refuses the whole archive, it
    // is not skipped. "twice" shows that names differing only in case count as the same file.
    const Case cases[] = {
        {"parent folder", pythonZip("a.qvk", {"AGENTI.DBF", "../AGENTI.DBF"})},
        {"absolute path", pythonZip("b.qvk", {"/tmp/AGENTI.DBF"})},
        {"folder part", pythonZip("c.qvk", {"DATI/AGENTI.DBF"})},
        {"backslash", pythonZip("d.qvk", {"..\\AGENTI.DBF"})},
        {"unknown name", pythonZip("e.qvk", {"AGENTI.DBF", "LEGGIMI.TXT"})},
        {"table not saved", pythonZip("f.qvk", {"LOCALITA.DBF"})},
        {"twice", pythonZip("g.qvk", {"AGENTI.DBF", "agenti.dbf"})},
        {"truncated", truncated},
        {"damaged", corrupt},
        {"not an archive", notZip},
    };
    FDB->Database.close();
    // One snapshot serves all the cases, so a change made by any of them would also fail those
    // after it.
    const QString before = snapshot();
    FDB->Database.open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restore(c.archive, plat::DialogKind::Error, "Nessun file");
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(restarts, 0);
        expectSameAs(before);
        EXPECT_TRUE(FDB->TCategorie.active());
    }

    // An archive without entries.
    const QString empty = pythonZip("empty.qvk", {});
    // An archive with no entries gets a plain message and not the error used for the cases above.
    restore(empty, plat::DialogKind::Message, "Errore - non ci sono files nell'archivio.");
    expectSameAs(before);
    EXPECT_TRUE(FDB->Database.connected());
    EXPECT_TRUE(FDB->TFornitori.active());
}

TEST_F(ArchivesMenuTest, EntriesThatAreNotTablesOfTheirNameChangeNothing)
{
    for (const char *name : {"ROSSI", "BIANCHI", "VERDI"})
        addAgent(name);
    // The files are read and put into archives below by Python, so the database is closed until
    // all the archives are built.
    FDB->Database.close();
    // Every file of DATI, the settings and the folders beside DATI, as bytes.
    auto files = [this] {
        std::map<QString, QByteArray> all;
        for (const QString &f : QDir(dir.dati()).entryList(QDir::Files | QDir::Hidden))
            all["DATI/" + f] = readAll(dir.dati() + "/" + f);
        all["Dati.ini"] = readAll(dir.file("Dati.ini"));
        // Folders go in by name with an empty value: a work folder left beside DATI adds a key and
        // makes the maps differ. Loose files there are not listed, so the archives this test
        // writes do not count.
        for (const QString &f : QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            all["folder " + f] = {};
        return all;
    };
    const auto before = files();
    // A table cut inside its rows, and another table's file under a table's name.
    const QByteArray agenti = readAll(dir.dati() + "/AGENTI.DBF");
    const QString cut = dir.path() + "AGENTI-cut.DBF";
    writeAll(cut, agenti.left(agenti.size() - 40));
    const QString dati = dir.dati() + "/";
    // Settings that are no text, and a memo file whose header claims 4,294,967,295 blocks.
    const QString binario = dir.path() + "binario.ini";
    // The length is given because the bytes contain zeros, which would otherwise end the string
    // early.
    writeAll(binario, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xd8\xff\xe0\0\x10JFIF", 26));
    QByteArray memo = readAll(dati + "CLIENTI.DBT");
    // The first four bytes of a memo file are a count of blocks; four bytes of 0xff read as
    // 4294967295.
    memo.replace(0, 4, QByteArray(4, '\xff'));
    const QString memoFalso = dir.path() + "CLIENTI-falso.DBT";
    writeAll(memoFalso, memo);

    // Entries: "name=source file", "name@text" (the text as its bytes), "name->target" (a
    // symbolic link, as `zip -y` stores one).
    auto archive = [this](const QString &name, const QStringList &entries) {
        const QString path = dir.path() + name;
        // The order of the checks matters: a text entry such as "DATI.INI@AUTOSAVE=1" also
        // contains "=", so "@" is looked for before "=". For a link, create_system 3 means Unix
        // and the upper 16 bits of external_attr hold the file mode; 0o120777 marks a symbolic
        // link, whose target is stored as its data.
        const auto r = peers::python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for e in sys.argv[2:]:
        if '->' in e:
            n, target = e.split('->')
            info = zipfile.ZipInfo(n)
            info.create_system = 3
            info.external_attr = 0o120777 << 16
            z.writestr(info, target.encode())
        elif '@' in e:
            n, text = e.split('@')
            z.writestr(n, text.encode())
        else:
            n, source = e.split('=')
            z.write(source, n)
)",
                                     QStringList{path} + entries);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return path;
    };
    struct Case {
        const char *what;
        QString archive;
        const char *expected;
    };
    // Each case names a piece of the message it expects, so an archive refused for some other
    // reason fails. Several start with a sound AGENTI.DBF, which must not be restored on its own
    // when the second entry is bad.
    const Case cases[] = {
        {"text named as a table", archive("t1.qvk", {"AGENTI.DBF=" + dati + "AGENTI.DBF", "CLIENTI.DBF@CLIENTI ROSSI\r\n"}),
         "CLIENTI.DBF"},
        {"symbolic link", archive("t2.qvk", {"AGENTI.DBF=" + dati + "AGENTI.DBF", "CLIENTI.DBF->../../etc/passwd"}),
         "collegamento simbolico"},
        {"table cut short", archive("t3.qvk", {"AGENTI.DBF=" + cut}), "AGENTI.DBF"},
        {"another table's file", archive("t4.qvk", {"CLIENTI.DBF=" + dati + "VENDITE.DBF"}), "CLIENTI.DBF"},
        {"memo file missing", archive("t5.qvk", {"CLIENTI.DBF=" + dati + "CLIENTI.DBF"}), "memo"},
        {"memo file alone", archive("t6.qvk", {"CLIENTI.DBT=" + dati + "CLIENTI.DBT"}), "CLIENTI.DBT"},
        {"memo file of another table",
         archive("t7.qvk", {"CLIENTI.DBF=" + dati + "CLIENTI.DBF", "CLIENTI.DBT@short"}), "memo"},
        {"path outside the folder", archive("t8.qvk", {"AGENTI.DBF=" + dati + "AGENTI.DBF", "../x@evil"}), "../x"},
        {"settings empty", archive("t9.qvk", {"AGENTI.DBF=" + dati + "AGENTI.DBF", "DATI.INI@"}),
         "\"DATI.INI\" dell'archivio non è un file di impostazioni valido: è vuoto"},
        {"settings not text", archive("t10.qvk", {"AGENTI.DBF=" + dati + "AGENTI.DBF", "DATI.INI=" + binario}),
         "\"DATI.INI\" dell'archivio non è un file di impostazioni valido: non è un file di testo"},
        {"settings without a section", archive("t11.qvk", {"DATI.INI@AUTOSAVE=1\r\n"}), "alcuna sezione"},
        {"memo header past its file",
         archive("t12.qvk", {"CLIENTI.DBF=" + dati + "CLIENTI.DBF", "CLIENTI.DBT=" + memoFalso}),
         "4294967295 blocchi"},
    };
    FDB->Database.open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restore(c.archive, plat::DialogKind::Error, "Nessun file");
        ASSERT_FALSE(dialogs.shown().empty());
        // The expected texts hold accented letters, so they are read as UTF-8.
        EXPECT_TRUE(dialogs.shown().back().text.contains(QString::fromUtf8(c.expected)))
            << dialogs.shown().back().text.toStdString();
        EXPECT_EQ(restarts, 0);
        EXPECT_TRUE(FDB->TCategorie.active());
        // Closed before the bytes are compared with those taken from a closed database, then
        // opened again for the next case.
        FDB->Database.close();
        EXPECT_TRUE(files() == before);
        // The target of the "../x" entry is a loose file beside DATI, which files() does not list,
        // so it is looked for here.
        EXPECT_FALSE(QFile::exists(dir.path() + "x"));
        FDB->Database.open();
    }
    // The same tables whole are restored.
    restore(archive("good.qvk", {"AGENTI.DBF=" + dati + "AGENTI.DBF", "CLIENTI.DBF=" + dati + "CLIENTI.DBF",
                                 "CLIENTI.DBT=" + dati + "CLIENTI.DBT", "DATI.INI@[GENERALI]\r\nAUTOSAVE=0\r\n"}),
            plat::DialogKind::Information, "Estratti 4 Files!");
    // One restart for the whole test: the refusals asked for none, and the sound tables with their
    // memo file and settings went through.
    EXPECT_EQ(restarts, 1);
}

// An entry holds no more than its own header says: a table whose header counts no row followed by
// 400 MiB of zeros (a 400 KB archive), a memo file, an index file and a settings file swollen the
// same way are each refused as soon as they are read past that, nothing changed, the gauge hardly
// moved. A good archive is restored with the gauge moving up to its end.
TEST_F(ArchivesMenuTest, AnEntryHoldingMoreThanItsHeaderSaysIsRefusedAndTheGaugeFollowsTheRestore)
{
    auto *gauge = form->findChild<QProgressBar *>("PG");
    ASSERT_NE(gauge, nullptr);
    std::vector<int> seen;
    QObject::connect(gauge, &QProgressBar::valueChanged, [&seen](int v) { seen.push_back(v); });

    // Archives written by Python's zipfile: the entry `head` followed by `zeros` MiB of zeros,
    // streamed, deflated; `whole`, when given, one more entry: a file of DATI as it is.
    auto swollen = [this](const QString &name, const QString &entry, const QByteArray &head, int zeros,
                          const QString &whole = {}) {
        const QString path = dir.path() + name;
        // The head travels as hex because a command-line argument cannot carry zero bytes. The
        // zeros are written one MiB at a time, so the swollen entry is not held in memory whole.
        const auto r = peers::python(R"(
import sys, zipfile
path, entry, head, zeros = sys.argv[1], sys.argv[2], bytes.fromhex(sys.argv[3]), int(sys.argv[4])
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    with z.open(entry, 'w', force_zip64=True) as f:
        f.write(head)
        block = bytes(1 << 20)
        for i in range(zeros):
            f.write(block)
    if len(sys.argv) > 5:
        z.write(sys.argv[5] + '/' + sys.argv[6], sys.argv[6])
)",
                                     QStringList{path, entry, QString::fromLatin1(head.toHex()), QString::number(zeros)} +
                                         (whole.isEmpty() ? QStringList() : QStringList{dir.dati(), whole}));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return path;
    };
    QByteArray clienti = readAll(dir.dati() + "/CLIENTI.DBF");
    // Bytes 8 and 9 of a table file give the header's length, low byte first: 0xE1 and 0x01 would
    // be 225 + 256 = 481.
    const int headerLength = uchar(clienti[8]) | uchar(clienti[9]) << 8;
    clienti = clienti.left(headerLength);
    // Bytes 4 to 7 count the rows. With zero rows and the data cut at the header, what follows in
    // the entry is more than the header accounts for.
    clienti.replace(4, 4, QByteArray(4, '\0')); // no row
    QByteArray memo(512, '\0');
    memo[0] = 1; // the next free block: only the header block is in use
    memo[20] = 0;
    memo[21] = 2; // blocks of 512 bytes
    // The header claims four pages and the array is 2048 bytes, so the head alone is as long as it
    // says and the zeros after it are the excess.
    QByteArray index(2048, '\0');
    index[20] = 2;  // blocks of two pages
    index[32] = 4;  // four pages in the file
    // The table case brings its real CLIENTI.DBT along: without it the archive would be refused
    // for the missing memo file and not for its size.
    const struct {
        const char *what;
        QString archive;
        const char *entry;
    } cases[] = {
        {"table", swollen("t.qvk", "CLIENTI.DBF", clienti, 400, "CLIENTI.DBT"), "CLIENTI.DBF"},
        {"memo file", swollen("m.qvk", "ARTICOLI.DBT", memo, 20), "ARTICOLI.DBT"},
        {"index file", swollen("i.qvk", "AGENTI.MDX", index, 20), "AGENTI.MDX"},
        {"settings", swollen("s.qvk", "DATI.INI", "[GENERALI]\r\nAUTOSAVE=1\r\n", 20), "DATI.INI"},
    };
    // The 400 MiB of zeros must pack into less than 1 MiB, so the archive's own size gives no hint
    // of what it unpacks to.
    ASSERT_LT(QFileInfo(cases[0].archive).size(), 1 << 20);
    FDB->Database.close();
    const QString before = snapshot();
    FDB->Database.open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        gauge->reset(); // every value the restore sets is seen, 0 included
        restore(c.archive, plat::DialogKind::Error, "Nessun file");
        ASSERT_FALSE(dialogs.shown().empty());
        const QString said = dialogs.shown().back().text;
        // The message has to name the entry and speak of its header, so that a refusal for another
        // reason does not pass.
        EXPECT_TRUE(said.contains(QLatin1String(c.entry)) && said.contains("intestazione")) << said.toStdString();
        EXPECT_EQ(restarts, 0);
        expectSameAs(before);
        ASSERT_FALSE(seen.empty());
        // The highest value seen is taken, not the last, since the gauge may have gone back before
        // the error was shown.
        EXPECT_LT(*std::max_element(seen.begin(), seen.end()), 5) << "read on past what the header said";
        EXPECT_FALSE(gauge->isVisible());
    }

    // Every file of a set with memos is within what its header says, and the set restores.
    {
        db::Table t(&FDB->Database, "CLIENTI");
        t.open();
        // Notes of 700, 1400 and 2100 characters give the memo file contents to measure, not just
        // a header.
        for (int i = 1; i <= 3; ++i) {
            t.append();
            t["CODICE"].setInteger(i);
            t["NOTE"].setString(QString(700 * i, QLatin1Char('n')));
            t.post();
        }
    }
    const QString good = backup();
    FDB->Database.close();
    for (const QString &f : QDir(dir.dati()).entryList(QDir::Files)) {
        const QByteArray bytes = readAll(dir.dati() + "/" + f);
        // The limit is worked out from the name and the first kHead bytes of the file. If a real
        // file were larger than its limit, the program would refuse its own backups.
        EXPECT_LE(bytes.size(), Ripristino::limiteVoce(f, bytes.left(plat::Zip::kHead))) << f.toStdString();
    }
    FDB->Database.open();
    seen.clear();
    gauge->reset();
    restore(good, plat::DialogKind::Information, "Recupero Dati Effettuato con Successo!");
    EXPECT_EQ(restarts, 1);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
}

TEST_F(ArchivesMenuTest, CaricaAskedNoOrCancelledDoesNothing)
{
    const QString archive = backup();
    // Added after the backup, so a restore that ran in spite of the answer would take BIANCHI away
    // and change the bytes.
    addAgent("BIANCHI");
    const QByteArray agenti = readAll(dir.dati() + "/AGENTI.DBF");
    dialogs.expectOpenFile(archive).expectSystemYesNo("Ripristino Dati", false);
    form->SpeedButton3Click();
    // Cancelling the choice of file ends it there: no question is queued, and none may follow.
    dialogs.expectCancel(plat::DialogKind::OpenFile);
    form->SpeedButton3Click();
    EXPECT_EQ(readAll(dir.dati() + "/AGENTI.DBF"), agenti);
    EXPECT_EQ(restarts, 0);
}

TEST_F(ArchivesMenuTest, MaintenanceWaitsForUnsavedDocuments)
{
    bool unsaved = true;
    // The registered function reads the variable when it is asked, so setting it to false later is
    // enough to make the editor count as saved.
    const int id = EditorRegistry::add([&] { return unsaved; });
    const std::function<void()> actions[] = {[this] { form->salvaClick(); },
                                             [this] { form->SpeedButton3Click(); },
                                             [this] { form->SpeedButton12Click(); }};
    for (const auto &action : actions) {
        // The warning is the only dialog queued for each action, so the refusal has to come before
        // any file choice or question.
        dialogs.expectWarning("modifiche non salvate");
        action();
    }
    EXPECT_FALSE(QDir(dir.path() + "archivio").exists());
    EXPECT_TRUE(FDB->TCategorie.active());
    unsaved = false;
    dialogs.expectConfirm("Verifica e Compatta", false);
    form->SpeedButton12Click();
    // Enter takes the question's default button, which must be the one that does nothing: no
    // folder appears afterwards. The mouse click also shows that the button is connected to the
    // action.
    dialogs.expectEnter(plat::DialogKind::Confirm, "Verifica e Compatta");
    QTest::mouseClick(form->RxSpeedButton7, Qt::LeftButton); // "Verifica"
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(QDir(dir.path() + "archivio").exists());
    // The registration refers to a local variable of this test, so it must be taken out before the
    // test ends.
    EditorRegistry::remove(id);
}

TEST_F(ArchivesMenuTest, InizioAnnoZeroesTheYearlyNumbers)
{
    // First the answer No, then Enter, then Yes; RIBA is read after each, so the first two are
    // seen to leave the 12 in place.
    dialogs.expectConfirm("Procedere con l'operazione di inizio anno?", false);
    form->RxSpeedButton1Click();
    plat::IniFile ini(dir.file("Dati.ini"));
    EXPECT_EQ(ini.readString("FATTURA", "RIBA", ""), "12");
    // Enter on the question, from the menu's button, is the way back as well.
    dialogs.expectEnter(plat::DialogKind::Confirm, "Procedere con l'operazione di inizio anno?");
    QTest::mouseClick(form->RxSpeedButton1, Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(plat::IniFile(dir.file("Dati.ini")).readString("FATTURA", "RIBA", ""), "12");

    dialogs.expectConfirm("inizio anno", true);
    form->RxSpeedButton1Click();
    EXPECT_EQ(dialogs.pending(), 0);
    const char *const keys[][2] = {{"FATTURA", "RIBA"},   {"NOTACCREDITO", "NUMERO"}, {"BANCO", "DAILY"},
                                   {"BANCO", "GLOBAL"},   {"RESOMERCE", "NUMERO"},    {"ACQUISTI", "NUMERO"},
                                   {"BOLLEACQ", "NUMERO"}};
    // The default "missing" tells a number written as 0 from one that was not written at all.
    // SetUp gives only RIBA a value, so the other keys must be created.
    for (const auto &k : keys)
        EXPECT_EQ(ini.readString(k[0], k[1], "missing"), "0") << k[0] << " " << k[1];
    // A setting that is not a yearly number keeps its value.
    EXPECT_EQ(ini.readString("GENERALI", "AUTOSAVE", ""), "1");
}

TEST_F(ArchivesMenuTest, AgentiOpensInTheWorkPanel)
{
    QWidget panel;
    panel.resize(900, 600);
    // The archive is expected to open in the menu's parent widget, so the form is moved into the
    // panel for this test.
    form->setParent(&panel);
    FAgenti = new TFAgenti(&panel);
    FAgenti->hide();
    // The hourglass while the archive shows (its tables are read then), gone once it is shown.
    struct Spia : QObject {
        bool clessidra = false;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // ShowToParent arrives when a child is shown even if its parent is hidden, as this
            // panel is. The cursor is looked at in that moment because it is back to normal by the
            // time b14Click returns.
            if (e->type() == QEvent::ShowToParent)
                clessidra = QGuiApplication::overrideCursor() &&
                            QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // The event is passed on, so that watching does not alter how the archive is shown.
            return false;
        }
    } spia;
    FAgenti->installEventFilter(&spia);
    form->b14Click();
    FAgenti->removeEventFilter(&spia);
    EXPECT_TRUE(spia.clessidra);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The panel itself is not on screen, so isVisible would be false; isVisibleTo asks whether the
    // archive would show with its panel.
    EXPECT_TRUE(FAgenti->isVisibleTo(&panel));
    EXPECT_EQ(FAgenti->size(), QSize(900, 600));
    delete FAgenti;
    FAgenti = nullptr;
    // Taken out of the panel before the panel is destroyed with its children, because TearDown
    // deletes the form.
    form->setParent(nullptr);
}

} // namespace

namespace {

TEST_F(ArchivesMenuTest, ArchivioButtonShowsTheMenuAfterThePassword)
{
    makeConfig();
    FMain = new TFMain;
    FMain->resize(1024, 768);
    FMain->show();
    // This menu is the program's own, a child of the work panel, and not the form the fixture
    // made.
    FArchivio = new TFArchivio(FMain->pm);
    FArchivio->hide();
    // The setting holds the password as Passwords::protect returns it, while the dialog is
    // answered with the plain text.
    FConfig->Passar = Passwords::protect("Archivio2026");
    dialogs.expectPassword("Controllo accesso", "sbagliata");
    FMain->paClick();
    EXPECT_FALSE(FArchivio->isVisible());

    dialogs.expectPassword("Controllo accesso", "Archivio2026");
    FMain->paClick();
    EXPECT_TRUE(FArchivio->isVisible());
    EXPECT_EQ(FArchivio->parentWidget(), FMain->pm);
    // The menu takes the whole work panel, and its buttons are laid out again for that width by
    // the same rule as above: a quarter, a tenth of that quarter, and 8.
    EXPECT_EQ(FArchivio->size(), FMain->pm->size());
    const int W = FMain->pm->width();
    EXPECT_EQ(FArchivio->b11->width(), W / 4 + (W / 4) / 10 + 8);

    // Leaving hides the menu but keeps the object, so the pointer can still be used on the next
    // line.
    FArchivio->BUscitaClick();
    EXPECT_FALSE(FArchivio->isVisible());
    delete FMain;
    // Deleting the main window deletes the menu as its child, and the global pointer must be null
    // afterwards so that nothing reaches the deleted form through it.
    EXPECT_EQ(FArchivio, nullptr);
}

} // namespace
