#include "app/Main.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "foundation/accounts/Clienti.h"
#include "foundation/maintenance/Salvataggio.h"
#include "foundation/startup/Passwords.h"
#include "foundation/startup/Services.h"
#include "foundation/startup/quit.h"
#include "app/Vendita.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QFile>
#include <QTimer>
#include <QToolButton>

class MainTest : public StartupFixture {
protected:
    void TearDown() override
    {
        delete FMain;
        FMain = nullptr;
        delete FQuit;
        FQuit = nullptr;
        Services::BackupArchivi = nullptr;
        Services::ImportOrdini = nullptr;
        Services::ImportCarichi = nullptr;
        StartupFixture::TearDown();
    }
    void makeMain()
    {
        makeConfig();
        FMain = new TFMain;
    }
};

TEST_F(MainTest, LayoutFollowsTheWindowSize)
{
    makeMain();
    FMain->show();
    FMain->resize(640, 480);
    EXPECT_EQ(FMain->width(), 800);
    EXPECT_EQ(FMain->height(), 600);
    EXPECT_EQ(FMain->pa->width(), 200 + 40);
    FMain->resize(1024, 768);
    for (QToolButton *b : {FMain->pa, FMain->pv, FMain->ps, FMain->pp}) {
        EXPECT_EQ(b->width(), 307);
        EXPECT_EQ(b->height(), 768 / 7);
    }
    EXPECT_EQ(FMain->pa->x(), 512 - 307 - 20);
    EXPECT_EQ(FMain->ps->x(), 512 + 30);
    EXPECT_EQ(FMain->pv->y() - FMain->pa->y(), 768 / 7 + 30);
    EXPECT_EQ(FMain->pa->y(), FMain->ps->y());
}

TEST_F(MainTest, PollIntervals)
{
    struct Case {
        int freq;
        int interval;
    };
    for (const Case c : {Case{0, 5000}, Case{1, 10000}, Case{3, 30000}, Case{6, 60000}}) {
        writeIni(QStringLiteral("[PALMARE]\r\nENABLED=1\r\nFREQ=%1\r\nPATH=%2\r\n").arg(c.freq).arg(dir.path()).toUtf8());
        delete FMain;
        FMain = new TFMain;
        EXPECT_TRUE(FMain->Timer->isActive());
        EXPECT_EQ(FMain->Timer->interval(), c.interval);
    }
    writeIni("[PALMARE]\r\nENABLED=0\r\nFREQ=0\r\n");
    delete FMain;
    FMain = new TFMain;
    EXPECT_FALSE(FMain->Timer->isActive());
    EXPECT_FALSE(FMain->fileListsCreated());
}

TEST_F(MainTest, PollImportsSettledFilesAndReports)
{
    const QString folder = dir.path() + "palmare/";
    QDir().mkpath(folder);
    writeIni(QStringLiteral("[PALMARE]\r\nENABLED=1\r\nFREQ=0\r\nPATH=%1\r\n").arg(folder).toUtf8());
    makeMain();
    for (const char *name : {"OR001.txt", "or002.TXT", "CR001.txt", "ANAGS.TXT"}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("intestazione\r\n");
    }
    QStringList imported;
    Services::ImportOrdini = [&](const QString &f) {
        imported << QFileInfo(f).fileName();
        ++NumArrivati;
        return true;
    };
    Services::ImportCarichi = [&](const QString &f) {
        imported << QFileInfo(f).fileName();
        ++NumArrivati;
        ++NumAggiunti;
        return true;
    };
    FMain->TimerTimer(); // first sight of the files: nothing is taken yet
    EXPECT_TRUE(imported.isEmpty());
    EXPECT_TRUE(FMain->Timer->isActive());

    dialogs.expectInformation("Sono arrivati 2 Ordini!")
        .expectInformation("E' Arrivato un nuovo Carico!\rE' stato aggiunto un nuovo Articolo!");
    FMain->TimerTimer();
    EXPECT_EQ(imported, (QStringList{"OR001.txt", "or002.TXT", "CR001.txt"}));
    EXPECT_FALSE(QFile::exists(folder + "OR001.txt"));
    EXPECT_FALSE(QFile::exists(folder + "CR001.txt"));
    EXPECT_TRUE(QFile::exists(folder + "ANAGS.TXT"));
    EXPECT_TRUE(FMain->Timer->isActive());
}

