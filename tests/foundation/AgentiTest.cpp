// The agent card and archive: numbering from the settings file and the stored agents, the
// refusal of an unreadable setting, the 30-character note, and deleting an agent customers use.
#include "foundation/cards/Agenti.h"
#include "FormInput.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "foundation/cards/Agente.h"
#include "platform/DBEdit.h"
#include "platform/IniFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QToolButton>

// Both forms live in the globals FAgente and FAgenti, made anew for each test. The helpers open
// their own db::Table each time, so what they store and count does not depend on where the forms'
// tables stand.
class AgentiTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        makeConfig();
        // The forms come after makeConfig, and TearDown deletes them before the base fixture is
        // taken down. The globals go back to null so that no stale pointer is left for the next
        // test.
        FAgente = new TFAgente;
        FAgenti = new TFAgenti;
    }
    void TearDown() override
    {
        delete FAgenti;
        FAgenti = nullptr;
        delete FAgente;
        FAgente = nullptr;
        StartupFixture::TearDown();
    }
    void addAgent(const QString &name, int numReg)
    {
        db::Table t(&FDB->Database, "AGENTI");
        t.open();
        t.append();
        t.fieldByName("AGENTE").setString(name);
        t.fieldByName("NUMREG").setInteger(numReg);
        t.post();
    }
    void addCustomer(const QString &name, const QString &agent)
    {
        db::Table t(&FDB->Database, "CLIENTI");
        t.open();
        t.append();
        t.fieldByName("NOME").setString(name);
        t.fieldByName("AGENTE").setString(agent);
        t.fieldByName("ZONA").setString("NORD");
        t.post();
    }
    int agents()
    {
        db::Table t(&FDB->Database, "AGENTI");
        t.open();
        return t.recordCount();
    }
    // Reads the counter as text, so that an unreadable value comes back as it stands in the file.
    // The default "<manca>" cannot be taken for a number when the key or the file is missing.
    QString iniAgenti()
    {
        return plat::IniFile(dir.file("Dati.ini")).readString("GENERALI", "AGENTI", "<manca>");
    }
};

