#pragma once

// A serial port for the fiscal cash registers, over termios. Port n is /dev/ttyS(n-1) unless the
// settings file names a device ([REGCASSA] DEVICE). The line is raw 8-bit with no flow control by
// the driver (XON and XOFF bytes are data), and nothing blocks: writes go to an outgoing buffer
// that is flushed whenever the device takes more (from the event loop, and on every poll), and
// reads take only what is already queued.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;

namespace plat {

struct LineSettings {
    int baud = 9600;
    int dataBits = 8;  // 7 or 8
    char parity = 'N'; // 'N', 'O', 'E'
    int stopBits = 1;
    bool operator==(const LineSettings &) const = default;
};

class SerialPort : public QObject {
public:
    explicit SerialPort(QObject *parent = nullptr);
    ~SerialPort() override;

    // The line settings of [REGCASSA] SPEED, 0 to 7 ("9600, 8, NO" ... "2400, 7, EVEN").
    static std::optional<LineSettings> lineSettings(int speedIndex);
    // The device for the port number text of [REGCASSA] SERIALE: the [REGCASSA] DEVICE of the
    // settings file at `iniPath` when it is set, else /dev/ttyS(n-1); empty when the number is
    // not a whole number from 1 up.
    static QString devicePath(const QString &iniPath, const QString &seriale);

    // Opens the device for reading and writing, for this program only. False (see errorString)
    // when it cannot be opened or is not a terminal.
    bool open(const QString &device);
    bool isOpen() const { return m_fd >= 0; }
    void close();

    // The driver keeps its own queues; the sizes are kept for what the link asked.
    bool setQueueSizes(int input, int output);
    // Raw 8-bit input and output, no XON/XOFF or RTS/CTS, receiver on, modem lines ignored.
    bool applySettings(const LineSettings &settings);
    // The settings last applied (a pseudo-terminal ignores data bits and parity, so this is
    // what tests check).
    const std::optional<LineSettings> &appliedSettings() const { return m_applied; }

    // Queues the bytes and sends what the device takes now; false when the port is closed or broken.
    bool write(const QByteArray &data);
    qint64 pendingOutput() const { return m_out.size(); }
    // Sends what is waiting, as far as the device takes it. Called by inputQueued() too.
    void poll();

    // Bytes waiting in the input queue.
    int inputQueued();
    // At most `maxBytes` of what is queued, never waiting for more.
    QByteArray read(int maxBytes);

    // Clears the error state left by a failed read or write and tells whether there was one.
    bool clearErrors();
    QString errorString() const { return m_error; }

private:
    void flush();
    void fail(const QString &what, int err);

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_out;
    std::optional<LineSettings> m_applied;
    bool m_broken = false;
    QString m_error;
    int m_inputQueueSize = 0;
    int m_outputQueueSize = 0;
};

} // namespace plat
