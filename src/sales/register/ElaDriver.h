#pragma once

// "Olivetti (ELA)": every record is one frame STX, body, four upper-case hexadecimal digits of
// the byte sum of the body, ETX, and waits for one reply of any content to the previous one.
// Body fields are length-prefixed: the byte 0x20 + L, then L characters. Length bytes are written
// as bytes, so a description such as "A" or "!5" reaches the register as typed.

#include "sales/register/CassaDriver.h"

namespace cassa {

class ElaDriver : public CassaDriver {
  public:
    using CassaDriver::CassaDriver;

    QString name() const override { return QStringLiteral("Olivetti (ELA)"); }
    int intervalMs() const override { return 50; }
    int silentLimit() const override { return 200; }

    void start() override;
    State tick() override;

    // STX, body, check, ETX.
    static QByteArray frame(const QByteArray &body);
    // One length-prefixed field.
    static QByteArray lengthField(const QByteArray &value);

  protected:
    void work() override {}
    void sendRecord(const QByteArray &body) override { send(frame(body)); }

  private:
    // ElaStep: false once the run has ended.
    bool elaStep();
};

} // namespace cassa
