/*
 * Drives the customer picker through its own edit boxes and buttons against four CLIENTI rows, and
 * reads the outcome from the grid, CodiceScelto and the dialog result. The fixture opens the
 * database first, then builds the picker on it and adds the rows, so a test has to call
 * FormActivate before the list can be read. From there a change of text in a box narrows the list,
 * with no search button in between. The two static handlers, ApriScheda and ApriVendite, stand
 * where the card and the sales windows would open and are shared by all pickers, so they are
 * cleared after each test.
 */
#include "foundation/cards/arccli.h"
#include "StartupFixture.h"
#include "platform/DBGrid.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class ArccliTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        picker = new TFArccli(&FDB->Database);
        // The codes go in out of order (12, 7, 31, 4), so a list sorted by code could not pass for
        // one in stored order.
        cliente(12, "Rossi Mario", "01234567890");
        cliente(7, "D'Angelo Sara", "09876543210");
        cliente(31, "Rossini S.r.l.", "01299999999");
        cliente(4, "Bianchi Luca", "RSSMRA80A01H501U");
    }
    void TearDown() override
    {
        delete picker;
        // The handlers set in CardAndStatistics capture locals of that test by reference, so they
        // must not outlive it.
        TFArccli::ApriScheda = nullptr;
        TFArccli::ApriVendite = nullptr;
        StartupFixture::TearDown();
    }

    void cliente(int codice, const char *nome, const char *piva)
    {
        db::Table t(&FDB->Database, QStringLiteral("CLIENTI"));
        t.open();
        t.append();
        t["CODICE"].setInteger(codice);
        t["NOME"].setString(QString::fromUtf8(nome));
        t["PIVACF"].setString(QLatin1String(piva));
        t.post();
    }

    // Reads column 0 of the grid row by row, so both the filter and the order on screen are
    // compared.
    QStringList codici() const
    {
        QStringList out;
        for (int r = 0; r < picker->g1->model()->rowCount(); ++r)
            out << picker->g1->cellText(r, 0);
        return out;
    }

    TFArccli *picker = nullptr;
};

} // namespace

TEST_F(ArccliTest, Searches)
{
    picker->FormActivate();
    EXPECT_EQ(codici(), (QStringList{"12", "7", "31", "4"})); // stored order
    struct Case {
        QString codice, nome, piva;
        QStringList attesi;
    };
    // The boxes combine: "Rossi" matches the beginning of "Rossi Mario" and "Rossini S.r.l.", and
    // adding "0123" drops 31, whose number begins with 0129.
    const Case cases[] = {
        {"", "Rossi", "", {"12", "31"}},
        {"", "Rossi", "0123", {"12"}}, // inside both ranges
        {"", "D'Angelo", "", {"7"}},   // a typed quote stays a quote
        {"", "D'", "' OR '1'='1", {}},
        {"31", "", "", {"31"}},
        {" 7 ", "", "", {"7"}},
        {"31", "Bianchi", "", {}},
        {"3'1", "", "", {}}, // not a number: nobody
        {"1 OR 1=1", "", "", {}},
        {"", "", "", {"12", "7", "31", "4"}},
    };
    for (const Case &c : cases) {
        // Each case sets all three boxes, so nothing typed for the case before is left when the
        // list is read.
        picker->ECodice->setText(c.codice);
        picker->ECerca->setText(c.nome);
        picker->ecodedue->setText(c.piva);
        EXPECT_EQ(codici(), c.attesi)
            << c.codice.toStdString() << "|" << c.nome.toStdString() << "|" << c.piva.toStdString();
    }
}

TEST_F(ArccliTest, ActivationKeepsOnlyTheCodeSearch)
{
    picker->FormActivate();
    picker->ECodice->setText(QStringLiteral("12"));
    picker->ECerca->setText(QStringLiteral("Z"));
    picker->ecodedue->setText(QStringLiteral("9"));
    picker->FormActivate();
    EXPECT_EQ(picker->ECodice->text(), "12");
    EXPECT_EQ(picker->ECerca->text(), "");
    EXPECT_EQ(picker->ecodedue->text(), "");
    EXPECT_EQ(codici(), QStringList{"12"});
}

TEST_F(ArccliTest, ChoosingClosesWithTheCodeLeavingDoesNot)
{
    picker->FormActivate();
    picker->ECerca->setText(QStringLiteral("Nessuno"));
    picker->baggiungi->click(); // empty list: nothing happens
    EXPECT_TRUE(picker->TTable->active());
    EXPECT_EQ(picker->CodiceScelto, "");
    picker->ECerca->setText(QStringLiteral("Bian"));
    EXPECT_EQ(codici(), QStringList{"4"});
    picker->baggiungi->click();
    EXPECT_EQ(picker->CodiceScelto, "4");
    EXPECT_EQ(picker->result(), int(QDialog::Accepted));
    EXPECT_FALSE(picker->TTable->active());

    // Activating again opens the list anew and must clear the "4" chosen before, or leaving with
    // RxSpeedButton4 would hand back an old choice.
    picker->FormActivate();
    EXPECT_EQ(picker->CodiceScelto, "");
    picker->RxSpeedButton4->click();
    EXPECT_EQ(picker->CodiceScelto, "");
    EXPECT_EQ(picker->result(), int(QDialog::Rejected));
}

TEST_F(ArccliTest, CardAndStatistics)
{
    std::vector<int> schede;
    TFArccli::ApriScheda = [&](const ContoDaAprire &conto) {
        schede.push_back(conto.nuovo ? 1 : 0);
        if (conto.nuovo) {
            // The handler stores customer 40 itself, so seeing 40 in the list shows that the
            // picker reads the table again after the handler returns.
            cliente(40, "Nuovo Cliente", "");
        } else {
            // CLIENTE is another table than CLIENTI: when the card opens it must already hold the
            // row of the chosen customer.
            db::Table w(&FDB->Database, QStringLiteral("CLIENTE"));
            w.open();
            EXPECT_EQ(w["NOME"].asString(), "Rossi Mario");
            EXPECT_EQ(conto.codice, 12);
        }
    };
    int vendite = -1;
    QString nomeVendite;
    TFArccli::ApriVendite = [&](int codice, const QString &nome) {
        vendite = codice;
        nomeVendite = nome;
    };
    picker->FormActivate();
    picker->RxSpeedButton5->click(); // Nuovo: in the list at once and can be chosen
    EXPECT_EQ(codici(), (QStringList{"12", "7", "31", "4", "40"}));
    // Narrows the list to customer 12 alone, so the card and the sales button both act on that
    // row.
    picker->ECerca->setText(QStringLiteral("Rossi M"));
    picker->RxSpeedButton6->click();
    picker->bvendite->click();
    EXPECT_EQ(schede, (std::vector<int>{1, 0}));
    EXPECT_EQ(vendite, 12);
    EXPECT_EQ(nomeVendite, "Rossi Mario");
    picker->ECerca->setText(QStringLiteral("Nuovo"));
    picker->baggiungi->click();
    EXPECT_EQ(picker->CodiceScelto, "40");
}
