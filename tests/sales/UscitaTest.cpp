// Leaving the program with a sales editor open, through the main window as the user does: every
// way out asks as the editor's own exit does, a document is stored only by its save, a backup on
// exit is written whatever is open, and nothing ends the program while a document loads or the
// cash register prints.
#include "BancoFixture.h"
#include "CassaPty.h"
#include "CassaRegisterSim.h"
#include "Children.h"
#include "app/Archivio.h"
#include "foundation/maintenance/Salvataggio.h"
#include "foundation/shared/Counters.h"
#include "foundation/startup/EditorRegistry.h"
#include "app/Main.h"
#include "foundation/startup/Services.h"
#include "foundation/startup/quit.h"
#include "platform/DBLookupCombo.h"
#include "sales/creditnote/Notaccr.h"
#include "sales/deferred/Semplice.h"
#include "app/Vendita.h"
#include "sales/register/CashRegister.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

class UscitaTest : public BancoFixture {
  protected:
    void SetUp() override
    {
        BancoFixture::SetUp();
        FMain = new TFMain;
        FQuit = new TFQuit(FMain);
        FVendita = new TFVendita(FMain->pm);
        FVendita->hide();
        Services::BackupArchivi = [](const QString &path) { BackupArchivi(path, false); };
        FMain->show();
    }
    void TearDown() override
    {
        page = nullptr; // the editors go with the main window
        banco = nullptr;
        Services::BackupArchivi = nullptr;
        delete FMain;
        FMain = nullptr;
        FQuit = nullptr;
        BancoFixture::TearDown();
    }

    template <class T = QToolButton> T *pulsante(QWidget *form, const char *nome)
    {
        T *b = form->findChild<T *>(QLatin1String(nome));
        EXPECT_NE(b, nullptr) << nome;
        return b;
    }
    // VENDITA, then one of the sales menu's buttons.
    void menu(const char *bottone)
    {
        pulsante(FMain, "pv")->click();
        pulsante(FVendita, bottone)->click();
    }
    // "Uscita" of the main window, answered in the exit dialog with the button `scelta`; true
    // when the program ended.
    bool esci(const char *scelta)
    {
        QTimer::singleShot(0, FQuit, [this, scelta] {
            if (FQuit->isVisible())
                pulsante(FQuit, scelta)->click();
        });
        pulsante(FMain, "RxSpeedButton4")->click();
        const bool finito = !FMain->isVisible();
        FMain->show();
        return finito;
    }
    void scegli(plat::DBLookupCombo *combo, const QString &nome)
    {
        const int i = combo->findText(nome);
        ASSERT_GE(i, 0) << nome.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    // Should the exit dialog come up where it must not, "Chiudi il programma" answers it, so the
    // test sees the program end rather than wait on the dialog.
    void chiudiSeChiede()
    {
        QObject::connect(&guardia, &QTimer::timeout, FQuit, [this] {
            if (FQuit->isVisible())
                pulsante(FQuit, "btninfo")->click();
        });
        guardia.start(10);
    }
    int prossimoNumReg() { return NextCounter(FDB->Database, QStringLiteral("VENDITE"), 0); }
    QString archivioDiOggi() { return dir.path() + QStringLiteral("archivio/AR100326.QVK"); }

    QTimer guardia;
};

// What each editor of a new document is given before the program is left.
struct Editore {
    const char *bottone;
    const char *tabella;
    std::function<void()> digita;
};

} // namespace

// A new document of every kind with something typed, left through "Uscita": the question of the
// editor's exit comes, "No" ends the program, and nothing is stored nor any number used.
TEST_F(UscitaTest, ANewDocumentLeftUnsavedLeavesNothing)
{
    const auto fattura = [this] {
        page = FVendPage;
        scegliCliente(QStringLiteral("ROSSI MARIO"));
        perBarcode(QStringLiteral("8001234567890"));
        page = nullptr;
    };
    const Editore editori[] = {
        {"b11", "VENDITE", fattura},
        {"b31", "BOLLE", fattura},
        {"b32", "PREVENTI", fattura},
        {"b42", "ORDINICL", fattura},
        {"b21", "VENDITE", [this] { scegli(FSemplice->DBCliente, QStringLiteral("ROSSI MARIO")); }},
        {"b41", "RICEVUTE",
         [this] {
             scegli(FRicepage->DBCliente, QStringLiteral("ROSSI MARIO"));
             banco = FRicepage;
             scansiona(QStringLiteral("8000000000010"));
             banco = nullptr;
         }},
        {"b22", "BANCO",
         [this] {
             banco = FBanco;
             scansiona(QStringLiteral("8000000000010"));
             banco = nullptr;
         }},
    };
    for (const Editore &e : editori) {
        SCOPED_TRACE(e.bottone);
        menu(e.bottone);
        e.digita();
        EXPECT_TRUE(EditorRegistry::anyUnsaved()); // backup and restore would refuse now
        dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                       plat::Answer::No);
        EXPECT_TRUE(esci("btninfo"));
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_FALSE(EditorRegistry::anyUnsaved());
        EXPECT_EQ(leggi(QLatin1String(e.tabella)).size(), 0);
        EXPECT_EQ(prossimoNumReg(), 1);
    }
}

