#pragma once

// "Kabel System": each record between STX and ETX, no check characters. After the reply to a
// record the driver lets a few ticks pass before the next one. Descriptions are quoted, so a
// quotation mark in one becomes a blank.

#include "sales/register/CassaDriver.h"

namespace cassa {

class KabelDriver : public CassaDriver {
  public:
    using CassaDriver::CassaDriver;

    QString name() const override { return QStringLiteral("Kabel System"); }
    int intervalMs() const override { return 50; }
    int silentLimit() const override { return 100; }

  protected:
    void work() override;
    int closingReplies() const override { return 1; }
    void sendRecord(const QByteArray &record) override { send(STX + record + ETX); }
};

} // namespace cassa
