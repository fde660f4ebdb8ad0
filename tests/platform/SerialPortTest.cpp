// The cash-register port on a pseudo-terminal pair: the test holds the master side, the port
// opens the slave side as it would open /dev/ttyS0.
#include "platform/SerialPort.h"

#include "TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Each test gets a fresh terminal pair. The master is made ready here first, because the slave
// name a test hands to the port exists only through it.
class SerialPortPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        // O_NOCTTY keeps the pair from becoming the controlling terminal of the test process.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(m_master, 0);
        ASSERT_EQ(::grantpt(m_master), 0);
        // The slave cannot be opened until the master has been granted and unlocked, so both come
        // before its name is handed out.
        ASSERT_EQ(::unlockpt(m_master), 0);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_slave = QString::fromLocal8Bit(::ptsname(m_master));
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp failed, so the descriptor may still be -1.
        if (m_master >= 0)
            ::close(m_master);
    }

    // What the register side has received so far, appended to `into`.
    void drainMaster(QByteArray &into)
    {
        char buf[8192];
        // The master is non-blocking: once nothing is waiting, read returns -1 and the loop ends.
        // On a blocking descriptor it would hang here.
        for (;;) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0)
                into.append(buf, n);
            else
                break;
        }
    }

    void registerSends(const QByteArray &bytes)
    {
        ASSERT_EQ(::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    }

    // Runs `step` until `done` holds; a generous safety bound only, not a speed check.
    template <typename Step, typename Done>
    static bool until(Step step, Done done)
    {
        QElapsedTimer t;
        t.start();
        // The condition is tested before the first step, so one that already holds costs nothing.
        // The test stays inside this loop, so pending Qt events are handled through processEvents.
        while (!done()) {
            if (t.elapsed() > 60000)
                return false;
            step();
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        return true;
    }

    int m_master = -1;
    QString m_slave;
};

} // namespace

TEST_F(SerialPortPty, LargeWriteIsQueuedWithoutBlockingAndArrivesInOrder)
{
    plat::SerialPort port;
    ASSERT_TRUE(port.open(m_slave)) << port.errorString().toStdString();
    ASSERT_TRUE(port.setQueueSizes(500, 1000));
    ASSERT_TRUE(port.applySettings(*plat::SerialPort::lineSettings(3)));

    QByteArray data;
    // The pattern repeats every 251 bytes (0, 7, 14 ... 245, then 1), which is out of step with
    // buffer sizes that are powers of two, so a lost, doubled or swapped block shows in the
    // comparison.
    for (int i = 0; i < 1 << 20; ++i)
        data += static_cast<char>((i * 7) % 251);
    ASSERT_TRUE(port.write(data));
    // The device could not take a megabyte at once: the rest waits in the port, the caller goes on.
    EXPECT_GT(port.pendingOutput(), 0);
    // Written while the first block is still queued; it must come out after it, not overtake it.
    ASSERT_TRUE(port.write(QByteArray("\x02!41322\x03")));

    QByteArray received;
    const QByteArray expected = data + QByteArray("\x02!41322\x03");
    ASSERT_TRUE(until([&] { drainMaster(received); }, [&] { return received.size() >= expected.size(); }))
        << received.size() << " of " << expected.size();
    // Compared inside EXPECT_TRUE so that a failure does not print two megabyte-long arrays.
    EXPECT_TRUE(received == expected);
    EXPECT_EQ(port.pendingOutput(), 0);
}

