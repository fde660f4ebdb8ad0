#include "FormInput.h"
#include "Raffica.h"
#include "PassiFigli.h"
#include "StartupFixture.h"
#include "app/Main.h"
#include "foundation/startup/Passwords.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/IniFile.h"
#include "platform/QtDialogs.h"
#include "FileBytes.h"
#include "Peers.h"
#include "db/Dbf.h"
#include "foundation/startup/Intervalli.h"

#include <functional>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using ConfigTest = StartupFixture;

TEST_F(ConfigTest, EmptyRecordIsCreatedWithExpensesVat)
{
    {
        db::Table t(&FDB->Database, QStringLiteral("CONFIG"));
        t.open();
        t.emptyTable();
    }
    makeConfig();
    EXPECT_EQ(configValue("IMPOSPE"), "20");
    EXPECT_EQ(FConfig->ImpoSpe, 20.0);
    EXPECT_EQ(FConfig->RigaTelFax, "");
    EXPECT_EQ(FConfig->RigaWeb, "");
    EXPECT_EQ(FConfig->RigaCfRea, " ");
}

TEST_F(ConfigTest, PreparedCompanyLines)
{
    struct Case {
        std::vector<std::pair<QString, QString>> values;
        QString cfRea, telFax, web;
    };
    const Case cases[] = {
        {{{"CF", ""}, {"REA", "123456"}, {"TEL", ""}, {"FAX", "06 555"}, {"EMAIL", ""}, {"WEB", "www.x.it"}},
         " - REA 123456", " Fax 06 555", "  WEB: www.x.it"},
        {{{"CF", "RSSMRA80"}, {"REA", ""}, {"TEL", "06 1"}, {"FAX", ""}, {"EMAIL", "a@b.it"}, {"WEB", ""}},
         " - C.F. RSSMRA80 ", "Tel 06 1", " e-mail: a@b.it"},
        {{{"CF", "X"}, {"REA", "Y"}, {"TEL", "1"}, {"FAX", "2"}, {"EMAIL", "e"}, {"WEB", "w"}},
         " - C.F. X - REA Y", "Tel 1 Fax 2", " e-mail: e  WEB: w"},
    };
    for (const Case &c : cases) {
        setConfig(c.values);
        delete FConfig;
        makeConfig();
        EXPECT_EQ(FConfig->RigaCfRea, c.cfRea);
        EXPECT_EQ(FConfig->RigaTelFax, c.telFax);
        EXPECT_EQ(FConfig->RigaWeb, c.web);
    }
    setConfig({{"RAGIONE", "Ferramenta Rossi"}, {"RAGION2", "di Mario"}, {"PIVA", "01234567890"}});
    delete FConfig;
    makeConfig();
    EXPECT_EQ(FConfig->RigaPIva, "P.IVA 01234567890");
    EXPECT_EQ(FConfig->RigaRagione, "Ferramenta Rossi di Mario ");
}

TEST_F(ConfigTest, NewSuffixIsStoredUpperCaseOnce)
{
    makeConfig();
    FConfig->FormActivate();
    dialogs.expectInput("Inserisci Suffisso", "/c");
    FConfig->RxSpeedButton4Click();
    EXPECT_GE(FConfig->dbsuffisso->findText("/C"), 0);
    dialogs.expectInput("Inserisci Suffisso", "/C").expectError("Numerazione già presente!");
    FConfig->RxSpeedButton4Click();
    QComboBox all;
    FConfig->LoadSuffissiTutte(&all);
    QStringList items;
    for (int i = 0; i < all.count(); ++i)
        items << all.itemText(i);
    EXPECT_EQ(items, (QStringList{"<Tutte>", "", "/C"}));
    FConfig->SpeedButton4Click();
}

TEST_F(ConfigTest, BrandChoosesItsLine)
{
    makeConfig();
    for (int i = 0; i < FConfig->cmarca->count(); ++i) {
        FConfig->cmarca->setCurrentIndex(i);
        FConfig->cmarcaChange();
        const bool dataprocess = FConfig->cmarca->currentText() == "Dataprocess";
        EXPECT_EQ(FConfig->cspeed->currentIndex(), dataprocess ? 3 : 0);
        if (dataprocess) {
            EXPECT_EQ(FConfig->cspeed->currentText(), "19200, 8, NO");
        }
    }
}

