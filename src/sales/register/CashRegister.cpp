/*
 * Runs one sale at a time on the cash register over the serial port, without holding up the
 * program. Scontrino settles the cash received, OpenCashRegister opens the port and starts the
 * driver for the configured family, and onTick then advances it step by step from a timer. When
 * the driver is done everything is closed and saveRequested is emitted; on failure its message is
 * shown and no save is asked for. A true result from either call means only that the sale has
 * started.
 */
#include "sales/register/CashRegister.h"

#include "sales/register/DataprocessDriver.h"
#include "sales/register/ElaDriver.h"
#include "sales/register/KabelDriver.h"
#include "sales/register/MwcrDriver.h"
#include "sales/register/OptimaDriver.h"
#include "sales/register/RchDriver.h"
#include "sales/register/SaremaDriver.h"
#include "sales/register/SerialRegisterIo.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Intervalli.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTimer>

#include <cmath>

using namespace cassa;

namespace {

// The cash typed in "Contanti": digits with at most one decimal separator.
bool readAmount(const QString &text, double &value)
{
    // Takes "12", "12," and ",5" but not "1.234,50". A single separator is a decimal one, so
    // "1.234" is a little over 1.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

CashRegister::Settings CashRegister::readSettings(const QString &iniPath)
{
    const plat::IniFile ini(iniPath);
    Settings s;
    // As the configuration shows them: a value outside its list was told at start with the one used.
    const QString seriale = QString::number(Intervalli::leggi(ini, Intervalli::Seriale));
    s.device = plat::SerialPort::devicePath(iniPath, seriale);
    s.marca = Intervalli::leggi(ini, Intervalli::Marca);
    s.speed = Intervalli::leggi(ini, Intervalli::Speed);
    s.timeout = ini.readInteger(QStringLiteral("REGCASSA"), QStringLiteral("TIMEOUT"), -1);
    s.calcResto = ini.readBool(QStringLiteral("GENERALI"), QStringLiteral("CALCRESTO"), false);
    return s;
}

// A new family needs its case here and a wider range in OpenCashRegister, which counts on a driver
// for each number it lets through.
std::unique_ptr<CassaDriver> CashRegister::makeDriver(int marca, RegisterIo &io, const CassaSale &sale,
                                                      const DriverOptions &options)
{
    switch (marca) {
    case 1:
        return std::make_unique<ElaDriver>(io, sale, options);
    case 2:
        return std::make_unique<DataprocessDriver>(io, sale, options);
    case 3:
        return std::make_unique<OptimaDriver>(io, sale, options);
    case 4:
        return std::make_unique<RchDriver>(io, sale, options);
    case 5:
        return std::make_unique<KabelDriver>(io, sale, options);
    case 6:
        return std::make_unique<MwcrDriver>(io, sale, options);
    case 7:
        return std::make_unique<SaremaDriver>(io, sale, options);
    default:
        return nullptr;
    }
}

CashRegister::CashRegister(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    // One tick at a time: the next is set only after the driver has answered, with the interval it
    // then asks for.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CashRegister::onTick);
}

CashRegister::~CashRegister()
{
    m_timer->stop();
    m_driver.reset();
    m_port.close();
}

bool CashRegister::Scontrino(CassaSale sale, double saleTotal)
{
    if (isRunning())
        return false;
    // sale is this method's own copy, so the caller's stays as it was.
    sale.calcResto = m_settings.calcResto;
    if (m_settings.calcResto) {
        QString typed;
        if (!plat::dialogs().input(QStringLiteral("Pagamento"), QStringLiteral("Contanti"), typed))
            return false;
        double amount = 0;
        if (!readAmount(typed, amount))
            return false;
        // Both are rounded to cents, so a total of 10.0000001 from adding up lines doesn't refuse
        // 10 in cash; the exact sum is enough.
        if (Arrotonda(amount, 2) < Arrotonda(saleTotal, 2)) {
            plat::dialogs().error(QStringLiteral("Credito Insufficiente!"));
            return false;
        }
        const QString change = FormatNumero(amount - saleTotal, 2);
        plat::dialogs().information(QStringLiteral("RESTO:\r\r") + QChar(0x20AC) +
                                    change.rightJustified(10, QLatin1Char(' ')));
        sale.tendered = amount;
    } else {
        // Without the cash question the customer counts as paying the exact total.
        sale.tendered = saleTotal;
    }
    return OpenCashRegister(sale);
}

bool CashRegister::OpenCashRegister(const CassaSale &sale)
{
    if (isRunning())
        return false;
    // A family the program does not know is refused before anything is opened.
    if (m_settings.marca < 1 || m_settings.marca > 7) {
        plat::dialogs().error(
            QStringLiteral("Modello di Reg. di Cassa non previsto (MARCA %1)!\rControllare la "
                           "configurazione.")
                .arg(m_settings.marca));
        return false;
    }
    if (!m_port.open(m_settings.device) || !m_port.setQueueSizes(500, 1000)) {
        // Closed here too, as the port may have opened and only the queue sizes failed.
        m_port.close();
        plat::dialogs().error(QStringLiteral("Apertura porta seriale non riuscita!"));
        return false;
    }
    DriverOptions options;
    options.timeout = m_settings.timeout;
    // A SPEED outside the table (only a hand-edited "Dati.ini" has one) gives the first settings.
    auto line = plat::SerialPort::lineSettings(m_settings.speed);
    if (!line)
        line = plat::SerialPort::lineSettings(0);
    m_port.applySettings(*line); // a refusal is not reported
    // Read from the settings chosen above, so it holds for the fallback as well.
    options.sevenBit = line->dataBits == 7;
    m_io = std::make_unique<SerialRegisterIo>(m_port);
    m_driver = makeDriver(m_settings.marca, *m_io, sale, options);
    m_busy = std::make_unique<plat::BusyCursor>();
    emit runningChanged(true);
    m_driver->start();
    // start may already have ended the sale; the tick that reports it is then queued, so the
    // caller gets its true before any save or error.
    if (m_driver->state() == CassaDriver::State::Running)
        m_timer->start(m_driver->intervalMs());
    else
        QTimer::singleShot(0, this, &CashRegister::onTick);
    return true;
}

void CashRegister::CloseCashRegister()
{
    m_timer->stop();
    m_port.close();
    // The driver goes before the io object it was given by reference.
    m_driver.reset();
    m_io.reset();
    m_busy.reset();
    emit runningChanged(false);
}

void CashRegister::onTick()
{
    // A tick still queued when the sale was closed finds no driver.
    if (!m_driver)
        return;
    switch (m_driver->tick()) {
    case CassaDriver::State::Running:
        m_timer->start(m_driver->intervalMs());
        break;
    case CassaDriver::State::Done: {
        // Stays set while pending events and the listeners of saveRequested run, and is put back
        // when the block is left.
        const QScopedValueRollback<bool> ending(m_ending, true);
        CloseCashRegister();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        emit saveRequested();
        break;
    }
    case CassaDriver::State::Failed: {
        // Taken before closing destroys the driver. The timer fires once per start, so no tick
        // comes while the error box is open.
        const QString message = m_driver->errorText();
        m_busy.reset(); // the normal cursor over the error box
        plat::dialogs().error(message);
        CloseCashRegister();
        break;
    }
    }
}