TEST_F(SerialPortPty, InputQueueCountsWhatTheRegisterSentAndXonXoffAreData)
{
    plat::SerialPort port;
    ASSERT_TRUE(port.open(m_slave)) << port.errorString().toStdString();
    ASSERT_TRUE(port.applySettings(*plat::SerialPort::lineSettings(0)));
    EXPECT_EQ(port.inputQueued(), 0);
    EXPECT_TRUE(port.read(2000).isEmpty());

    // The length is explicit because of the NUL in the middle. The other bytes are ones a terminal
    // may swallow or translate unless it is set to pass raw data: XON, XOFF, 0xff, CR and LF.
    const QByteArray reply("\x06\x11\x13OK\x00\xff\r\n", 9);
    registerSends(reply);
    // Nothing has to be done on the master side, so the step is empty and the loop just polls
    // until all 9 bytes have arrived.
    ASSERT_TRUE(until([] {}, [&] { return port.inputQueued() == reply.size(); })) << port.inputQueued();
    EXPECT_EQ(port.read(2000), reply);
    EXPECT_EQ(port.inputQueued(), 0);

    // An XOFF from the other side does not stop our output.
    registerSends(QByteArray("\x13"));
    ASSERT_TRUE(until([] {}, [&] { return port.inputQueued() == 1; }));
    // The XOFF is still unread in the port at this point. With output flow control on, the
    // terminal would hold back these 13 bytes and the wait below would run out.
    ASSERT_TRUE(port.write(QByteArray("\x11\x13 after XOFF")));
    QByteArray received;
    ASSERT_TRUE(until([&] { drainMaster(received); }, [&] { return received.size() >= 13; }));
    EXPECT_EQ(received, QByteArray("\x11\x13 after XOFF"));
    EXPECT_FALSE(port.clearErrors());
}

TEST_F(SerialPortPty, RecordsTheLineSettingsOfEachSpeedIndex)
{
    // The position in this array is the speed index: entry 3, for example, is 19200 baud, 8 data
    // bits, no parity, 1 stop bit.
    const plat::LineSettings expected[] = {
        {9600, 8, 'N', 1},  {9600, 7, 'O', 1},  {9600, 7, 'E', 1}, {19200, 8, 'N', 1},
        {19200, 7, 'O', 1}, {19200, 7, 'E', 1}, {9600, 7, 'N', 1}, {2400, 7, 'E', 1},
    };
    plat::SerialPort port;
    ASSERT_TRUE(port.open(m_slave));
    EXPECT_FALSE(port.appliedSettings().has_value());
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto s = plat::SerialPort::lineSettings(i);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(*s, expected[i]);
        ASSERT_TRUE(port.applySettings(*s));
        ASSERT_TRUE(port.appliedSettings().has_value());
        EXPECT_EQ(*port.appliedSettings(), expected[i]);
    }
    EXPECT_FALSE(plat::SerialPort::lineSettings(8).has_value());
    EXPECT_FALSE(plat::SerialPort::lineSettings(-1).has_value());
    EXPECT_FALSE(port.applySettings({300, 8, 'N', 1}));
    // Refused settings leave the last accepted ones in place, here those of index 7 from the end
    // of the loop.
    EXPECT_EQ(*port.appliedSettings(), expected[7]);

    // A second opener is refused while the port is ours.
    plat::SerialPort other;
    EXPECT_FALSE(other.open(m_slave));
    port.close();
    EXPECT_FALSE(port.write("x"));
    // The same object that was refused above can open the device once the first one has closed it.
    EXPECT_TRUE(other.open(m_slave)) << other.errorString().toStdString();
}

TEST(SerialPort, DeviceComesFromThePortNumberOrTheSettingsFile)
{
    TempFolder dir;
    const QString ini = dir.file(QStringLiteral("Dati.ini"));
    // The settings file does not exist yet, so the number alone decides: port n is /dev/ttyS(n-1).
    // Zero and text that is not a number give an empty path.
    EXPECT_EQ(plat::SerialPort::devicePath(ini, QStringLiteral("1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(plat::SerialPort::devicePath(ini, QStringLiteral("3")), QStringLiteral("/dev/ttyS2"));
    EXPECT_TRUE(plat::SerialPort::devicePath(ini, QStringLiteral("0")).isEmpty());
    EXPECT_TRUE(plat::SerialPort::devicePath(ini, QStringLiteral("COM1")).isEmpty());

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[REGCASSA]\r\nSERIALE=2\r\nDevice=/dev/ttyUSB0\r\n");
    f.close();
    // By number alone this would be /dev/ttyS1; the Device entry takes its place.
    EXPECT_EQ(plat::SerialPort::devicePath(ini, QStringLiteral("2")), QStringLiteral("/dev/ttyUSB0"));

    plat::SerialPort port;
    EXPECT_FALSE(port.open(ini)); // a plain file is not a port
    EXPECT_FALSE(port.errorString().isEmpty());
    EXPECT_FALSE(port.open(dir.file(QStringLiteral("ttyS99"))));
    EXPECT_FALSE(port.open({}));
    EXPECT_FALSE(port.isOpen());
}