TEST_F(ConfigTest, ListinoRadioButtonsFollowTheSettings)
{
    writeIni("[ARCART]\r\nLISTINO1=0\r\nLISTINO2=1\r\nLISTINO3=0\r\nLISTINO4=0\r\n");
    makeConfig();
    EXPECT_TRUE(FConfig->rlistino2->isChecked());
    EXPECT_FALSE(FConfig->rlistino4->isChecked());
    delete FConfig;
    QFile::remove(dir.file("Dati.ini"));
    makeConfig();
    EXPECT_TRUE(FConfig->rlistino4->isChecked()); // every key true by default: the last wins
}

TEST_F(ConfigTest, SalvaWritesSettingsAndRecord)
{
    makeConfig();
    FConfig->FormActivate();
    FConfig->CAutoSave->setChecked(true);
    FConfig->AGGPRZACQ->setChecked(true);
    FConfig->sdectot->setValue(3);
    FConfig->EmargSup->setValue(12);
    FConfig->ccom->setCurrentIndex(1);
    type(FConfig->findChild<plat::DBEdit *>("DBRAGIONE"), "Caffè Bianchi €");
    FConfig->BSalvaClick();
    EXPECT_EQ(configValue("RAGIONE"), "Caffè Bianchi €");
    EXPECT_EQ(FConfig->Ragione, "Caffè Bianchi €");
    EXPECT_EQ(DecTot, 3);
    EXPECT_EQ(MargSup, 12);
    plat::IniFile ini(dir.file("Dati.ini"));
    EXPECT_TRUE(ini.readBool("GENERALI", "AUTOSAVE", false));
    EXPECT_TRUE(ini.readBool("GENERALI", "AGGPRZACQ", false));
    EXPECT_EQ(ini.readInteger("DECIMALI", "DECTOT", 0), 3);
    EXPECT_EQ(ini.readInteger("FATTURA", "MARGSUP", 0), 12);
    EXPECT_EQ(ini.readInteger("REGCASSA", "SERIALE", 0), 2);
    EXPECT_EQ(ini.readString("GENERALI", "VISUTILE", ""), "1");
}

TEST_F(ConfigTest, PasswordChangeSurvivesAnnullaButOtherEditsDoNot)
{
    makeConfig();
    FConfig->FormActivate();
    type(FConfig->findChild<plat::DBEdit *>("DBRAGIONE"), "Non salvata");
    dialogs.expectPassword("Archivi: Password", "chiave-lunga-di-archivio")
        .expectPassword("Archivi: Conferma Password", "chiave-lunga-di-archivio")
        .expectInformation("La password è stata cambiata!");
    FConfig->BtnPasswdClick(1);
    FConfig->SpeedButton4Click();
    EXPECT_TRUE(Passwords::matches("chiave-lunga-di-archivio", configValue("PASSAR")));
    EXPECT_TRUE(Passwords::matches("chiave-lunga-di-archivio", FConfig->Passar));
    EXPECT_NE(configValue("RAGIONE"), "Non salvata");
    // The whole entry counts: the first ten characters alone do not open.
    EXPECT_FALSE(Passwords::matches("chiave-lun", FConfig->Passar));
}

TEST_F(ConfigTest, PasswordChangeRefusals)
{
    makeConfig();
    FConfig->FormActivate();
    dialogs.expectPassword("Accesso: Password", "uno").expectPassword("Accesso: Conferma Password", "due")
        .expectError("Le due password non coincidono!");
    FConfig->BtnPasswdClick(0);
    EXPECT_EQ(configValue("PASSWD"), "");

    dialogs.expectPassword("Accesso: Password", "uno").expectPassword("Accesso: Conferma Password", "uno")
        .expectInformation("cambiata!");
    FConfig->BtnPasswdClick(0);
    const QString stored = configValue("PASSWD");

    dialogs.expectPassword("Accesso: Vecchia Password", "sbagliata").expectError("Password errata!");
    FConfig->BtnPasswdClick(0);
    EXPECT_EQ(configValue("PASSWD"), stored);

    dialogs.expectPassword("Accesso: Vecchia Password", "uno")
        .expectPassword("Accesso: Nuova Password", "")
        .expectPassword("Accesso: Conferma Password", "")
        .expectInformation("rimossa!");
    FConfig->BtnPasswdClick(0);
    EXPECT_EQ(configValue("PASSWD"), "");
    FConfig->SpeedButton4Click();
}