// Answered "Sì", the document is saved by its own save, once, with its lines; a save that is
// refused keeps the program open on the editor.
TEST_F(UscitaTest, SavedOnlyByItsSaveAndARefusedSaveKeepsTheProgramOpen)
{
    menu("b11");
    page = FVendPage;
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890"));
    type(page->numfat, QString());
    dialogs
        .expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"), plat::Answer::Yes)
        .expectError(QStringLiteral("Devi inserire il Numero!"));
    EXPECT_FALSE(esci("btninfo"));
    EXPECT_TRUE(page->TElementi.active());
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 0);

    type(page->numfat, QStringLiteral("1"));
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::Yes);
    EXPECT_TRUE(esci("btninfo"));
    EXPECT_EQ(dialogs.pending(), 0);
    const QJsonArray teste = leggi(QStringLiteral("VENDITE"));
    ASSERT_EQ(teste.size(), 1);
    EXPECT_EQ(teste[0].toObject()["NUMREG"].toInt(), 1);
    EXPECT_EQ(righeDi(QStringLiteral("ARCART_V"), 1).size(), 1);
    EXPECT_EQ(prossimoNumReg(), 2);
}

// A permanent till holding a sale, left through "Uscita" and answered "Sì": the sale is stored
// once and the program ends, though the till had opened the next (empty) sale at once.
TEST_F(UscitaTest, APermanentTillSavesItsSaleAndLetsTheProgramEnd)
{
    writeIni("[GENERALI]\r\nVENDBANCO=1\r\n");
    menu("b22");
    banco = FBanco;
    scansiona(QStringLiteral("8000000000010"));
    banco = nullptr;
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::Yes);
    EXPECT_TRUE(esci("btninfo"));
    EXPECT_EQ(dialogs.pending(), 0);
    const QJsonArray teste = leggi(QStringLiteral("BANCO"));
    ASSERT_EQ(teste.size(), 1);
    EXPECT_DOUBLE_EQ(teste[0].toObject()["TOTALE"].toDouble(), 1.25); // 1.20 net + 4% VAT
    EXPECT_EQ(righeDi(QStringLiteral("ARCART_D"), 1).size(), 1);
    EXPECT_EQ(prossimoNumReg(), 2);
}

// A stored invoice changed and left without saving keeps its stored totals and instalments.
TEST_F(UscitaTest, AChangedInvoiceLeftUnsavedKeepsWhatWasStored)
{
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890"));
    page->BSalvaClick();
    const auto testataSalvata = [this] {
        return QJsonDocument(leggi(QStringLiteral("VENDITE"))[0].toObject()).toJson();
    };
    const QByteArray prima = testataSalvata();

    // Opened for a change in the work panel, as the invoice archive does.
    delete page;
    testata = std::make_unique<db::Table>(&FDB->Database, QStringLiteral("VENDITE"));
    testata->open();
    testata->setIndexName(QStringLiteral("NUMREG"));
    ASSERT_TRUE(testata->findKey(1));
    page = new TFVendPage(FMain->pm);
    page->Apri({testata.get(), false, 0});
    primaRigaVuota();
    perBarcode(QStringLiteral("8009999999990"));
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::No);
    EXPECT_TRUE(esci("btninfo"));
    EXPECT_EQ(testataSalvata(), prima);
    EXPECT_EQ(righeDi(QStringLiteral("ARCART_V"), 1).size(), 1);
}

