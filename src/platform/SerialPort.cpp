/*
 * Drives a serial line through a non-blocking descriptor held by one object. After open() and
 * applySettings(), outgoing bytes collect in m_out, and flush() moves them to the device from
 * write(), poll(), inputQueued(), close() and the write notifier. An m_fd of -1 means closed, and
 * reading, writing and applying settings then do nothing. Failures leave their text in m_error; a
 * failed write also sets m_broken, which makes write() refuse until clearErrors() or the next
 * open().
 */
#include "SerialPort.h"

#include "IniFile.h"
#include "db/FileIo.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace plat {

namespace {

// B0 stands for an unsupported speed, and applySettings() refuses it: termios takes it as a
// hang-up, not a rate.
speed_t speedCode(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

} // namespace

SerialPort::SerialPort(QObject *parent) : QObject(parent) {}

SerialPort::~SerialPort()
{
    close();
}

std::optional<LineSettings> SerialPort::lineSettings(int speedIndex)
{
    static const LineSettings table[] = {
        {9600, 8, 'N', 1},  {9600, 7, 'O', 1},  {9600, 7, 'E', 1}, {19200, 8, 'N', 1},
        {19200, 7, 'O', 1}, {19200, 7, 'E', 1}, {9600, 7, 'N', 1}, {2400, 7, 'E', 1},
    };
    // The index is the position in the table: 3 gives 19200, 8, N, 1, while -1 and 8 give nothing.
    if (speedIndex < 0 || speedIndex >= static_cast<int>(std::size(table)))
        return std::nullopt;
    return table[speedIndex];
}

QString SerialPort::devicePath(const QString &iniPath, const QString &seriale)
{
    const QString device = IniFile(iniPath).readString(QStringLiteral("REGCASSA"), QStringLiteral("DEVICE"), {});
    if (!device.trimmed().isEmpty())
        return device.trimmed();
    bool ok = false;
    const int n = seriale.trimmed().toInt(&ok);
    if (!ok || n < 1)
        return {};
    // Port text counts from 1 and device names from 0, so "2" gives /dev/ttyS1.
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

bool SerialPort::open(const QString &device)
{
    // Releases the earlier descriptor and drops its unsent bytes, so none of them reach the new
    // device.
    close();
    m_error.clear();
    m_broken = false;
    m_applied.reset();
    if (device.isEmpty()) {
        m_error = QStringLiteral("nessuna porta seriale indicata");
        return false;
    }
    // O_NONBLOCK is what ends the loops in flush() and read() with EAGAIN instead of a wait;
    // O_NOCTTY keeps the port from becoming the controlling terminal.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(device, errno);
        return false;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        m_error = QStringLiteral("%1 non è una porta seriale").arg(device);
        return false;
    }
    // Not shared: no second opener, in this program or another.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because ::close() may overwrite errno.
        const int err = errno;
        ::close(fd);
        fail(device, err);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    m_fd = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    // A write notifier keeps firing while the device has room, so it is enabled only while m_out
    // holds bytes.
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &SerialPort::flush);
    return true;
}

void SerialPort::close()
{
    if (m_fd < 0)
        return;
    flush(); // what the device takes now; the rest is dropped with the port
    // Goes before the descriptor is closed, so that it never watches a closed or reused number.
    delete m_notifier;
    m_notifier = nullptr;
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
    m_out.clear();
}

bool SerialPort::setQueueSizes(int input, int output)
{
    if (m_fd < 0 || input <= 0 || output <= 0)
        return false;
    m_inputQueueSize = input;
    m_outputQueueSize = output;
    return true;
}

bool SerialPort::applySettings(const LineSettings &s)
{
    const speed_t speed = speedCode(s.baud);
    if (m_fd < 0 || speed == B0 || (s.dataBits != 7 && s.dataBits != 8) ||
        (s.parity != 'N' && s.parity != 'O' && s.parity != 'E') || (s.stopBits != 1 && s.stopBits != 2))
        return false;
    termios t{};
    if (::tcgetattr(m_fd, &t) != 0) {
        fail(QStringLiteral("tcgetattr"), errno);
        return false;
    }
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP | IGNPAR | PARMRK);
    // CSIZE covers several bits, so it is cleared before CS7 or CS8 goes in. PARENB alone means
    // even parity and PARODD turns it odd: 7, 'E', 1 ends as CS7 with PARENB.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= static_cast<tcflag_t>((s.dataBits == 7 ? CS7 : CS8) | CLOCAL | CREAD);
    if (s.parity != 'N')
        t.c_cflag |= PARENB;
    if (s.parity == 'O')
        t.c_cflag |= PARODD;
    if (s.stopBits == 2)
        t.c_cflag |= CSTOPB;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    if (::tcsetattr(m_fd, TCSANOW, &t) != 0) {
        fail(QStringLiteral("tcsetattr"), errno);
        return false;
    }
    // Reached only on success, so a refused change keeps the previous value.
    m_applied = s;
    return true;
}

bool SerialPort::write(const QByteArray &data)
{
    if (m_fd < 0 || m_broken)
        return false;
    m_out += data;
    flush();
    // True means the bytes were accepted; some may still wait in m_out.
    return !m_broken;
}

void SerialPort::poll()
{
    flush();
}

void SerialPort::flush()
{
    while (m_fd >= 0 && !m_out.isEmpty()) {
        const ssize_t n = ::write(m_fd, m_out.constData(), static_cast<size_t>(m_out.size()));
        if (n > 0) {
            // A short write is normal: with 10 bytes waiting and 4 taken, 6 stay and the loop
            // tries again.
            m_out.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            fail(QStringLiteral("write"), errno);
            m_broken = true;
            m_out.clear();
        }
        break; // the device is full: the notifier says when it takes more
    }
    if (m_notifier)
        m_notifier->setEnabled(!m_out.isEmpty());
}

int SerialPort::inputQueued()
{
    if (m_fd < 0)
        return 0;
    flush();
    int n = 0;
    if (::ioctl(m_fd, FIONREAD, &n) != 0) {
        fail(QStringLiteral("FIONREAD"), errno);
        return 0;
    }
    return n;
}

QByteArray SerialPort::read(int maxBytes)
{
    QByteArray out;
    if (m_fd < 0 || maxBytes <= 0)
        return out;
    out.resize(maxBytes);
    qsizetype got = 0;
    while (got < maxBytes) {
        const ssize_t n = ::read(m_fd, out.data() + got, static_cast<size_t>(maxBytes - got));
        if (n > 0) {
            got += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN only means the queue is empty. A real failure is recorded, yet bytes already read
        // are still returned and m_broken stays as it was.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            fail(QStringLiteral("read"), errno);
        break;
    }
    out.truncate(got);
    return out;
}

bool SerialPort::clearErrors()
{
    // Text left by a failed open() or applySettings() counts too.
    const bool had = m_broken || !m_error.isEmpty();
    m_broken = false;
    m_error.clear();
    return had;
}

void SerialPort::fail(const QString &what, int err)
{
    m_error = what + QStringLiteral(": ") + db::errnoText(err);
}

} // namespace plat