// A column that cannot hold the protected string would keep a cut copy that locks the user out:
// the change is reported as failed and the old password stays.
TEST_F(ConfigTest, PasswordThatDoesNotFitIsReportedAndTheOldOneKept)
{
    FDB->Database.alterColumns(QStringLiteral("CONFIG"),
                               {db::FieldDef{QStringLiteral("PASSAR"), db::FieldType::Character, 10, 0, 0}});
    makeConfig();
    FConfig->FormActivate();
    dialogs.expectPassword("Archivi: Password", "nuova-chiave")
        .expectPassword("Archivi: Conferma Password", "nuova-chiave")
        .expectError("La password non è stata cambiata");
    FConfig->BtnPasswdClick(1);
    EXPECT_EQ(configValue("PASSAR"), "");
    EXPECT_EQ(FConfig->Passar, "");
    FConfig->SpeedButton4Click();
}

TEST_F(ConfigTest, ProgramPasswordAtStart)
{
    setConfig({{"PASSWD", Passwords::protect("apriti sesamo")}});
    struct Case {
        bool ok;
        QString entry;
        bool expected;
    };
    const Case cases[] = {{true, "apriti sesamo", true}, {true, "apriti sesam", false}, {false, "", false}};
    for (const Case &c : cases) {
        delete FConfig;
        makeConfig();
        if (c.ok)
            dialogs.expectPassword("Controllo accesso", c.entry);
        else
            dialogs.expectCancel(plat::DialogKind::Password, "Controllo accesso");
        EXPECT_EQ(FConfig->ControlloAccesso(), c.expected) << c.entry.toStdString();
    }
    // The installation's master password opens too.
    QFile f(Passwords::installationFile(PathProgramma));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[ACCESSO]\r\nMASTER=" + Passwords::protect("maestro").toLatin1() + "\r\n");
    f.close();
    dialogs.expectPassword("Controllo accesso", "maestro");
    EXPECT_TRUE(FConfig->ControlloAccesso());
}

// A program-password cell not in the protected form (stray bytes, plain text) matches no entry: the
// right password no longer closes the program without a word; the owner is told what is wrong and
// that the reset password of "Accesso.ini" opens, and with it sets a new password.
TEST_F(ConfigTest, DamagedPasswordCellIsToldAndTheResetPasswordOpens)
{
    QFile f(Passwords::installationFile(PathProgramma));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[ACCESSO]\r\nRESET=" + Passwords::protect("ripristino").toLatin1() + "\r\n");
    f.close();
    for (const QString &cella : {QStringLiteral("\x01\x02"), QStringLiteral("segreto")}) {
        SCOPED_TRACE(cella.toStdString());
        setConfig({{"PASSWD", cella}});
        delete FConfig;
        makeConfig();
        // The password the owner remembers: told, then the program closes.
        dialogs.expectWarning("Accesso.ini").expectPassword("Controllo accesso", "segreto").expectError(
            "Password di ripristino errata!");
        EXPECT_FALSE(FConfig->ControlloAccesso());
        const QString detto = dialogs.shown().at(dialogs.shown().size() - 3).text;
        EXPECT_TRUE(detto.contains("CONFIG.DBF (colonna PASSWD) è danneggiata")) << detto.toStdString();
        EXPECT_TRUE(detto.contains("chiave RESET")) << detto.toStdString();
        // The reset password opens.
        dialogs.expectWarning("Accesso.ini").expectPassword("Controllo accesso", "ripristino");
        EXPECT_TRUE(FConfig->ControlloAccesso());
    }
    // With it a new password is set, and from then on that one opens without a word.
    FConfig->FormActivate();
    dialogs.expectPassword("Accesso: Vecchia Password", "ripristino")
        .expectPassword("Accesso: Nuova Password", "nuova")
        .expectPassword("Accesso: Conferma Password", "nuova")
        .expectInformation("La password è stata cambiata!");
    FConfig->BtnPasswdClick(0);
    EXPECT_TRUE(Passwords::isProtected(configValue("PASSWD")));
    delete FConfig;
    makeConfig();
    dialogs.expectPassword("Controllo accesso", "nuova");
    EXPECT_TRUE(FConfig->ControlloAccesso());
    dialogs.expectPassword("Controllo accesso", "ripristino");
    EXPECT_FALSE(FConfig->ControlloAccesso());
}

