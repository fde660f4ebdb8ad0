// "S&contrino" of the till against the simulated register on a pseudo-terminal: a receipt that
// goes through stores the sale; a refusal leaves it open and unsaved.
#include "BancoFixture.h"
#include "CassaPty.h"
#include "CassaRegisterSim.h"

#include <QJsonArray>
#include <QTest>
#include <QTimer>

namespace {

class BancoCassaTest : public BancoFixture {
  protected:
    void SetUp() override
    {
        BancoFixture::SetUp();
        ASSERT_TRUE(pty.ok());
        writeIni(QStringLiteral("[REGCASSA]\r\nSERIALE=1\r\nDEVICE=%1\r\nMARCA=1\r\n")
                     .arg(pty.slave())
                     .toLatin1());
    }
    // Runs the event loop with the register answering until the link is idle again (bounded).
    bool finoAllaFine(TFBanco *f, CassaRegisterSim &sim)
    {
        QTimer servizio;
        QObject::connect(&servizio, &QTimer::timeout, [&sim] { sim.service(0); });
        servizio.start(5);
        return QTest::qWaitFor([f] { return f->BCassa->isEnabled(); }, 60000);
    }

    CassaPty pty;
};

} // namespace

TEST_F(BancoCassaTest, ReceiptDoneStoresTheSale)
{
    TFBanco *f = apriBanco();
    scansiona(QStringLiteral("8001234567890"));
    scansiona(QStringLiteral("2001230004509"));
    CassaRegisterSim sim(cassa::Family::Olivetti, pty.master());
    f->BCassaClick();
    EXPECT_FALSE(f->BCassa->isEnabled());
    EXPECT_FALSE(f->BUscita->isEnabled());
    EXPECT_FALSE(f->gvendita->isEnabled());
    ASSERT_TRUE(finoAllaFine(f, sim));
    EXPECT_TRUE(sim.problems.isEmpty()) << sim.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sim.transcript, (QStringList{"1322", "1325|12,20|VITE 10 MM|22||0", "1325|4,50|PANE AL KG|4||0",
                                           "1332", "1329|16,70|CONTANTI", "1323", "912|1"}));
    EXPECT_TRUE(f->isHidden());
    const QJsonArray teste = leggi(QStringLiteral("BANCO"));
    ASSERT_EQ(teste.size(), 1);
    EXPECT_DOUBLE_EQ(teste[0].toObject()["TOTALE"].toDouble(), 16.70);
    EXPECT_EQ(righeDi(QStringLiteral("ARCART_D"), 1).size(), 2);
}

TEST_F(BancoCassaTest, EndOfSaleCodeSendsTheSaleAndARefusalLeavesItUnsaved)
{
    TFBanco *f = apriBanco();
    scansiona(QStringLiteral("8009999999990"));
    {
        CassaRegisterSim rifiuta(cassa::Family::Olivetti, pty.master(), {SimFault::Nak, 1});
        dialogs.expectError(QStringLiteral("(NAK)"));
        scansiona(CodiceFineVendita); // adds no line: it presses "S&contrino"
        ASSERT_TRUE(finoAllaFine(f, rifiuta));
    }
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(f->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("BANCO")).size(), 0);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_D")).size(), 0);
    f->TElementi.first();
    f->TElementi.next();
    EXPECT_TRUE(f->TElementi["DESCRIZION"].asString().isEmpty());

    // Sent again, it goes through and is stored once.
    CassaRegisterSim sim(cassa::Family::Olivetti, pty.master());
    f->BCassaClick();
    ASSERT_TRUE(finoAllaFine(f, sim));
    EXPECT_TRUE(f->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("BANCO")).size(), 1);
    EXPECT_EQ(righeDi(QStringLiteral("ARCART_D"), 1).size(), 1);
}
