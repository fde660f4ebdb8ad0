/*
 * Forwards a driver's calls to a serial port held by reference, clearing its errors before each
 * count of waiting bytes.
 */
#pragma once

// The program's serial port as a driver's line.

#include "sales/register/RegisterIo.h"
#include "platform/SerialPort.h"

class SerialRegisterIo : public RegisterIo {
  public:
    explicit SerialRegisterIo(plat::SerialPort &port) : m_port(port) {}
    int inputQueued() override
    {
        m_port.clearErrors();
        return m_port.inputQueued();
    }
    QByteArray read(int maxBytes) override { return m_port.read(maxBytes); }
    bool write(const QByteArray &bytes) override { return m_port.write(bytes); }

  private:
    // Not owned: the port must outlive this object.
    plat::SerialPort &m_port;
};