// A face that is not installed shows as the family the system puts in its place ("Arial" as
// "Liberation Sans"); saving without choosing another keeps the stored name, choosing another
// stores that.
TEST_F(ConfigTest, StoredPrintFaceIsKeptUnlessAnotherIsChosen)
{
    for (const QString &face : {QStringLiteral("Arial"), QStringLiteral("Zest Carattere Assente")}) {
        SCOPED_TRACE(face.toStdString());
        writeIni("[CARATTERE]\r\nFACE=" + face.toLatin1() + "\r\n");
        delete FConfig;
        makeConfig();
        FConfig->FormActivate();
        FConfig->BSalvaClick();
        EXPECT_EQ(Carattere, face);
        EXPECT_EQ(plat::IniFile(dir.file("Dati.ini")).readString("CARATTERE", "FACE", ""), face);

        FConfig->FormActivate();
        const int other = FConfig->FontCombo->currentIndex() == 0 ? 1 : 0;
        FConfig->FontCombo->setCurrentIndex(other);
        const QString chosen = FConfig->FontCombo->currentFont().family();
        FConfig->BSalvaClick();
        EXPECT_EQ(Carattere, chosen);
        EXPECT_EQ(plat::IniFile(dir.file("Dati.ini")).readString("CARATTERE", "FACE", ""), chosen);
    }
}

