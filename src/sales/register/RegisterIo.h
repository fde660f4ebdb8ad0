#pragma once

// What a cash-register driver needs of its serial line: the number of bytes waiting, a read of
// what is queued and a write that does not wait. The program passes its serial port; nothing
// else is asked of it, so a driver is driven tick by tick without timers.

#include <QByteArray>

class RegisterIo {
  public:
    virtual ~RegisterIo() = default;
    // Clears the line's error state and tells how many bytes wait in the input queue.
    virtual int inputQueued() = 0;
    // At most `maxBytes` of the queued bytes, never waiting for more.
    virtual QByteArray read(int maxBytes) = 0;
    // Queues the bytes for sending; false when the line is closed or broken.
    virtual bool write(const QByteArray &bytes) = 0;
};