TEST_F(MainTest, PollLeavesUnreadFilesAndStopsOnError)
{
    const QString folder = dir.path() + "palmare/";
    QDir().mkpath(folder);
    writeIni(QStringLiteral("[PALMARE]\r\nENABLED=1\r\nFREQ=0\r\nPATH=%1\r\n").arg(folder).toUtf8());
    makeMain();
    QFile f(folder + "OR9.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x\r\n");
    f.close();
    Services::ImportOrdini = [](const QString &) { return false; };
    FMain->TimerTimer();
    FMain->TimerTimer();
    EXPECT_TRUE(QFile::exists(folder + "OR9.txt"));
    EXPECT_TRUE(FMain->Timer->isActive());

    Services::ImportOrdini = [](const QString &) -> bool { throw db::DbError("ORDINICL.DBF: errore di prova"); };
    dialogs.expectError("errore di prova");
    FMain->TimerTimer();
    EXPECT_FALSE(FMain->Timer->isActive());
    EXPECT_TRUE(QFile::exists(folder + "OR9.txt"));
}

TEST_F(MainTest, FileStillGrowingWaitsForTheNextPass)
{
    const QString folder = dir.path() + "palmare/";
    QDir().mkpath(folder);
    writeIni(QStringLiteral("[PALMARE]\r\nENABLED=1\r\nFREQ=0\r\nPATH=%1\r\n").arg(folder).toUtf8());
    makeMain();
    QFile f(folder + "OR1.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a\r\n");
    f.flush();
    int calls = 0;
    Services::ImportOrdini = [&](const QString &) {
        ++calls;
        return false;
    };
    FMain->TimerTimer();
    f.write("bb\r\n");
    f.flush();
    FMain->TimerTimer();
    EXPECT_EQ(calls, 0);
    f.close();
    FMain->TimerTimer();
    EXPECT_EQ(calls, 1);
}

TEST_F(MainTest, ArchivePassword)
{
    makeMain();
    EXPECT_TRUE(FMain->ArchivePasswordOk()); // no password: no dialog
    FConfig->Passar = Passwords::protect("Archivio2026");
    dialogs.expectPassword("Controllo accesso", "Archivio2026");
    EXPECT_TRUE(FMain->ArchivePasswordOk());
    dialogs.expectPassword("Controllo accesso", "Archivio2027");
    EXPECT_FALSE(FMain->ArchivePasswordOk());
    dialogs.expectPassword("Controllo accesso", "Archivio2026 e altro");
    EXPECT_FALSE(FMain->ArchivePasswordOk());
    dialogs.expectCancel(plat::DialogKind::Password, "Controllo accesso");
    EXPECT_FALSE(FMain->ArchivePasswordOk());
    // A damaged cell: the right password cannot match it; the owner is told, the reset opens.
    QFile f(Passwords::installationFile(PathProgramma));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[ACCESSO]\r\nRESET=" + Passwords::protect("ripristino").toLatin1() + "\r\n");
    f.close();
    FConfig->Passar = QStringLiteral("Archivio2026");
    dialogs.expectWarning("CONFIG.DBF (colonna PASSAR) è danneggiata")
        .expectPassword("Controllo accesso", "Archivio2026")
        .expectError("Password di ripristino errata!");
    EXPECT_FALSE(FMain->ArchivePasswordOk());
    dialogs.expectWarning("CONFIGURAZIONE → \"Archivi\"").expectPassword("Controllo accesso", "ripristino");
    EXPECT_TRUE(FMain->ArchivePasswordOk());
}

TEST_F(MainTest, CompanyLineInStatusBar)
{
    setConfig({{"RAGIONE", "Ferramenta"}, {"RAGION2", "Rossi"}, {"PIVA", "0123"}});
    makeMain();
    FMain->show();
    EXPECT_EQ(FMain->sbPanels[3]->text(), "Ferramenta Rossi - P.IVA 0123");
    EXPECT_EQ(FMain->sbPanels[1]->text(), "VORTANO ZEST");
    EXPECT_EQ(FMain->sbPanels[2]->text(), "VER. 03.60.15");
}