// The exit with a backup while an editor holds lines: the question comes first and the archive is
// written whole. "Rientra nel programma" with the backup on exit, once the sale is saved: the
// archive is written and the program goes on.
TEST_F(UscitaTest, BackupOnExitWithAnEditorOpen)
{
    menu("b11");
    page = FVendPage;
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890"));
    page = nullptr;
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::No);
    EXPECT_TRUE(esci("RxSpeedButton2"));
    ASSERT_TRUE(QFile::exists(archivioDiOggi()));
    EXPECT_EQ(peers::run(QStringLiteral("unzip"), {QStringLiteral("-tq"), archivioDiOggi()}).exitCode, 0);
    QFile::remove(archivioDiOggi());

    FConfig->CAutoSave->setChecked(true);
    menu("b22");
    banco = FBanco;
    scansiona(QStringLiteral("8000000000010"));
    pulsante(banco, "BUscita")->click(); // "Salva"
    banco = nullptr;
    EXPECT_FALSE(esci("RxSpeedButton1"));
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_TRUE(QFile::exists(archivioDiOggi()));
    EXPECT_EQ(peers::run(QStringLiteral("unzip"), {QStringLiteral("-tq"), archivioDiOggi()}).exitCode, 0);
    EXPECT_EQ(leggi(QStringLiteral("BANCO")).size(), 1);
    // The program goes on with its tables open again.
    menu("b11");
    ASSERT_NE(FVendPage, nullptr);
    EXPECT_EQ(FVendPage->testata()->state(), db::Table::State::Insert);
}

// "Rientra nel programma" with the backup on exit while an editor holds changes: going back into
// the program leaves the editor as it was, without a question, and the backup (which would close
// every table under it) waits for the next exit, saying so.
TEST_F(UscitaTest, GoingBackWithTheBackupOnExitKeepsAnEditorHoldingChanges)
{
    FConfig->CAutoSave->setChecked(true);
    const struct {
        const char *bottone, *tabella;
        std::function<TFBanco *()> banco; // the till editors; the invoice otherwise
    } casi[] = {{"b11", "VENDITE", [] { return nullptr; }},
                {"b22", "BANCO", [] { return FBanco; }},
                {"b41", "RICEVUTE", [] { return FRicepage; }}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.bottone);
        menu(c.bottone);
        QWidget *editor = c.banco();
        if (!editor) {
            page = FVendPage;
            scegliCliente(QStringLiteral("ROSSI MARIO"));
            perBarcode(QStringLiteral("8001234567890"));
            editor = page;
            page = nullptr;
        } else {
            banco = c.banco();
            if (banco == FRicepage)
                scegli(FRicepage->DBCliente, QStringLiteral("ROSSI MARIO"));
            scansiona(QStringLiteral("8000000000010"));
            banco = nullptr;
        }
        ASSERT_TRUE(EditorRegistry::anyUnsaved());
        dialogs.expectWarning(QStringLiteral("Copia di sicurezza non eseguita"));
        EXPECT_FALSE(esci("RxSpeedButton1"));
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_FALSE(QFile::exists(archivioDiOggi()));
        // The editor as it was, its line still in the grid, nothing stored.
        ASSERT_TRUE(editor->isVisible());
        db::Table &righe = c.banco() ? c.banco()->TElementi : FVendPage->TElementi;
        ASSERT_TRUE(righe.active());
        righe.first();
        EXPECT_FALSE(righe.fieldByName("DESCRIZION").asString().isEmpty());
        EXPECT_TRUE(EditorRegistry::anyUnsaved());
        EXPECT_EQ(leggi(QLatin1String(c.tabella)).size(), 0);
        // Left for good: its own question, then the backup.
        dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                       plat::Answer::No);
        EXPECT_TRUE(esci("btninfo"));
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_TRUE(QFile::remove(archivioDiOggi()));
        EXPECT_EQ(leggi(QLatin1String(c.tabella)).size(), 0);
    }
}

// The credit note, shown modally, reports what it holds, so the archives menu's backup waits.
TEST_F(UscitaTest, TheCreditNoteReportsItsChanges)
{
    TFArchivio archivio;
    bool provato = false;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(FNotaAccredito, nullptr);
        EXPECT_FALSE(EditorRegistry::anyUnsaved());
        scegli(FNotaAccredito->DBCliente, QStringLiteral("ROSSI MARIO"));
        EXPECT_TRUE(EditorRegistry::anyUnsaved());
        dialogs.expectWarning(QStringLiteral("modifiche non salvate"));
        archivio.salvaClick();
        provato = true;
        pulsante(FNotaAccredito, "BAnnulla")->click();
    });
    menu("b12");
    EXPECT_TRUE(provato);
    EXPECT_FALSE(EditorRegistry::anyUnsaved());
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(QDir(dir.path() + QStringLiteral("archivio")).exists());
}

