/*
 * Plays one sale through a driver and the simulated register over a pseudo-terminal and returns
 * what both sides saw. The driver works through a byte-counting wrapper around the port: its write
 * count tells the register how much to collect, and its read count tells the loop how much must be
 * queued before the next tick. If the terminal or the port cannot be opened, the result comes back
 * with opened still false.
 */
#include "CassaHarness.h"

#include "CassaPty.h"
#include "sales/register/CashRegister.h"
#include "sales/register/SerialRegisterIo.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// The port as the driver sees it, counting what goes through it.
class CountingIo : public RegisterIo {
  public:
    explicit CountingIo(plat::SerialPort &port) : m_inner(port) {}
    int inputQueued() override { return m_inner.inputQueued(); }
    QByteArray read(int maxBytes) override
    {
        const QByteArray b = m_inner.read(maxBytes);
        readBytes += b.size();
        return b;
    }
    bool write(const QByteArray &bytes) override
    {
        // Counted before the write is tried, so bytes that never arrive show up as a shortfall in
        // the register's problems.
        writtenBytes += bytes.size();
        return m_inner.write(bytes);
    }
    qint64 readBytes = 0;
    qint64 writtenBytes = 0;

  private:
    SerialRegisterIo m_inner;
};

} // namespace

CassaRun runCassa(int marca, const CassaSale &sale, SimFault fault, cassa::DriverOptions options, int speed)
{
    CassaRun run;
    CassaPty pty;
    if (!pty.ok())
        return run;
    plat::SerialPort port;
    if (!port.open(pty.slave()))
        return run;
    port.applySettings(*plat::SerialPort::lineSettings(speed));
    run.opened = true;
    CountingIo io(port);
    CassaRegisterSim sim(static_cast<cassa::Family>(marca - 1), pty.master(), fault);
    auto driver = CashRegister::makeDriver(marca, io, sale, options);
    driver->start();
    // Bounded: the slowest family gives up after a few hundred silent ticks.
    for (run.ticks = 0; run.ticks < 5000; ++run.ticks) {
        sim.service(io.writtenBytes);
        // Wait until what the register answered is queued at the port (bounded).
        QElapsedTimer t;
        t.start();
        // Bytes answered minus bytes already read must still be queued: 5 sent and 4 read leave 1
        // to wait for.
        while (port.inputQueued() < sim.written() - io.readBytes && t.elapsed() < 10000)
            QThread::usleep(100);
        // Leaving here skips the increment, so run.ticks counts only the ticks after which the
        // driver was still Running.
        if (driver->tick() != cassa::CassaDriver::State::Running)
            break;
    }
    // The last tick may have written more; this pass gets those bytes into the transcript before
    // it is copied.
    sim.service(io.writtenBytes);
    run.state = driver->state();
    run.error = driver->errorText();
    run.transcript = sim.transcript;
    run.problems = sim.problems;
    return run;
}

CassaSale fixtureSale()
{
    CassaSale s;
    auto add = [&s](const QString &d, double q, double p, double sc, double amount, double vat,
                    const QString &dep, bool free = false) {
        s.lines.push_back({d, q, p, sc, amount, vat, dep, free});
    };
    add(QStringLiteral("PANE"), 1, 3.20, 0, 3.20, 4, QStringLiteral("4"));
    // The amount is entered, not calculated: 2 x 5.00 less 10 per cent is 9.00.
    add(QStringLiteral("FORMAGGIO \"PARMIGIANO\" REGGIANO STAGIONATO 24 MESI CONFEZIONE SOTTOVUOTO"), 2, 5.00,
        10, 9.00, 22, QStringLiteral("12"));
    add({}, 0, 0, 0, 0, 0, {});
    add(QStringLiteral("A"), 2.5, 1.20, 0, 3.00, 10, QStringLiteral("0"));
    add(QStringLiteral("MELE\tGOLDEN"), 0.5, 2.40, 0, 1.20, 4, QStringLiteral("4"));
    add(QStringLiteral("SERVIZIO CAFFÈ"), 1, 2.00, 0, 2.00, 0, {}, true);
    add(QStringLiteral("OMAGGIO !5"), 1, 0, 5, 0, 22, QStringLiteral("4"));
    add({}, 0, 0, 0, 0, 0, {});
    s.tendered = 20;
    s.calcResto = true;
    return s;
}
