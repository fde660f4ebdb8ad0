#pragma once

// "Dataprocess": frames STX, two sequence digits, record, two check digits (byte sum of the
// sequence digits and the record, modulo 100), ETX. A reply that ends with ETX is answered with
// one ACK byte. The total is answered twice.

#include "sales/register/CassaDriver.h"

namespace cassa {

class DataprocessDriver : public CassaDriver {
  public:
    using CassaDriver::CassaDriver;

    QString name() const override { return QStringLiteral("Dataprocess"); }
    int intervalMs() const override { return 100; }
    int silentLimit() const override { return 100; }

    static QByteArray frame(int seq, const QByteArray &record);

  protected:
    void work() override;
    int closingReplies() const override { return 2; } // the total is answered twice
    bool framedReplies() const override { return true; }
    void replyRead() override;
    void sendRecord(const QByteArray &record) override;
};

} // namespace cassa
