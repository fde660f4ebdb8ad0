// The customer card driven through its controls: VAT check, town list, zones and agents, codes
// taken while the card is open, entries that must fit their columns, and what CLIENTI holds after.
#include "foundation/cards/Cliente.h"
#include "FormInput.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "foundation/shared/Counters.h"
#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBLookupCombo.h"
#include "platform/DBMemo.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// Leaving the field.
void leave(QLineEdit *edit)
{
    // The signal is raised by hand, so the card's check on leaving a field runs at once, without a
    // real change of focus. Code that reacts to the focus event itself is not exercised here.
    emit edit->editingFinished();
}
void choose(QComboBox *combo, const QString &text)
{
    // The search is for the exact text and returns the first match, so with a text listed twice
    // the earlier entry is chosen.
    const int i = combo->findText(text);
    // A failed ASSERT leaves only this helper: the calling test goes on with the old choice.
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
    // emitted here for the handlers that wait for it.
    emit combo->activated(i);
}

} // namespace

// Gives each test a fresh card in the global FCliente, over the tables the base fixture sets up.
// The tests fill the controls, call the card's own handlers and then read the tables back, either
// through db::Table or with dbfread.
class ClienteTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        makeConfig();
        FCliente = new TFCliente;
    }
    void TearDown() override
    {
        // The reverse of SetUp: the card goes first, while what the base fixture set up is still
        // there, and the global is cleared so that no dangling pointer outlives the test.
        delete FCliente;
        FCliente = nullptr;
        StartupFixture::TearDown();
    }
    // The card as the program shows it, without waiting in its loop.
    bool open(int nuovo)
    {
        // 1 opens a card for a new customer, any other value the existing one, whose row must
        // already be in the work table CLIENTE. When Prepara refuses, nothing is shown and the
        // caller gets false.
        if (!FCliente->Prepara(nuovo == 1 ? ContoDaAprire::Nuovo() : ContoDaAprire::Esistente(0)))
            return false;
        FCliente->show();
        FCliente->activateWindow();
        // The tests ask hasFocus(), which is true only in the active window, so the activation is
        // waited for and not just requested.
        EXPECT_TRUE(QTest::qWaitForWindowActive(FCliente));
        return true;
    }
    void addAgent(const QString &name, int numReg, const QStringList &zones, const QString &note = {})
    {
        db::Table t(&FDB->Database, QStringLiteral("AGENTI"));
        t.open();
        t.append();
        t.fieldByName("AGENTE").setString(name);
        // Zones go to ZONA1, ZONA2 and so on by position. An empty string keeps its place, so {"",
        // "SUD"} puts SUD in ZONA2 with ZONA1 blank.
        for (int i = 0; i < zones.size(); ++i)
            t.fieldByName(QStringLiteral("ZONA%1").arg(i + 1)).setString(zones.at(i));
        t.fieldByName("COMMENTO").setString(note);
        t.fieldByName("NUMREG").setInteger(numReg);
        t.post();
    }
    void addCustomer(int code, const QString &name)
    {
        // The row is written straight into the archive, with the code the caller gives: COUNTERS
        // is not touched, so the next free number does not move.
        db::Table t(&FDB->Database, QStringLiteral("CLIENTI"));
        t.open();
        t.append();
        t.fieldByName("CODICE").setInteger(code);
        t.fieldByName("NOME").setString(name);
        t.post();
    }
    // The stored row of a code, through our engine.
    QString stored(int code, const QString &column)
    {
        // Opened on the CODICE index, which findKey searches. A table opened anew at each call
        // reads what is stored, not what the card holds.
        db::Table t(&FDB->Database, QStringLiteral("CLIENTI"), QStringLiteral("CODICE"));
        t.open();
        // A missing row gets a text of its own, so a test can tell it from a row whose column is
        // empty. Values come back as text: a logical as "True", a number with the decimal comma.
        if (!t.findKey(code))
            return QStringLiteral("<assente>");
        return t.fieldByName(column).asString();
    }
    int rows(const QString &table)
    {
        db::Table t(&FDB->Database, table);
        t.open();
        return t.recordCount();
    }
};