TEST_F(MainTest, ExitChoices)
{
    makeMain();
    FQuit = new TFQuit;
    QStringList backups;
    Services::BackupArchivi = [&](const QString &path) { backups << path; };
    auto closeWith = [&](void (TFQuit::*choice)()) {
        QTimer::singleShot(0, FQuit, choice);
        FMain->show();
        return FMain->close();
    };
    EXPECT_FALSE(closeWith(&TFQuit::RxSpeedButton1Click)); // back to the program
    EXPECT_TRUE(backups.isEmpty());
    EXPECT_TRUE(closeWith(&TFQuit::RxSpeedButton2Click)); // close with a backup
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].startsWith(PathProgramma + "archivio/AR"));
    EXPECT_TRUE(backups[0].endsWith(".QVK"));
    FConfig->CAutoSave->setChecked(true);
    EXPECT_FALSE(closeWith(&TFQuit::RxSpeedButton1Click)); // autosave: the backup is made anyway
    EXPECT_EQ(backups.size(), 2);
    EXPECT_TRUE(closeWith(&TFQuit::btninfoClick));
    EXPECT_EQ(backups.size(), 3);
}

// A list screen open (its grid reads rows through a cursor of its own) through the exit with a
// backup, and the backup on exit with "Rientra nel programma": the archive is written whole, and
// after "Rientra" the list reads its rows again.
TEST_F(MainTest, BackupOnExitWithAListScreenOpen)
{
    makeMain();
    FQuit = new TFQuit;
    {
        db::Table t(&FDB->Database, QStringLiteral("CLIENTI"));
        t.open();
        for (const char *nome : {"ROSSI MARIO", "BIANCHI LUCA", "VERDI ANNA"}) {
            t.append();
            t["CODICE"].setInteger(t.recordCount() + 1);
            t["NOME"].setString(QLatin1String(nome));
            t.post();
        }
    }
    FClienti = new TFClienti(FMain->pm);
    Services::BackupArchivi = [](const QString &path) { BackupArchivi(path, false); };
    const QString archivio =
        PathProgramma + "archivio/AR" + plat::Clock::today().toString(QStringLiteral("ddMMyy")) + ".QVK";
    auto esci = [&](const char *scelta) {
        FMain->show();
        FClienti->show(); // as the archives menu shows it
        FClienti->g1->grab();
        QTimer::singleShot(0, FQuit,
                           [scelta] { FQuit->findChild<QToolButton *>(QLatin1String(scelta))->click(); });
        return FMain->close();
    };
    EXPECT_TRUE(esci("RxSpeedButton2"));
    ASSERT_TRUE(QFile::exists(archivio));
    EXPECT_EQ(peers::run("unzip", {"-tq", archivio}).exitCode, 0);
    QFile::remove(archivio);

    FConfig->CAutoSave->setChecked(true);
    EXPECT_FALSE(esci("RxSpeedButton1"));
    ASSERT_TRUE(QFile::exists(archivio));
    EXPECT_EQ(peers::run("unzip", {"-tq", archivio}).exitCode, 0);
    EXPECT_TRUE(FClienti->isVisible());
    EXPECT_TRUE(FClienti->TTable.active());
    EXPECT_EQ(FClienti->g1->model()->rowCount(), 3);
}