// While an editor lets events run as it loads, "Uscita" and closing the window wait, and the menu
// buttons under the editor take no click: it is neither closed nor replaced, and it ends up loaded.
TEST_F(UscitaTest, NothingClosesAnEditorWhileItLoads)
{
    chiudiSeChiede();
    const char *passi[] = {"RxSpeedButton4", "pa", "b21"};
    for (const char *nome : passi) {
        QWidget *dove =
            QLatin1String(nome) == QLatin1String("b21") ? static_cast<QWidget *>(FVendita) : FMain;
        QMetaObject::invokeMethod(pulsante(dove, nome), "click", Qt::QueuedConnection);
    }
    dialogs.expectInformation(QStringLiteral("attendere"));
    menu("b11");
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(FMain->isVisible());
    ASSERT_NE(FVendPage, nullptr);
    EXPECT_EQ(FSemplice, nullptr);
    EXPECT_TRUE(FVendPage->TElementi.active());
    EXPECT_TRUE(FVendPage->isVisible());
    EXPECT_EQ(FVendPage->testata()->state(), db::Table::State::Insert);
}

// While the cash register prints a receipt, nothing ends the program or starts another command;
// the run ends by storing the sale, once.
TEST_F(UscitaTest, NothingEndsTheProgramDuringARegisterRun)
{
    CassaPty pty;
    ASSERT_TRUE(pty.ok());
    writeIni(
        QStringLiteral("[REGCASSA]\r\nSERIALE=1\r\nDEVICE=%1\r\nMARCA=1\r\n").arg(pty.slave()).toLatin1());
    menu("b22");
    banco = FBanco;
    scansiona(QStringLiteral("8000000000010"));
    CassaRegisterSim sim(cassa::Family::Olivetti, pty.master());
    QTimer servizio;
    QObject::connect(&servizio, &QTimer::timeout, [&sim] { sim.service(0); });
    servizio.start(5);

    chiudiSeChiede();
    dialogs.expectInformation(QStringLiteral("attendere")).expectInformation(QStringLiteral("attendere"));
    pulsante(banco, "BCassa")->click();
    ASSERT_FALSE(banco->BCassa->isEnabled());
    pulsante(FMain, "RxSpeedButton4")->click();
    EXPECT_FALSE(FMain->close());
    // The receipt done, the sale is being handed to its save: still nothing else may run.
    int tentativi = 0;
    QObject::connect(banco->m_cassa, &CashRegister::runningChanged, FMain, [&](bool inCorso) {
        if (inCorso)
            return;
        ++tentativi;
        dialogs.expectInformation(QStringLiteral("attendere"));
        QMetaObject::invokeMethod(pulsante(FMain, "RxSpeedButton4"), "click", Qt::QueuedConnection);
    });
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !FBanco->isVisible() || FBanco->BCassa->isEnabled(); }, 60000));
    EXPECT_EQ(tentativi, 1);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(FMain->isVisible());
    EXPECT_TRUE(sim.problems.isEmpty()) << sim.problems.join(QLatin1Char('\n')).toStdString();
    const QJsonArray teste = leggi(QStringLiteral("BANCO"));
    ASSERT_EQ(teste.size(), 1);
    EXPECT_EQ(righeDi(QStringLiteral("ARCART_D"), 1).size(), 1);
}

namespace {
class ArchivioSolaLetturaChild : public UscitaTest {};
} // namespace

// Run only as the child of the test below, as an ordinary user on an archive it may not write.
TEST_F(ArchivioSolaLetturaChild, Run)
{
    if (qEnvironmentVariableIsEmpty("ZEST_RO_CHILD"))
        GTEST_SKIP() << "runs only as the child of the read-only archive test";
    const QString dati = dir.path() + QStringLiteral("DATI");
    ASSERT_NO_FATAL_FAILURE(rendiSolaLettura(dati));
    const ScrivibileAllaFine ripristina(dati);

    const QString testo = QStringLiteral("L'archivio è in sola lettura");
    for (const char *bottone : {"b11", "b31", "b32", "b42", "b21", "b41", "b22", "b12"}) {
        SCOPED_TRACE(bottone);
        dialogs.expectError(testo);
        menu(bottone);
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_FALSE(EditorRegistry::anyUnsaved());
    }
    // Nothing was left half open to ask about on the way out.
    EXPECT_TRUE(esci("btninfo"));
    EXPECT_EQ(dialogs.pending(), 0);
}

// Every sales editor opened on an archive the user may not write says so once, in plain words,
// and closes: no empty editor is left behind to ask "Salvare i cambiamenti?" and then refuse
// every save.
TEST(ArchivioSolaLettura, OgniEditoreLoDiceUnaVoltaESiChiude)
{
    const ChildResult r = runChildAsUser(QStringLiteral("ArchivioSolaLetturaChild.*"),
                                         {{QStringLiteral("ZEST_RO_CHILD"), QStringLiteral("1")}});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("[  PASSED  ] 1 test")) << r.out.toStdString();
}