TEST_F(ClienteTest, VatCheckWorkedExampleAndLimits)
{
    struct Case {
        QString text;
        bool passes;
    };
    // In the first full number the even digits 2, 4, 6, 8, 0 are doubled, less 9 when over 9: 4 +
    // 8 + 3 + 7 + 0 = 22. The sum 47 needs 3 to reach 50. An empty text passes, as the number is
    // optional, and spaces around it are ignored.
    const Case cases[] = {
        {"", true},
        {"12345678903", true}, // odd 25 + even 22 = 47: check digit 3
        {"12345678901", false},
        {"1234567890", false}, // the tenth position is its own check: 0 is not 3
        {"00000000000", true},
        {"123456789", false}, // too short to judge
        {"1234567A903", false},
        {" 12345678903 ", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckPartitaIva(c.text), c.passes) << c.text.toStdString();
}

TEST_F(ClienteTest, VatCheckAgreesWithStdnum)
{
    // Half of the numbers get a right check digit; stdnum.it.iva also checks the office code.
    const peers::Result r = peers::python(QStringLiteral(R"PY(
import random
from stdnum import luhn
from stdnum.it import iva
random.seed(20261214)
for i in range(400):
    n = ''.join(random.choice('0123456789') for _ in range(10))
    n += luhn.calc_check_digit(n) if i % 2 else random.choice('0123456789')
    print(n, int(luhn.is_valid(n)), int(iva.is_valid(n)))
)PY"));
    // Without a Python that has stdnum the script fails, and the test stops here with its error
    // text instead of comparing nothing.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromLatin1(r.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 400);
    // Counts the numbers stdnum.it.iva accepts, so that the one-way check below cannot pass for
    // want of cases.
    int ivaValid = 0;
    for (const QString &line : lines) {
        const QStringList f = line.split(' ');
        const bool ours = CheckPartitaIva(f.at(0));
        // Against the plain Luhn check the agreement must hold both ways, for right and wrong
        // numbers. A random last digit can be right too, so the expected answer is stdnum's and
        // not the parity of i.
        EXPECT_EQ(ours, f.at(1) == "1") << line.toStdString();
        // Here only one direction is asked: what iva accepts we must accept. The reverse would
        // fail for a number with a good check digit and an office code that does not exist.
        if (f.at(2) == "1") {
            ++ivaValid;
            EXPECT_TRUE(ours) << line.toStdString();
        }
    }
    EXPECT_GT(ivaValid, 0);
}

TEST_F(ClienteTest, WrongVatAsksAndNoKeepsTheCardOpen)
{
    ASSERT_TRUE(open(1));
    type(FCliente->DbNome, "Bar Sport");
    type(FCliente->dbpiva, "12345678901");
    // The answer is queued before the click, because the question is asked and answered inside
    // BSalvaClick.
    dialogs.expectConfirm("Partita IVA errata!\nSalvare comunque?", false);
    FCliente->BSalvaClick();
    EXPECT_EQ(rows("CLIENTI"), 0);
    EXPECT_TRUE(FCliente->isVisible());
    // The VAT field is on the second page, so a refusal must also bring that page forward before
    // the field can take the focus.
    EXPECT_EQ(FCliente->ts->currentIndex(), 1);
    EXPECT_TRUE(FCliente->dbpiva->hasFocus());

    // Enter on the question, from the card's "Salva", is the way back as well.
    dialogs.expectEnter(plat::DialogKind::Confirm, "Partita IVA errata!");
    QTest::mouseClick(FCliente->BSalva, Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(rows("CLIENTI"), 0);
    EXPECT_TRUE(FCliente->isVisible());

    // The third time the answer is yes: the wrong number is stored as typed, and under code 1, so
    // the two refused attempts used up no code.
    dialogs.expectConfirm("Partita IVA errata!", true);
    FCliente->BSalvaClick();
    EXPECT_FALSE(FCliente->isVisible());
    EXPECT_EQ(stored(1, "PIVACF"), "12345678901");
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(ClienteTest, NewCustomerWithTownFromTheListReadsBackWithDbfread)
{
    ASSERT_TRUE(open(1));
    EXPECT_EQ(FCliente->windowTitle(), "Nuovo Cliente");
    EXPECT_FALSE(FCliente->BSalva->isEnabled());
    EXPECT_EQ(FCliente->dbdist1->text(), "IDEM");
    EXPECT_EQ(FCliente->dblistino->currentText(), "1");
    EXPECT_EQ(FCliente->DBCodice->text(), "1");
    EXPECT_TRUE(FCliente->dbcitta->isVisibleTo(FCliente));
    EXPECT_FALSE(FCliente->dbcitt1->isVisibleTo(FCliente));

    // Spaces alone do not count as a name, so "Salva" stays disabled.
    type(FCliente->DbNome, "   ");
    EXPECT_FALSE(FCliente->BSalva->isEnabled());
    type(FCliente->DbNome, "Caffè Niccolò € Più");
    EXPECT_TRUE(FCliente->BSalva->isEnabled());
    type(FCliente->dbnome1, "di Gianluca Sà");
    type(FCliente->DBIndirizzo, "Via Università 1");
    // Typed before the town is chosen, so that the 09071 read below can only have come from the
    // list.
    type(FCliente->DBCap, "99999");
    choose(FCliente->dbcitta, "ABBASANTA"); // the list overwrites province and postcode
    EXPECT_EQ(FCliente->dbprov->text(), "OR");
    EXPECT_EQ(FCliente->DBCap->text(), "09071");
    type(FCliente->dbcodfisc, "rssmra80a01h501u");
    EXPECT_EQ(FCliente->dbcodfisc->text(), "RSSMRA80A01H501U");
    type(FCliente->dbpiva, "12345678903");
    type(FCliente->dbsconto, "12,5");
    // The amount has a decimal comma. Leaving the field is what makes the card read it, and
    // dbfread must then give 12.5.
    leave(FCliente->dbsconto);
    type(FCliente->dbdare, "1234,56789");
    leave(FCliente->dbdare);
    FCliente->DBNote->setPlainText("Consegna al mattino\nSconto € 5 già applicato");
    FCliente->BSalvaClick();
    EXPECT_FALSE(FCliente->isVisible());

    const QJsonArray rowsRead = readDbf(dir.dati() + "/CLIENTI.DBF");
    ASSERT_EQ(rowsRead.size(), 1);
    const QJsonObject c = rowsRead.at(0).toObject();
    EXPECT_EQ(c["NOME"].toString(), "Caffè Niccolò € Più");
    EXPECT_EQ(c["CLIENT1"].toString(), "di Gianluca Sà");
    EXPECT_EQ(c["ADDRESS"].toString(), "Via Università 1");
    EXPECT_EQ(c["CITTA"].toString(), "ABBASANTA");
    EXPECT_EQ(c["PROV"].toString(), "OR");
    EXPECT_EQ(c["CAP"].toString(), "09071");
    EXPECT_EQ(c["CODFISC"].toString(), "RSSMRA80A01H501U");
    EXPECT_EQ(c["DESTINAZIO"].toString(), "IDEM");
    EXPECT_EQ(c["CODICE"].toDouble(), 1);
    EXPECT_EQ(c["LISTINO"].toDouble(), 1);
    EXPECT_EQ(c["ISESIVA"].toBool(), false);
    EXPECT_EQ(c["DETING"].toBool(), false);
    EXPECT_DOUBLE_EQ(c["SCONTO"].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(c["DARE"].toDouble(), 1234.56789);
    // The line break typed as a single newline is stored as carriage return and newline.
    EXPECT_EQ(c["NOTE"].toString(), "Consegna al mattino\r\nSconto € 5 già applicato");
    // Asking with 0 reads the next number without taking it. 2 shows that the save used up number
    // 1.
    EXPECT_EQ(NextCounter(FDB->Database, "CLIENTI", 0), 2);
    // The work table keeps its row after a save, unlike after "Annulla".
    EXPECT_EQ(rows("CLIENTE"), 1);
}

TEST_F(ClienteTest, ZoneDecidesTheAgentByZoneColumnsOnly)
{
    // Stored order matters: the later row wins. "Rossi" has number 2 and no zone "2"; "EST" is
    // also an agent's name and note, never a zone of his.
    addAgent("Verdi", 7, {"2", "NORD"});
    // The note "NORD" is a decoy: a search that also looked at COMMENTO would give NORD to Rossi,
    // the later row, instead of Verdi.
    addAgent("Rossi", 2, {"OVEST"}, "NORD");
    addAgent("Bianchi", 3, {"SUD", "", "EST"});
    addAgent("EST", 4, {"CENTR"}, "EST");
    // SUD is also Bianchi's first zone. Neri is stored later, so he wins it, though it stands in
    // his second column.
    addAgent("Neri", 5, {"", "SUD"});
    struct Case {
        QString zone;
        QString agent;
        QString number;
    };
    // The empty zone must give no agent, even though Bianchi and Neri each have a blank zone
    // column that an unguarded comparison would match.
    const Case cases[] = {
        {"2", "Verdi", "7"},     {"NORD", "Verdi", "7"}, {"SUD", "Neri", "5"},
        {"EST", "Bianchi", "3"}, {"", "", ""},
    };
    // Each pass saves one new customer, and codes start from 1, so this count is also the code of
    // the row just stored.
    int code = 0;
    for (const Case &c : cases) {
        ASSERT_TRUE(open(1));
        QStringList items;
        for (int i = 0; i < FCliente->DBZona->count(); ++i)
            items << FCliente->DBZona->itemText(i);
        // The list runs agent by agent and, within each, column by column. Blank columns are
        // skipped and a repeated zone stays twice, after one empty entry at the top.
        EXPECT_EQ(items, (QStringList{"", "2", "NORD", "OVEST", "SUD", "EST", "CENTR", "SUD"}));
        type(FCliente->DbNome, "Cliente zona " + c.zone);
        // For SUD this picks the first of the two entries, the one that comes from Bianchi, yet
        // the agent must be Neri: the zone's text decides, not the entry's position.
        choose(FCliente->DBZona, c.zone);
        FCliente->BSalvaClick();
        ++code;
        EXPECT_EQ(stored(code, "ZONA"), c.zone);
        EXPECT_EQ(stored(code, "AGENTE"), c.agent) << c.zone.toStdString();
        EXPECT_EQ(stored(code, "NUMAGE"), c.number) << c.zone.toStdString();
    }
}

TEST_F(ClienteTest, CodeTakenWhileTheCardIsOpenIsNeverOverwritten)
{
    struct Case {
        bool counterMoved; // the import took the code through the counter; else older data held it
    };
    // Both passes must end alike: the imported customer keeps code 1 and the typed one moves to 2.
    for (const Case c : {Case{true}, Case{false}}) {
        {
            // Both passes start from no customers and a counter at 0, so the card proposes code 1
            // each time. The inner scope ends these two tables before the card opens.
            db::Table t(&FDB->Database, "CLIENTI");
            t.open();
            t.emptyTable();
            db::Table k(&FDB->Database, "COUNTERS");
            k.open();
            k.first();
            k.edit();
            k.fieldByName("CLIENTI").setInteger(0);
            k.post();
        }
        ASSERT_TRUE(open(1));
        EXPECT_EQ(FCliente->DBCodice->text(), "1");
        // The handheld import runs meanwhile and stores customer 1.
        const int imported = c.counterMoved ? NextCounter(FDB->Database, "CLIENTI", 1) : 1;
        addCustomer(imported, "Importato dal palmare");
        type(FCliente->DbNome, "Scritto a mano");
        FCliente->BSalvaClick();
        EXPECT_EQ(stored(1, "NOME"), "Importato dal palmare");
        EXPECT_EQ(stored(2, "NOME"), "Scritto a mano");
        // The card must report the code it really stored, not the 1 it showed on opening.
        EXPECT_EQ(FCliente->codice(), 2);
        EXPECT_EQ(rows("CLIENTI"), 2);
        EXPECT_EQ(NextCounter(FDB->Database, "CLIENTI", 0), 3);
    }
}

TEST_F(ClienteTest, ModifyKeepsCodeAndColumnsNotOnTheCard)
{
    // Code 5 is written without the counter, which is why the next number is still 1 at the end:
    // modifying a customer takes none.
    addCustomer(5, "Vecchio Nome");
    {
        db::Table t(&FDB->Database, "CLIENTI");
        t.open();
        t.first();
        t.edit();
        // BOLLI and CASUALE are set here and never through the card. They must survive the trip
        // from the archive to the work table and back.
        t.fieldByName("BOLLI").setBoolean(true);
        t.fieldByName("CASUALE").setString("Vendita");
        t.fieldByName("PROV").setString("RM");
        t.fieldByName("CAP").setString("00100");
        t.fieldByName("CITTA").setString("Frazione Fuori Elenco"); // not in LOCALITA
        t.post();
    }
    // Copies the row with CODICE 5 from CLIENTI to CLIENTE. This must come before open(0), which
    // edits the row in the work table.
    ArchiveToWork(FDB->Database, "CLIENTI", "CLIENTE", 5, "CODICE");
    ASSERT_TRUE(open(0));
    EXPECT_EQ(FCliente->windowTitle(), "Modifica Cliente");
    EXPECT_TRUE(FCliente->BSalva->isEnabled());
    EXPECT_EQ(FCliente->dbprov->text(), "RM"); // opening never rewrites province and postcode
    type(FCliente->DbNome, "Nuovo Nome");
    FCliente->BSalvaClick();
    EXPECT_EQ(rows("CLIENTI"), 1);
    EXPECT_EQ(stored(5, "NOME"), "Nuovo Nome");
    EXPECT_EQ(stored(5, "BOLLI"), "True");
    EXPECT_EQ(stored(5, "CASUALE"), "Vendita");
    EXPECT_EQ(stored(5, "CAP"), "00100");
    // A town that is not in the list is kept as it was, not blanked for want of a matching entry.
    EXPECT_EQ(stored(5, "CITTA"), "Frazione Fuori Elenco");
    EXPECT_EQ(NextCounter(FDB->Database, "CLIENTI", 0), 1);
}

TEST_F(ClienteTest, AnnullaLeavesNoTrace)
{
    ASSERT_TRUE(open(1));
    type(FCliente->DbNome, "Mai salvato");
    FCliente->SpeedButton4Click();
    EXPECT_FALSE(FCliente->isVisible());
    EXPECT_EQ(rows("CLIENTI"), 0);
    // Cancelling also empties the work table, so nothing of this card can turn up in the next one.
    EXPECT_EQ(rows("CLIENTE"), 0);
    // The card showed a code while open, but a number is taken only by saving: the next one is
    // still 1.
    EXPECT_EQ(NextCounter(FDB->Database, "CLIENTI", 0), 1);
}

TEST_F(ClienteTest, TownListSwitchedOffGivesAPlainEditAndNoList)
{
    // Ticked after the card is built but before it opens, so the setting has to be honoured at
    // opening, not at construction.
    FConfig->ccomuni->setChecked(true);
    ASSERT_TRUE(open(1));
    EXPECT_FALSE(FCliente->dbcitta->isVisibleTo(FCliente));
    EXPECT_TRUE(FCliente->dbcitt1->isVisibleTo(FCliente));
    // With the list switched off its table is not even opened.
    EXPECT_FALSE(FCliente->TLocalita.active());
    type(FCliente->DbNome, "Ferramenta");
    type(FCliente->dbcitt1, "Borgo Nuovo");
    // Typed in small letters and stored as RM below. No list fills province and postcode here, so
    // what is typed stays.
    type(FCliente->dbprov, "rm");
    type(FCliente->DBCap, "00010");
    // Enter on the town goes to the province, not to the telephone.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    FCliente->dbcitt1->setFocus();
    QApplication::sendEvent(FCliente->dbcitt1, &enter);
    EXPECT_TRUE(FCliente->dbprov->hasFocus());
    FCliente->BSalvaClick();
    EXPECT_EQ(stored(1, "CITTA"), "Borgo Nuovo");
    EXPECT_EQ(stored(1, "PROV"), "RM");
    EXPECT_EQ(stored(1, "CAP"), "00010");
}

TEST_F(ClienteTest, EnterChainCrossesThePages)
{
    ASSERT_TRUE(open(1));
    // One event on the stack serves for every key press: sendEvent delivers it at once and, unlike
    // postEvent, does not take ownership.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    FCliente->DBIndirizzo->setFocus();
    QApplication::sendEvent(FCliente->DBIndirizzo, &enter);
    EXPECT_TRUE(FCliente->dbcitta->hasFocus());
    // The last field of the first page. Enter here must change page before it moves the focus,
    // since a widget on a hidden page cannot take it.
    FCliente->dbdist2->setFocus();
    QApplication::sendEvent(FCliente->dbdist2, &enter);
    EXPECT_EQ(FCliente->ts->currentIndex(), 1);
    EXPECT_TRUE(FCliente->PF->isVisible());
    EXPECT_FALSE(FCliente->PA->isVisible());
    EXPECT_TRUE(FCliente->dbpiva->hasFocus());
    FCliente->dbisesiva->setFocus();
    QApplication::sendEvent(FCliente->dbisesiva, &enter);
    EXPECT_TRUE(FCliente->DBPagamento->hasFocus()); // the exemption reason is disabled
    QApplication::sendEvent(FCliente->DBPagamento, &enter);
    // The last link of the chain: from here Enter goes back to the first page and to the name. The
    // event is sent straight to the field, whether or not it has the focus.
    QApplication::sendEvent(FCliente->dbdare, &enter);
    EXPECT_EQ(FCliente->ts->currentIndex(), 0);
    EXPECT_TRUE(FCliente->DbNome->hasFocus());
    FCliente->SpeedButton4Click();
}

TEST_F(ClienteTest, ExemptionFillsTheDefaultReasonOnce)
{
    FConfig->Esiva = "Art. 8 c.1 lett. c) D.P.R. 633/72";
    ASSERT_TRUE(open(1));
    EXPECT_FALSE(FCliente->dbesiva->isEnabled());
    FCliente->dbisesiva->click();
    EXPECT_TRUE(FCliente->dbesiva->isEnabled());
    EXPECT_EQ(FCliente->dbesiva->text(), "Art. 8 c.1 lett. c) D.P.R. 633/72");
    // Taking the tick off disables the reason but does not erase it.
    FCliente->dbisesiva->click();
    EXPECT_FALSE(FCliente->dbesiva->isEnabled());
    EXPECT_EQ(FCliente->dbesiva->text(), "Art. 8 c.1 lett. c) D.P.R. 633/72");
    type(FCliente->DbNome, "Esportatore");
    // The third click: on, off, on again, so the customer is saved as exempt.
    FCliente->dbisesiva->click();
    FCliente->BSalvaClick();
    EXPECT_EQ(stored(1, "ISESIVA"), "True");
    EXPECT_EQ(stored(1, "MOTESIVA"), "Art. 8 c.1 lett. c) D.P.R. 633/72");
}

// The thousands dot, as an Italian user types an amount, is read, not refused.
TEST_F(ClienteTest, AmountsTypedWithTheThousandsDot)
{
    ASSERT_TRUE(open(1));
    type(FCliente->DbNome, "Migliaia");
    FCliente->dbspesei->setFocus();
    type(FCliente->dbspesei, "1.234,50");
    leave(FCliente->dbspesei);
    EXPECT_EQ(dialogs.pending(), 0);
    FCliente->BSalvaClick();
    // The dot is dropped and the comma read as the decimal sign: 1.234,50 is 1234.5. As text the
    // stored number loses its final zero.
    EXPECT_EQ(stored(1, "SPESEI"), "1234,5");
}

TEST_F(ClienteTest, NumbersThatDoNotFitTheirColumnAreRefusedAtEntry)
{
    ASSERT_TRUE(open(1));
    type(FCliente->DbNome, "Sconti");
    // A valid figure entered first, the one the field must go back to after each refusal.
    type(FCliente->dbsconto, "10");
    leave(FCliente->dbsconto);
    struct Case {
        QLineEdit *edit;
        QString typed;
        QString message;
    };
    // The column N(7,2) is seven characters wide, with two for decimals and one for the point.
    // That leaves four for the whole part, and 12345 has five digits.
    const Case cases[] = {
        {FCliente->dbsconto, "12,345", "Sconto %: valore non ammesso"}, // would be stored 12,35
        {FCliente->dbsconto, "12345", "Sconto %: valore non ammesso"},  // wider than N(7,2)
        {FCliente->dbsconto, "dieci", "Sconto %: valore non ammesso"},
        {FCliente->dbspesei, "1,0000001", "Spese Incasso: valore non ammesso"},
    };
    for (const Case &c : cases) {
        c.edit->setFocus();
        // What the field must show again after the refusal: 10 for the discount, nothing for the
        // collection charge, not yet filled in.
        const QString before = c.edit->text();
        // Queued before the field is left, because the message comes up inside leave().
        dialogs.expectError(c.message);
        type(c.edit, c.typed);
        leave(c.edit);
        EXPECT_EQ(c.edit->text(), before) << c.typed.toStdString();
        EXPECT_EQ(dialogs.pending(), 0) << c.typed.toStdString();
    }
    // Salva pressed with the bad text still in the field: refused, nothing stored.
    dialogs.expectError("con al massimo 2 decimali");
    type(FCliente->dbsconto, "7,125");
    // The field is not left first: "Salva" itself has to check the text still being typed. The
    // refusal also puts 10 back, so the second press saves that.
    FCliente->BSalvaClick();
    EXPECT_EQ(rows("CLIENTI"), 0);
    EXPECT_EQ(FCliente->dbsconto->text(), "10");
    FCliente->BSalvaClick();
    EXPECT_EQ(stored(1, "SCONTO"), "10");
    EXPECT_EQ(stored(1, "SPESEI"), "");
}

namespace {

// The card keeps its size and the place of the notes whichever tab is chosen, by click or key.
TEST_F(ClienteTest, CardKeepsItsSizeAcrossTabs)
{
    ASSERT_TRUE(open(1));
    // The pending layout work is done before measuring, so that the reference size is the settled
    // one.
    QApplication::processEvents();
    const QSize grandezza = FCliente->size();
    const QPoint note = FCliente->DBNote->mapTo(FCliente, QPoint(0, 0));
    // Both directions are tried, and the round ends on page 1 because the fields of PF measured
    // below must be visible.
    for (int tab : {1, 0, 1}) {
        FCliente->ts->setCurrentIndex(tab);
        QApplication::processEvents();
        EXPECT_EQ(FCliente->size(), grandezza) << tab;
        EXPECT_EQ(FCliente->DBNote->mapTo(FCliente, QPoint(0, 0)), note) << tab;
        EXPECT_EQ(FCliente->PF->isVisible(), tab == 1);
        EXPECT_EQ(FCliente->PA->isVisible(), tab == 0);
    }
    EXPECT_LE(grandezza.height(), 600); // the card fits an 800 x 600 screen
    // Every field of the taller page is shown whole.
    for (QWidget *w : FCliente->PF->findChildren<QWidget *>()) {
        if (w->isVisible()) {
            // Either of the two hints is enough, so the smaller one is the limit. A field lower
            // than that would be cut off.
            EXPECT_GE(w->height(), std::min(w->sizeHint().height(), w->minimumSizeHint().height()))
                << w->objectName().toStdString();
        }
    }
    FCliente->SpeedButton4Click();
}

} // namespace

// A discount no document takes (every editor refuses a document whose discount lies outside 0 to
// 100) is refused by the card too, in the editors' words, when the field is left and at "Salva";
// nothing of it is stored (read back with dbfread).
TEST_F(ClienteTest, ADiscountNoDocumentTakesIsRefusedInTheEditorsWords)
{
    ASSERT_TRUE(open(1));
    type(FCliente->DbNome, "Sconti fuori misura");
    FCliente->ts->setCurrentIndex(1);
    type(FCliente->dbsconto, "10");
    leave(FCliente->dbsconto);
    // Only %1 is replaced. The lone percent signs are not place markers and stay in the text.
    const QString parole = QStringLiteral("è %1 %, ma uno sconto deve essere compreso tra 0 e 100 %.");
    // All three fit the column in width and decimals, so it is the range that refuses them. 100,01
    // is the smallest step above the limit with two decimals.
    for (const char *digitato : {"150", "-5", "100,01"}) {
        SCOPED_TRACE(digitato);
        FCliente->dbsconto->setFocus();
        dialogs.expectError(QStringLiteral("Lo \"Sconto %\" del cliente ") + parole.arg(QLatin1String(digitato)));
        type(FCliente->dbsconto, QLatin1String(digitato));
        leave(FCliente->dbsconto);
        EXPECT_EQ(FCliente->dbsconto->text().toStdString(), "10");
        EXPECT_EQ(dialogs.pending(), 0);
    }
    // "Salva" pressed with 150 still in the field: refused, nothing stored.
    dialogs.expectError(parole.arg(150));
    type(FCliente->dbsconto, "150");
    FCliente->BSalvaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(readDbf(dir.dati() + "/CLIENTI.DBF").isEmpty());
    // The whole range is taken.
    type(FCliente->dbsconto, "100");
    // 100 is stored where 100,01 was refused: the upper limit belongs to the range.
    FCliente->BSalvaClick();
    const QJsonArray salvati = readDbf(dir.dati() + "/CLIENTI.DBF");
    ASSERT_EQ(salvati.size(), 1);
    EXPECT_EQ(salvati[0].toObject()["SCONTO"].toDouble(), 100);
}