// A settings file copied from another installation under an upper-case name is the one read and
// written, and a key whose value did not change keeps its line as written.
TEST_F(ConfigTest, SettingsFileInAnyCaseAndUnchangedLinesKept)
{
    const QByteArray before = "[GENERALI]\r\nVisUtile = 1\r\nAutoSave=1\r\n";
    {
        QFile f(dir.file("DATI.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    makeConfig();
    EXPECT_TRUE(FConfig->CAutoSave->isChecked());
    FConfig->FormActivate();
    FConfig->BSalvaClick();
    EXPECT_FALSE(QFile::exists(dir.file("Dati.ini")));
    QFile f(dir.file("DATI.INI"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith(before));
}

TEST_F(ConfigTest, SettingsFileThatCannotBeWrittenKeepsTheFormOpen)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("Dati.ini")); // in the way of the file
    makeConfig();
    FConfig->open();
    const int decTot = DecTot;
    FConfig->sdectot->setValue(decTot == 4 ? 5 : 4);
    type(FConfig->findChild<plat::DBEdit *>("DBRAGIONE"), "Da salvare");
    dialogs.expectError("Impossibile salvare la configurazione");
    FConfig->BSalvaClick();
    EXPECT_TRUE(FConfig->isVisible());
    EXPECT_EQ(DecTot, decTot);
    EXPECT_EQ(FConfig->TConfig.state(), db::Table::State::Edit);
    FConfig->SpeedButton4Click();
    EXPECT_FALSE(FConfig->isVisible());
}

// Esc leaves as "Annulla" does, asking first when something was typed: Cancel keeps the form and
// what was typed, No throws it away with nothing stored.
TEST_F(ConfigTest, EscapeLeavesAsAnnullaAskingFirstAboutTypedValues)
{
    makeConfig();
    FConfig->open();
    QTest::keyClick(FConfig, Qt::Key_Escape);
    EXPECT_FALSE(FConfig->isVisible());
    EXPECT_EQ(dialogs.pending(), 0);

    FConfig->open();
    auto *ragione = FConfig->findChild<plat::DBEdit *>("DBRAGIONE");
    type(ragione, "Non salvata");
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"), plat::Answer::Cancel);
    QTest::keyClick(FConfig, Qt::Key_Escape);
    EXPECT_TRUE(FConfig->isVisible());
    EXPECT_EQ(ragione->text(), QStringLiteral("Non salvata"));
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"), plat::Answer::No);
    QTest::keyClick(FConfig, Qt::Key_Escape);
    EXPECT_FALSE(FConfig->isVisible());
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_NE(FConfig->Ragione, QStringLiteral("Non salvata"));
}

// The owner's report: "FERRAMENTA" typed in Ragione Sociale, Esc, and while "Salvare i
// cambiamenti?" stands open a scanner reads a supplier's code that begins with the letter of
// "&No" ("N8000000100" and Enter, 5 ms a key), then the owner presses "N" and "Y" by hand. Nothing
// answers: CONFIGURAZIONE stays with FERRAMENTA. Alt+Y then answers Yes, and FERRAMENTA is stored
// (read back by dbfread).
TEST_F(ConfigTest, NoScanAndNoLetterAnswersTheExitQuestion)
{
    makeConfig();
    FConfig->open();
    auto *ragione = FConfig->findChild<plat::DBEdit *>("DBRAGIONE");
    type(ragione, "FERRAMENTA");
    plat::QtDialogs veri;
    plat::Dialogs *prima = plat::setDialogs(&veri);
    QStringList risposteDate;
    bool apertaDopo = false;
    // A letter that names a button presses it after a short delay (the press is shown first):
    // each key is given longer than that to answer.
    const auto risponde = [](QMessageBox *box) { return QTest::qWaitFor([box] { return !box->isVisible(); }, 1000); };
    const auto sulla = [&](QMessageBox *box) {
        ulong ora = RafficaNelRiquadro(box, QStringLiteral("N8000000100"), 30000000, 5);
        if (risponde(box))
            risposteDate << QStringLiteral("N8000000100");
        for (const QString &l : {QStringLiteral("N"), QStringLiteral("Y")}) {
            ora += 2000;
            if (box->isVisible())
                TastoAlle(TastiDelRiquadro(box), TastoDi(l[0]), l, ora);
            if (risponde(box) && risposteDate.isEmpty())
                risposteDate << l;
        }
        apertaDopo = box->isVisible();
        if (box->isVisible())
            QTest::keyClick(TastiDelRiquadro(box), Qt::Key_Y, Qt::AltModifier);
    };
    const bool vista = SullaDomanda(sulla, [&] {
        QTest::keyClick(ragione, Qt::Key_Escape);
        QCoreApplication::processEvents();
    });
    plat::setDialogs(prima);
    EXPECT_TRUE(vista) << "no question";
    EXPECT_TRUE(apertaDopo) << "answered by " << risposteDate.join(',').toStdString();
    EXPECT_FALSE(FConfig->isVisible()) << "Alt+Y did not save";
    const QJsonArray config = readDbf(dir.file(QStringLiteral("DATI/CONFIG.DBF")));
    ASSERT_EQ(config.size(), 1);
    EXPECT_EQ(config[0].toObject()["RAGIONE"].toString(), QStringLiteral("FERRAMENTA"));
}

TEST_F(ConfigTest, OpensAtItsOwnSize)
{
    makeConfig();
    FConfig->open();
    QCoreApplication::processEvents();
    EXPECT_EQ(FConfig->size(), QSize(612, 536));
    FConfig->SpeedButton4Click();
}

namespace {

// The settings of "Salva" before and after: decimals, margin and company name.
const QByteArray kIniConfig = "[DECIMALI]\r\nDECDET=2\r\nDECTOT=2\r\nDECQTA=2\r\n[FATTURA]\r\nMARGSUP=5\r\n";

// "Salva" of the configuration ended at every step by the end of the program. The next start,
// in its own order (the main window reads the settings, then the database module opens the
// tables), finds "Dati.ini" and CONFIG both as before or both as saved, the decimals it took up
// are those of the file, and when it says a save was undone everything is as before.
TEST_F(ConfigTest, SalvaEndedAtAnyStepLeavesSettingsAndRecordTogether)
{
    writeIni(kIniConfig);
    setConfig({{QStringLiteral("RAGIONE"), QStringLiteral("BIANCHI")}});
    FDB->Database.close();
    const std::vector<FiglioFinito> figli = eseguiAdOgniPasso(dir.path(), QStringLiteral("ConfigChild.*"));
    ASSERT_GE(figli.size(), 4u);
    ASSERT_TRUE(snapshotProgramma(figli[0].path()).at(QStringLiteral("Dati.ini")).contains("DECTOT=4"));
    delete FDB;
    FDB = nullptr;
    dialogs.setFailureHandler([](const QString &) {}); // the start's messages are read below
    bool annullato = false;
    // The start as the program makes it.
    const auto avvia = [&](const FiglioFinito &f) {
        PathProgramma = f.path();
        const size_t giaMostrati = dialogs.shown().size();
        TFDB::RecuperaSalvataggio();
        FMain = new TFMain;
        FDB = new TFDB;
        FDB->FDBCreate();
        annullato = false;
        for (size_t d = giaMostrati; d < dialogs.shown().size(); ++d)
            annullato = annullato || dialogs.shown()[d].text.contains(QStringLiteral("è stato annullato"));
        const plat::IniFile ini(f.path() + QStringLiteral("Dati.ini"));
        EXPECT_EQ(DecTot, ini.readInteger("DECIMALI", "DECTOT", 2));
        EXPECT_EQ(DecDet, ini.readInteger("DECIMALI", "DECDET", 2));
        delete FDB;
        FDB = nullptr;
        delete FMain;
        FMain = nullptr;
    };
    ogniPassoPrimaODopo(figli, avvia, [&](const FiglioFinito &, bool salvato) {
        EXPECT_FALSE(salvato && annullato) << "said undone, but the settings stayed changed";
    });
    PathProgramma = dir.path();
    FDB = new TFDB;
    FDB->FDBCreate();
}

class ConfigChild : public StartupFixture {
  protected:
    void SetUp() override
    {
        if (!avviaSeFiglio())
            GTEST_SKIP() << "runs only as the child of the test that ends it";
        makeConfig();
    }
};

TEST_F(ConfigChild, Run)
{
    FConfig->FormActivate();
    FConfig->sdecdet->setValue(3);
    FConfig->sdectot->setValue(4);
    FConfig->EmargSup->setValue(12);
    type(FConfig->findChild<plat::DBEdit *>("DBRAGIONE"), "ROSSI");
    eseguiComeFiglio([] { FConfig->BSalvaClick(); });
}

} // namespace

// The main window as the start makes it (it reads the settings the start reads), gone with the scope.
struct FinestraPrincipale {
    FinestraPrincipale() { FMain = new TFMain; }
    ~FinestraPrincipale()
    {
        delete FMain;
        FMain = nullptr;
    }
    FinestraPrincipale(const FinestraPrincipale &) = delete;
    FinestraPrincipale &operator=(const FinestraPrincipale &) = delete;
};

// "Dati.ini" as another editor saved it, in each encoding (with or without a byte-order mark) and
// with each kind of line end, reads as the same settings as in the program's own form; "Salva" with
// nothing changed writes it back whole in that form (Windows-1252, CR LF), every section and key
// kept with its value, as Python's configparser reads it key by key.
TEST_F(ConfigTest, SettingsSavedByAnotherEditorReadTheSameAndSalvaKeepsEveryCounter)
{
    const QStringList righe = {"[GENERALI]", "AUTOSAVE=1", "VISUTILE=0", "[DECIMALI]", "DECDET=4", "DECTOT=3",
                               "DECQTA=1", "[FATTURA]", "MARGSUP=9", "RIBA=12", "[ACQUISTI]", "NUMERO=7",
                               "[NOTACCREDITO]", "NUMERO=5", "[RESOMERCE]", "NUMERO=3", "[PALMARE]",
                               "PATH=C:\\Negozio\\Città\\", "ENABLED=0", "[LABELS]", "FACE=Perpetua"};
    // The settings as Python reads them from a plain UTF-8 copy: what every save must keep.
    writeAll(dir.file("riferimento.ini"), righe.join('\n').toUtf8() + '\n');
    const struct {
        const char *nome;
        std::function<QString(int)> fine; // the line end after line n
    } fini[] = {
        {"CR LF", [](int) { return QStringLiteral("\r\n"); }},
        {"LF", [](int) { return QStringLiteral("\n"); }},
        {"CR", [](int) { return QStringLiteral("\r"); }},
        {"CR alone on every third line", [](int n) { return n % 3 == 2 ? QStringLiteral("\r") : QStringLiteral("\r\n"); }},
    };
    auto utf16 = [](const QString &t, bool little, bool marca) {
        const QByteArray b = utf16ConMarca(t, little);
        return marca ? b : b.mid(2);
    };
    const struct {
        const char *nome;
        std::function<QByteArray(const QString &)> bytes;
    } forme[] = {
        {"Windows-1252", [](const QString &t) { return db::toCodepage(t); }},
        {"UTF-8 with a byte-order mark", [](const QString &t) { return QByteArray("\xEF\xBB\xBF") + t.toUtf8(); }},
        {"UTF-8 without a byte-order mark", [](const QString &t) { return t.toUtf8(); }},
        {"UTF-16 little-endian with a byte-order mark", [&](const QString &t) { return utf16(t, true, true); }},
        {"UTF-16 little-endian without a byte-order mark", [&](const QString &t) { return utf16(t, true, false); }},
        {"UTF-16 big-endian with a byte-order mark", [&](const QString &t) { return utf16(t, false, true); }},
        {"UTF-16 big-endian without a byte-order mark", [&](const QString &t) { return utf16(t, false, false); }},
    };
    for (const auto &f : forme) {
        for (const auto &e : fini) {
            SCOPED_TRACE(std::string(f.nome) + ", " + e.nome);
            QString testo;
            for (int n = 0; n < righe.size(); ++n)
                testo += righe[n] + e.fine(n);
            writeIni(f.bytes(testo));
            delete FConfig;
            FConfig = nullptr;
            DecDet = DecTot = DecQta = 2;
            Intervalli::avvisi();
            {
                const FinestraPrincipale principale; // reads the decimals and the margin at start
                EXPECT_EQ(DecDet, 4);
                EXPECT_EQ(DecTot, 3);
                EXPECT_EQ(DecQta, 1);
                EXPECT_EQ(MargSup, 9);
            }
            makeConfig();
            EXPECT_EQ(Intervalli::avvisi(), QStringList()); // nothing found wrong or missing
            EXPECT_TRUE(FConfig->CAutoSave->isChecked());
            EXPECT_FALSE(FConfig->VisUtile->isChecked());
            EXPECT_EQ(FConfig->EmargSup->value(), 9);
            EXPECT_EQ(FConfig->dirpalm->text(), QStringLiteral("C:\\Negozio\\Città\\"));
            FConfig->FormActivate();
            FConfig->BSalvaClick();

            const QByteArray scritto = readAll(dir.file("Dati.ini"));
            EXPECT_FALSE(scritto.startsWith("\xEF\xBB\xBF") || scritto.startsWith("\xFF\xFE") ||
                         scritto.startsWith("\xFE\xFF"));
            EXPECT_FALSE(scritto.contains('\0'));
            EXPECT_EQ(scritto.count('\n'), scritto.count("\r\n"));
            EXPECT_EQ(scritto.count('\r'), scritto.count("\r\n"));
            const auto r = peers::python(QStringLiteral(R"(
import sys, configparser
def leggi(path, encoding):
    c = configparser.ConfigParser(interpolation=None)
    with open(path, encoding=encoding, newline='') as f:
        c.read_file(f)
    return c
rif = leggi(sys.argv[2], 'utf-8')
c = leggi(sys.argv[1], 'cp1252')
for s in rif.sections():
    for k, v in rif[s].items():
        if not c.has_section(s) or c[s].get(k) != v:
            print('[%s] %s=%r, scritto %r' % (s, k, v, c[s].get(k) if c.has_section(s) else None))
print('letti', sum(len(rif[s]) for s in rif.sections()), c['PALMARE']['PATH'])
)"),
                                         {dir.file("Dati.ini"), dir.file("riferimento.ini")});
            EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("letti 13 C:\\Negozio\\Città\\"))
                << r.err.toStdString();
        }
    }
}

// A setting the decimals of every stored figure come from, missing from a "Dati.ini" that is there
// (without its section, empty, not text at all), is told at start with the value used; a fresh
// installation without the file starts on the defaults without a word.
TEST_F(ConfigTest, MissingDecimalsAreToldNeverTakenInSilence)
{
    const QStringList mancano = {"[DECIMALI] DECDET manca, si usa 2", "[DECIMALI] DECTOT manca, si usa 2",
                                 "[DECIMALI] DECQTA manca, si usa 2"};
    const struct {
        const char *caso;
        std::optional<QByteArray> ini;
        QStringList detto;
    } casi[] = {
        {"no [DECIMALI]", QByteArray("[GENERALI]\r\nAUTOSAVE=1\r\n[ACQUISTI]\r\nNUMERO=7\r\n"), mancano},
        {"DECTOT alone missing", QByteArray("[DECIMALI]\r\nDECDET=3\r\nDECQTA=1\r\n"),
         {"[DECIMALI] DECTOT manca, si usa 2"}},
        {"empty", QByteArray(), mancano},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xd8\xff\xe0\0\x10JFIF", 26), mancano},
        {"all there", QByteArray("[DECIMALI]\r\nDECDET=3\r\nDECTOT=3\r\nDECQTA=1\r\n"), {}},
        {"no file", std::nullopt, {}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        QFile::remove(dir.file("Dati.ini"));
        if (c.ini)
            writeIni(*c.ini);
        Intervalli::avvisi();
        { const FinestraPrincipale principale; }
        EXPECT_EQ(Intervalli::avvisi(), c.detto);
        EXPECT_EQ(QFileInfo::exists(dir.file("Dati.ini")), c.ini.has_value()); // reading writes nothing
    }
}

// A fresh installation where the program keeps its first setting (a list's view, a counter)
// gets a "Dati.ini" holding the decimals it was using: the next start has nothing to tell.
TEST_F(ConfigTest, AFileTheProgramCreatesHoldsTheDecimalsItUsed)
{
    QFile::remove(dir.file("Dati.ini"));
    Intervalli::scriviNelFileNuovo();
    plat::IniBatch vista(dir.file("Dati.ini"));
    vista.writeBool(QStringLiteral("GENERALI"), QStringLiteral("VIEWCONIVA"), true);
    vista.save(FDB->Database);
    EXPECT_EQ(readAll(dir.file("Dati.ini")),
              QByteArray("[DECIMALI]\r\nDECDET=2\r\nDECTOT=2\r\nDECQTA=2\r\n[GENERALI]\r\nVIEWCONIVA=1\r\n"));
    Intervalli::avvisi();
    { const FinestraPrincipale principale; }
    EXPECT_EQ(Intervalli::avvisi(), QStringList());
    EXPECT_EQ(DecDet, 2);

    // A file that is there keeps its own: a later batch adds nothing it did not ask for.
    writeIni("[GENERALI]\r\nAUTOSAVE=1\r\n");
    plat::IniBatch altra(dir.file("Dati.ini"));
    altra.writeBool(QStringLiteral("GENERALI"), QStringLiteral("VIEWCONIVA"), false);
    altra.save(FDB->Database);
    EXPECT_EQ(readAll(dir.file("Dati.ini")), QByteArray("[GENERALI]\r\nAUTOSAVE=1\r\nVIEWCONIVA=0\r\n"));
}

// The configuration offers each setting's range; a value read from the file outside it (or no
// number at all) is used as the screen shows it, noted once for the start's message, and "Salva"
// writes the value used.
TEST_F(ConfigTest, SettingsOutOfTheirRangeAreUsedAsTheScreenShowsThem)
{
    Intervalli::avvisi();
    writeIni("[DECIMALI]\r\nDECDET=99\r\nDECTOT=-3\r\nDECQTA=abc\r\n[FATTURA]\r\nMARGSUP=31\r\n"
             "[REGCASSA]\r\nSPEED=8\r\n[PALMARE]\r\nFREQ=-1\r\n");
    std::optional<FinestraPrincipale> principale(std::in_place);
    EXPECT_EQ(DecDet, 5);
    EXPECT_EQ(DecTot, 2);
    EXPECT_EQ(DecQta, 2);
    EXPECT_EQ(MargSup, 30);
    makeConfig();
    FConfig->FormActivate();
    const struct {
        QSpinBox *spin;
        int minimo, massimo, valore;
    } spins[] = {{FConfig->sdecdet, 2, 5, 5},
                 {FConfig->sdectot, 2, 5, 2},
                 {FConfig->sdecqta, 0, 3, 2},
                 {FConfig->EmargSup, 5, 30, 30}};
    for (const auto &s : spins) {
        SCOPED_TRACE(s.spin->objectName().toStdString());
        EXPECT_EQ(s.spin->minimum(), s.minimo);
        EXPECT_EQ(s.spin->maximum(), s.massimo);
        EXPECT_EQ(s.spin->value(), s.valore);
    }
    EXPECT_EQ(FConfig->cspeed->currentIndex(), 0);
    EXPECT_EQ(FConfig->frequenza->currentIndex(), 3);
    // Each once, though the start and the configuration both read them.
    EXPECT_EQ(Intervalli::avvisi(),
              (QStringList{"[DECIMALI] DECDET=99: fuori dai valori ammessi (da 2 a 5), si usa 5",
                           "[DECIMALI] DECTOT=-3: fuori dai valori ammessi (da 2 a 5), si usa 2",
                           "[DECIMALI] DECQTA=abc: non è un numero intero, si usa 2",
                           "[FATTURA] MARGSUP=31: fuori dai valori ammessi (da 5 a 30), si usa 30",
                           "[PALMARE] FREQ=-1: fuori dai valori ammessi (da 0 a 6), si usa 3",
                           "[REGCASSA] SPEED=8: fuori dai valori ammessi (da 0 a 7), si usa 0"}));
    FConfig->BSalvaClick();
    plat::IniFile ini(dir.file("Dati.ini"));
    EXPECT_EQ(ini.readString("DECIMALI", "DECDET", ""), "5");
    EXPECT_EQ(ini.readString("DECIMALI", "DECTOT", ""), "2");
    EXPECT_EQ(ini.readString("DECIMALI", "DECQTA", ""), "2");
    EXPECT_EQ(ini.readString("FATTURA", "MARGSUP", ""), "30");
    EXPECT_EQ(ini.readString("REGCASSA", "SPEED", ""), "0");
    EXPECT_EQ(ini.readString("PALMARE", "FREQ", ""), "3");
    principale.emplace();
    EXPECT_EQ(Intervalli::avvisi(), QStringList());
}
