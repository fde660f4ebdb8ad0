// The link as the counter-sale form drives it: settings, the change prompt, the port, the timer
// that ticks the driver, the save at the end and the error boxes.
#include "CassaPty.h"
#include "CassaRegisterSim.h"
#include "TempFolder.h"
#include "platform/ScriptedDialogs.h"
#include "sales/register/CashRegister.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Joins a real link to a pseudo-terminal and scripted dialogs, and records its signals in
// m_running and m_saves. m_link is declared after m_pty and m_dialogs, so it is destroyed before
// them.
class CassaLink : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // usable slave device.
        ASSERT_TRUE(m_pty.ok());
        m_dialogs.install();
        m_settings.device = m_pty.slave();
        m_settings.marca = 1;
        QObject::connect(&m_link, &CashRegister::runningChanged, [this](bool on) { m_running << on; });
        QObject::connect(&m_link, &CashRegister::saveRequested, [this] { ++m_saves; });
    }

    static CassaSale sale()
    {
        CassaSale s;
        s.lines.push_back({QStringLiteral("PANE"), 2, 3.50, 0, 7.00, 22, QStringLiteral("1"), false});
        s.lines.push_back({QStringLiteral("LATTE"), 1, 5.50, 0, 5.50, 4, QStringLiteral("2"), false});
        return s;
    }

    // Runs the event loop with the register answering until the link is idle again (bounded).
    bool runToEnd(CassaRegisterSim &sim)
    {
        QTimer service;
        // The link gives no count of the bytes it wrote, so the total is 0: the register takes
        // what has arrived and does not wait. A frame that is still incomplete stays in its buffer
        // until a later timeout.
        QObject::connect(&service, &QTimer::timeout, [&sim] { sim.service(0); });
        service.start(5);
        // The wait processes events, which lets the register's timer and the link's own timer take
        // turns on this thread. False means the link was still running after 60 seconds.
        return QTest::qWaitFor([this] { return !m_link.isRunning(); }, 60000);
    }

    CassaPty m_pty;
    plat::ScriptedDialogs m_dialogs{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    CashRegister m_link;
    CashRegister::Settings m_settings;
    QList<bool> m_running;
    int m_saves = 0;
};

} // namespace

