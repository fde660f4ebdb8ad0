// CONFIGURAZIONE open while another program (a process of its own writing CONFIG.DBF in place)
// changes the company record: "Salva" does not write the form's old copy over it. The owner is told,
// the form shows the record as the file holds it now, and a "Salva" after that stores what is shown
// (read back with dbfread). A password changed from the form itself is no such change.

#include "AltroProgramma.h"
#include "FormInput.h"
#include "StartupFixture.h"
#include "platform/DBEdit.h"

#include <QJsonArray>
#include <QJsonObject>

using ConfigCambiataTest = StartupFixture;

TEST_F(ConfigCambiataTest, TheCompanyRecordAnotherProgramChangedIsNotWrittenOver)
{
    setConfig({{QStringLiteral("RAGIONE"), QStringLiteral("Caffè Bianchi")}});
    makeConfig();
    FConfig->FormActivate();
    const QString config = dir.file(QStringLiteral("DATI/CONFIG.DBF"));
    altro::scriviCelle(config, 0, {QStringLiteral("TEL=0511234")});
    plat::DBEdit *ragione = FConfig->findChild<plat::DBEdit *>("DBRAGIONE");
    plat::DBEdit *tel = FConfig->findChild<plat::DBEdit *>("DBTEL");
    type(ragione, "Caffè Bianchi srl");

    const qsizetype gia = dialogs.texts().size();
    dialogs.setFailureHandler([](const QString &) {}); // what is said is read below
    FConfig->BSalvaClick();
    QCoreApplication::processEvents();
    dialogs.setFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    const QStringList detti = dialogs.texts().mid(gia);
    ASSERT_FALSE(detti.isEmpty());
    EXPECT_TRUE(std::any_of(detti.begin(), detti.end(), [](const QString &t) {
        return t.contains(QStringLiteral("CONFIG.DBF è stato cambiato da un altro programma: "));
    })) << detti.join('\n').toStdString();
    QJsonObject riga = readDbf(config)[0].toObject();
    EXPECT_EQ(riga["RAGIONE"].toString().toStdString(), "Caffè Bianchi");
    EXPECT_EQ(riga["TEL"].toString().toStdString(), "0511234");
    // The form shows the record as it is now; saved again, it is stored as shown.
    EXPECT_EQ(tel->text().toStdString(), "0511234");
    EXPECT_EQ(ragione->text().toStdString(), "Caffè Bianchi");
    type(ragione, "Caffè Bianchi srl");
    FConfig->BSalvaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    riga = readDbf(config)[0].toObject();
    EXPECT_EQ(riga["RAGIONE"].toString().toStdString(), "Caffè Bianchi srl");
    EXPECT_EQ(riga["TEL"].toString().toStdString(), "0511234");

    // A password changed from the form is written at once; the form's "Salva" goes on after it.
    FConfig->FormActivate();
    type(ragione, "Caffè Bianchi sas");
    dialogs.expectPassword("Archivi: Password", "chiave-lunga-di-archivio")
        .expectPassword("Archivi: Conferma Password", "chiave-lunga-di-archivio")
        .expectInformation("La password è stata cambiata!");
    FConfig->BtnPasswdClick(1);
    FConfig->BSalvaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(readDbf(config)[0].toObject()["RAGIONE"].toString().toStdString(), "Caffè Bianchi sas");
}