TEST_F(AgentiTest, NewAgentNumberNeverRepeatsAStoredOne)
{
    struct Case {
        QByteArray ini;          // "Dati.ini" before; empty: no file
        std::vector<int> stored; // NUMREG of agents already there
        int expected;
    };
    // The expected number is one more than the larger of the setting and the highest stored
    // NUMREG: a setting of 2 with agents 1, 2 and 5 gives 6, not 3.
    const Case cases[] = {
        {"", {}, 1}, // key missing: the first agent is 1
        {"[GENERALI]\r\nAGENTI=7\r\n", {3, 7}, 8},
        {"[GENERALI]\r\nAGENTI=2\r\n", {1, 2, 5}, 6}, // an older settings file
        {"", {4}, 5},                                 // a lost settings file
    };
    for (const Case &c : cases) {
        // The cases share one folder and each save writes the counter. Without this removal the
        // last case would find the 6 saved by the third instead of no file.
        QFile::remove(dir.file("Dati.ini"));
        if (!c.ini.isEmpty())
            writeIni(c.ini);
        {
            db::Table t(&FDB->Database, "AGENTI");
            t.open();
            t.emptyTable();
        }
        for (int n : c.stored)
            addAgent(QStringLiteral("Agente %1").arg(n), n);
        ASSERT_TRUE(FAgente->Prepara(QString()));
        EXPECT_FALSE(FAgente->BSalva->isEnabled());
        // The accented letters and the euro sign lie outside ASCII, so the check of the file
        // further down also covers the encoding.
        type(FAgente->DBAgente, "Nicolò Àlvarez €");
        type(FAgente->DBZona1, "NORD");
        FAgente->BSalvaClick();
        EXPECT_EQ(FAgente->numReg(), QString::number(c.expected));
        EXPECT_EQ(iniAgenti(), QString::number(c.expected));
        EXPECT_EQ(agents(), int(c.stored.size()) + 1);
    }

    // The file is read by dbfread as cp1252, apart from the program's own table code. It holds
    // what the last case left: the stored agent 4 and then the new one, numbered 5, in the second
    // row.
    const peers::Result r = peers::python(QStringLiteral(R"PY(
import sys, json
from dbfread import DBF
print(json.dumps([dict(r) for r in DBF(sys.argv[1], encoding='cp1252')]))
)PY"),
                                          {dir.dati() + "/AGENTI.DBF"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject nuovo = rows.at(1).toObject();
    EXPECT_EQ(nuovo["AGENTE"].toString(), "Nicolò Àlvarez €");
    EXPECT_EQ(nuovo["ZONA1"].toString(), "NORD");
    EXPECT_EQ(nuovo["NUMREG"].toDouble(), 5);
}

TEST_F(AgentiTest, UnreadableSettingStopsTheSaveAndKeepsTheCardOpen)
{
    writeIni("[GENERALI]\r\nAGENTI=dodici\r\n");
    ASSERT_TRUE(FAgente->Prepara(QString()));
    type(FAgente->DBAgente, "Rossi");
    // The message is queued first because it comes up while BSalvaClick is still running.
    dialogs.expectError("'dodici' non è un valore intero valido");
    FAgente->BSalvaClick();
    EXPECT_EQ(agents(), 0);
    EXPECT_TRUE(FAgente->numReg().isEmpty());
    // The row is still in Insert, so the name typed is not lost, and neither a number nor a new
    // setting has been written. Leaving through SpeedButton4Click must then drop the row: the
    // count stays 0.
    EXPECT_EQ(FAgente->TAgenti.state(), db::Table::State::Insert);
    EXPECT_EQ(iniAgenti(), "dodici");
    FAgente->SpeedButton4Click();
    EXPECT_EQ(agents(), 0);
}

TEST_F(AgentiTest, ModifyFindsTheAgentByNumberAndTheNoteTakesThirtyCharacters)
{
    // With two agents stored, a card that simply took the first row would show "Bianchi" and fail.
    addAgent("Bianchi", 3);
    addAgent("Verdi", 9);
    ASSERT_TRUE(FAgente->Prepara("9"));
    EXPECT_TRUE(FAgente->BSalva->isEnabled());
    EXPECT_EQ(FAgente->DBAgente->text(), "Verdi");
    FAgente->DBCommento->setFocus();
    // Of 35 keys the last five have no effect, and the same 30 characters must reach the COMMENTO
    // column.
    QTest::keyClicks(FAgente->DBCommento, QString(35, QLatin1Char('x')));
    EXPECT_EQ(FAgente->DBCommento->text().size(), 30);
    FAgente->BSalvaClick();
    db::Table t(&FDB->Database, "AGENTI", "NUMREG");
    t.open();
    ASSERT_TRUE(t.findKey(9));
    EXPECT_EQ(t.fieldByName("COMMENTO").asString(), QString(30, QLatin1Char('x')));
    EXPECT_EQ(agents(), 2);

    dialogs.expectError("Agente inesistente!");
    EXPECT_FALSE(FAgente->Prepara("4"));
}

TEST_F(AgentiTest, DeletingAnAgentCustomersUseAsksOncePerCustomer)
{
    addAgent("Rossi", 1);
    for (const char *c : {"Alfa", "Beta", "Gamma"})
        addCustomer(c, "Rossi");
    addCustomer("Delta", "Rossini"); // only the exact name links
    FAgenti->FormShow();
    ASSERT_FALSE(FAgenti->TTable.isEmpty());

    // Two reflex Enters on "Elimina" delete nothing: each question's default is the way back.
    dialogs.expectEnter(plat::DialogKind::Confirm, "Eliminare l'Agente selezionato?");
    QTest::mouseClick(FAgenti->RxSpeedButton7, Qt::LeftButton);
    // The second click goes one question further: the deletion is confirmed, and Enter then
    // declines at the first linked customer.
    dialogs.expectConfirm("Eliminare l'Agente selezionato?", true)
        .expectEnter(plat::DialogKind::Confirm, "L'agente è legato ad un cliente");
    QTest::mouseClick(FAgenti->RxSpeedButton7, Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(agents(), 1);
    // The row is counted in the file itself as well as through the table.
    EXPECT_EQ(readDbf(dir.file("DATI/AGENTI.DBF")).size(), 1);

    // Yes for the first customer and No for the second: the third is not asked about, and the
    // agent stays.
    dialogs.expectConfirm("Eliminare l'Agente selezionato?", true)
        .expectConfirm("L'agente è legato ad un cliente", true)
        .expectConfirm("L'agente è legato ad un cliente", false);
    FAgenti->SpeedButton4Click();
    EXPECT_EQ(agents(), 1);
    EXPECT_EQ(dialogs.pending(), 0);

    // One Yes for each of Alfa, Beta and Gamma deletes the agent. A fourth question would mean
    // that "Rossini" had been matched too.
    dialogs.expectConfirm("Eliminare l'Agente selezionato?", true)
        .expectConfirm("L'agente è legato ad un cliente", true)
        .expectConfirm("L'agente è legato ad un cliente", true)
        .expectConfirm("L'agente è legato ad un cliente", true);
    FAgenti->SpeedButton4Click();
    EXPECT_EQ(agents(), 0);
    EXPECT_EQ(dialogs.pending(), 0);
    db::Table t(&FDB->Database, "CLIENTI");
    t.open();
    for (t.first(); !t.eof(); t.next())
        EXPECT_EQ(t.fieldByName("ZONA").asString(), "NORD"); // customers keep what they had

    FAgenti->SpeedButton4Click(); // empty archive: nothing asked
}