TEST_F(CassaLink, SettingsComeFromDatiIni)
{
    TempFolder dir;
    const QString ini = dir.file(QStringLiteral("Dati.ini"));
    // The ini file does not exist yet, so this first read shows the defaults.
    CashRegister::Settings s = CashRegister::readSettings(ini);
    EXPECT_EQ(s.device, QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(s.marca, 1);
    EXPECT_EQ(s.speed, 0);
    EXPECT_EQ(s.timeout, -1);
    EXPECT_FALSE(s.calcResto);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // SERIALE counts ports from 1 and the device name from 0, so 3 must come back as /dev/ttyS2.
    f.write("[REGCASSA]\r\nSERIALE=3\r\nMARCA=6\r\nSPEED=7\r\n[GENERALI]\r\nCALCRESTO=1\r\n");
    f.close();
    s = CashRegister::readSettings(ini);
    EXPECT_EQ(s.device, QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(s.marca, 6);
    EXPECT_EQ(s.speed, 7);
    EXPECT_TRUE(s.calcResto);
}

TEST_F(CassaLink, EachSpeedIndexReachesThePort)
{
    m_settings.marca = 5;
    for (int speed = 0; speed < 8; ++speed) {
        SCOPED_TRACE(speed);
        m_settings.speed = speed;
        m_link.setSettings(m_settings);
        ASSERT_TRUE(m_link.OpenCashRegister(sale()));
        ASSERT_TRUE(m_link.port().appliedSettings().has_value());
        EXPECT_EQ(*m_link.port().appliedSettings(), *plat::SerialPort::lineSettings(speed));
        // The line above checks what the port remembers, this one what reached the terminal.
        // baud() knows 2400, 9600 and 19200 and gives 0 for other rates, so a new rate in the
        // speed table needs a case there too.
        EXPECT_EQ(m_pty.baud(), plat::SerialPort::lineSettings(speed)->baud);
        m_link.CloseCashRegister();
        EXPECT_FALSE(m_link.port().isOpen());
    }
    // A hand-edited index outside the table still gets a raw line.
    m_settings.speed = 9;
    m_link.setSettings(m_settings);
    ASSERT_TRUE(m_link.OpenCashRegister(sale()));
    EXPECT_EQ(*m_link.port().appliedSettings(), *plat::SerialPort::lineSettings(0));
    m_link.CloseCashRegister();
}

TEST_F(CassaLink, RunEndsWithTheSaveAndThePortClosed)
{
    m_link.setSettings(m_settings);
    CassaRegisterSim sim(cassa::Family::Olivetti, m_pty.master());
    ASSERT_TRUE(m_link.Scontrino(sale(), 12.50));
    EXPECT_TRUE(m_link.isRunning());
    // Refused while the first run is active. The single save and the single true/false pair
    // checked below show that the second call left no trace.
    EXPECT_FALSE(m_link.Scontrino(sale(), 12.50)); // no second run over the first
    ASSERT_TRUE(runToEnd(sim));
    EXPECT_EQ(m_saves, 1);
    EXPECT_EQ(m_running, (QList<bool>{true, false}));
    EXPECT_FALSE(m_link.port().isOpen());
    EXPECT_TRUE(sim.problems.isEmpty()) << sim.problems.join(QLatin1Char('\n')).toStdString();
    // Fields are joined with a bar by the simulated register. The quantity text is filled for
    // PANE, 2 at 3,50, and empty for LATTE, whose quantity is 1. The payment is the 12,50 passed
    // to Scontrino, the sum of 7,00 and 5,50.
    EXPECT_EQ(sim.transcript, (QStringList{"1322", "1325|7,00|PANE|22|3,50 x 2|0", "1325|5,50|LATTE|4||0",
                                           "1332", "1329|12,50|CONTANTI", "1323", "912|1"}));
    EXPECT_TRUE(m_dialogs.shown().empty());
}

TEST_F(CassaLink, CashAskedShowsTheChangeAndIsSent)
{
    m_settings.calcResto = true;
    m_link.setSettings(m_settings);
    // 20 less 12,50 leaves 7,50, padded on the left to ten characters after the euro sign.
    m_dialogs.expectInput(QStringLiteral("Contanti"), QStringLiteral("20"))
        .expectInformation(QStringLiteral("RESTO:\r\r") + QChar(0x20AC) + QStringLiteral("      7,50"));
    CassaRegisterSim sim(cassa::Family::Olivetti, m_pty.master());
    ASSERT_TRUE(m_link.Scontrino(sale(), 12.50));
    ASSERT_TRUE(runToEnd(sim));
    EXPECT_EQ(m_saves, 1);
    // The register gets the cash handed over, 20,00, and not the total of 12,50.
    EXPECT_TRUE(sim.transcript.contains(QStringLiteral("1329|20,00|CONTANTI")));
    ASSERT_EQ(m_dialogs.shown().size(), 2u);
    EXPECT_EQ(m_dialogs.shown()[0].title, QStringLiteral("Pagamento"));
    EXPECT_EQ(m_dialogs.shown()[1].text, QStringLiteral("RESTO:\r\r€      7,50"));
}

TEST_F(CassaLink, CashPromptThatStopsTheRun)
{
    m_settings.calcResto = true;
    m_link.setSettings(m_settings);
    // Each of the four calls below takes one answer: too little, not a number, one cent short, and
    // cancelled. Only the two short amounts bring up an error box; the text that is no number is
    // refused without one.
    m_dialogs.expectInput(QStringLiteral("Contanti"), QStringLiteral("10"))
        .expectError(QStringLiteral("Credito Insufficiente!"))
        .expectInput(QStringLiteral("Contanti"), QStringLiteral("venti"))
        .expectInput(QStringLiteral("Contanti"), QStringLiteral("12,49"))
        .expectError(QStringLiteral("Credito Insufficiente!"))
        .expectCancel(plat::DialogKind::Input);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(m_link.Scontrino(sale(), 12.50)) << i;
    EXPECT_EQ(m_dialogs.pending(), 0);
    EXPECT_FALSE(m_link.port().isOpen());
    EXPECT_TRUE(m_running.isEmpty());
}

TEST_F(CassaLink, PortOrFamilyThatCannotBeUsedIsRefusedBeforeAnyRun)
{
    struct Case {
        QString device;
        int marca;
        QString error;
    };
    std::vector<Case> cases;
    // Each of the seven families must report the port that cannot be opened. The later cases add
    // an empty device name, then a working device with a marca just below and just above the range
    // 1 to 7.
    for (int marca = 1; marca <= 7; ++marca)
        cases.push_back(
            {QStringLiteral("/nonexistent/ttyS9"), marca, QStringLiteral("Apertura porta seriale")});
    cases.push_back({{}, 1, QStringLiteral("Apertura porta seriale non riuscita!")});
    cases.push_back({m_pty.slave(), 0, QStringLiteral("MARCA 0")});
    cases.push_back({m_pty.slave(), 8, QStringLiteral("MARCA 8")});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.error.toStdString() << " " << c.marca);
        m_settings.device = c.device;
        m_settings.marca = c.marca;
        m_link.setSettings(m_settings);
        m_dialogs.expectError(c.error);
        EXPECT_FALSE(m_link.Scontrino(sale(), 12.50));
        EXPECT_FALSE(m_link.isRunning());
        EXPECT_FALSE(m_link.port().isOpen());
        // The port was never taken: another opener gets it.
        plat::SerialPort other;
        EXPECT_TRUE(other.open(m_pty.slave()));
    }
    EXPECT_EQ(m_dialogs.pending(), 0);
    EXPECT_TRUE(m_running.isEmpty());
    EXPECT_EQ(m_saves, 0);
}