// The main window shown again with the customer list open in its work panel, while a child of the
// window waits to be deleted, as the window's own geometry animations do once they end. The list
// sets itself up inside that showing without letting anything else run, so the deletion never
// happens while Qt still goes through the children it shows (it did, and Qt showed a freed child);
// the list reads its rows.
TEST_F(MainTest, ShowingTheWindowWithAListOpenRunsNothingElseInsideTheShowing)
{
    makeMain();
    {
        db::Table t(&FDB->Database, QStringLiteral("CLIENTI"));
        t.open();
        t.append();
        t["CODICE"].setInteger(1);
        t["NOME"].setString(QStringLiteral("ROSSI MARIO"));
        t.post();
    }
    FClienti = new TFClienti(FMain->pm);
    FClienti->show(); // open in the work panel while the window is hidden
    QPointer<QWidget> inAttesa = new QWidget(FMain->centralWidget());
    inAttesa->deleteLater();
    FMain->show();
    EXPECT_TRUE(FClienti->isVisible());
    EXPECT_TRUE(FClienti->TTable.active());
    EXPECT_EQ(FClienti->g1->model()->rowCount(), 1);
    EXPECT_FALSE(inAttesa.isNull()); // nothing ran inside the showing
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(inAttesa.isNull());
}

// Asked to be 640 x 480, the window makes itself 800 x 600; what it shows follows the size it
// ends with: nothing of the tool bar or the work panel is cut off, the header picture fills the
// width, and the same holds when it grows.
TEST_F(MainTest, LayoutFollowsTheSizeTheWindowEndsWith)
{
    makeMain();
    FMain->show();
    for (const QSize asked : {QSize(640, 480), QSize(1280, 900)}) {
        SCOPED_TRACE(asked.width());
        FMain->resize(asked);
        QCoreApplication::processEvents();
        const QSize now = FMain->size();
        EXPECT_GE(now.width(), 800);
        const QRect bar = FMain->p1->rect();
        for (QWidget *w :
             {static_cast<QWidget *>(FMain->btninfo), static_cast<QWidget *>(FMain->RxSpeedButton4)}) {
            EXPECT_TRUE(bar.contains(w->geometry())) << w->objectName().toStdString();
            EXPECT_GT(w->x(), bar.width() / 2) << w->objectName().toStdString();
        }
        const QRect panel = FMain->pm->rect();
        EXPECT_TRUE(panel.contains(FMain->pconf->geometry()));
        EXPECT_EQ(FMain->pconf->x(), now.width() - FMain->pconf->width() - 50);
        EXPECT_EQ(FMain->pconf->y(), FMain->pm->height() - 80);
        EXPECT_EQ(FMain->Image1->geometry(), panel);
        EXPECT_EQ(FMain->topimage->width(), FMain->Panel2->width());
        EXPECT_EQ(FMain->Panel2->width(), now.width());
    }
}

TEST_F(MainTest, EscapeInTheExitDialogKeepsTheProgramOpen)
{
    makeMain();
    FQuit = new TFQuit;
    QStringList backups;
    Services::BackupArchivi = [&](const QString &path) { backups << path; };
    QTimer::singleShot(0, FQuit, [] { QTest::keyClick(FQuit, Qt::Key_Escape); });
    FMain->show();
    EXPECT_FALSE(FMain->close());
    EXPECT_TRUE(FMain->isVisible());
    EXPECT_TRUE(backups.isEmpty());
}

// A menu open in the work panel follows the window when it is maximised or restored: it fills the
// panel and the sales menu's buttons stay centred on it.
TEST_F(MainTest, OpenMenuFollowsTheWindowSize)
{
    makeMain();
    FVendita = new TFVendita(FMain->pm);
    FVendita->hide();
    FMain->show();
    FMain->resize(800, 600);
    QCoreApplication::processEvents();
    FMain->pvClick();
    ASSERT_TRUE(FVendita->isVisible());
    EXPECT_EQ(FVendita->geometry(), FMain->pm->rect());
    for (const QSize grandezza : {QSize(1280, 1024), QSize(800, 600)}) {
        FMain->resize(grandezza);
        QCoreApplication::processEvents();
        EXPECT_EQ(FMain->width(), grandezza.width());
        EXPECT_EQ(FVendita->geometry(), FMain->pm->rect());
        const QPoint centro = FVendita->b11->geometry().topLeft() / 2 + FVendita->b12->geometry().topRight() / 2;
        EXPECT_NEAR(centro.x(), FMain->pm->width() / 2, 2);
        EXPECT_EQ(FVendita->b11->width(), grandezza.width() / 4 + (grandezza.width() / 4) / 5 + 5);
    }
    delete FVendita;
    FVendita = nullptr;
}
