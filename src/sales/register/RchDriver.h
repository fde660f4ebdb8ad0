#pragma once

// "RCH Mizar": a poll and selection link. A line of quantity 1 is a selection "p110", a poll, an
// acknowledgement and the sale record; another quantity is keyed first (selection "p100", poll,
// acknowledgement, keyed quantity, EOT); a discount follows as keyed input and the payment is
// keyed after the last line. BCC is 0x01 xor the record bytes.

#include "sales/register/CassaDriver.h"

namespace cassa {

class RchDriver : public CassaDriver {
  public:
    using CassaDriver::CassaDriver;

    QString name() const override { return QStringLiteral("RCH Mizar"); }
    int intervalMs() const override { return 50; }
    int silentLimit() const override { return 100; }

    static char bcc(const QByteArray &record);
    // Key codes of a number text: "," is 1046, a digit d is 120d, anything else is dropped.
    static QByteArray keys(const QString &text);
    static QByteArray selection(const QByteArray &record);
    static QByteArray data(const QByteArray &record);

  protected:
    void work() override;

  private:
    void transmit(const QByteArray &bytes);
};

} // namespace cassa