TEST_F(CassaLink, FailedRunLeavesTheSaleUnsavedAndScontrinoSendsItAgain)
{
    struct Case {
        int marca;
        SimFault fault;
        QString error;
        QStringList full;
    };
    // The fault position counts answers from 0. Nak at 1 accepts the first record and rejects the
    // second; Silence at 2 answers two records and then nothing more.
    const Case cases[] = {
        {1,
         {SimFault::Nak, 1},
         QStringLiteral("(NAK)"),
         {"1322", "1325|7,00|PANE|22|3,50 x 2|0", "1325|5,50|LATTE|4||0", "1332", "1329|12,50|CONTANTI",
          "1323", "912|1"}},
        {5,
         {SimFault::Silence, 2},
         QStringLiteral("Il Reg. di Cassa non risponde!"),
         {"2 x 350 \"PANE\" X", "550 \"LATTE\" X", "="}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.marca);
        m_settings.marca = c.marca;
        m_link.setSettings(m_settings);
        // Both cases share one fixture, so what the previous case recorded has to be cleared
        // first.
        m_running.clear();
        m_saves = 0;
        {
            CassaRegisterSim failing(static_cast<cassa::Family>(c.marca - 1), m_pty.master(), c.fault);
            m_dialogs.expectError(c.error);
            ASSERT_TRUE(m_link.Scontrino(sale(), 12.50));
            ASSERT_TRUE(runToEnd(failing));
            EXPECT_EQ(m_saves, 0);
            EXPECT_EQ(m_running, (QList<bool>{true, false}));
            EXPECT_FALSE(m_link.port().isOpen());
            // A record is noted even when its answer is a NAK or missing, hence the + 1: Nak at 1
            // leaves two records, Silence at 2 leaves all three.
            EXPECT_EQ(failing.transcript, c.full.mid(0, c.fault.at + 1));
        }
        // A new register starts with no fault and an empty transcript, so matching the full list
        // proves that the retry begins again at the first record and does not resume where the run
        // failed.
        CassaRegisterSim sim(static_cast<cassa::Family>(c.marca - 1), m_pty.master());
        ASSERT_TRUE(m_link.Scontrino(sale(), 12.50));
        ASSERT_TRUE(runToEnd(sim));
        EXPECT_EQ(m_saves, 1);
        EXPECT_EQ(sim.transcript, c.full);
        EXPECT_EQ(m_dialogs.pending(), 0);
    }
}
