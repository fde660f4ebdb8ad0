#pragma once

// "HTL Optima": frames STX, record, two sequence digits, two check characters, ETX. Every record
// is answered twice and the second answer is acknowledged with ACK, the answer's two sequence
// digits, their check characters and ETX. An answer too short to hold its sequence digits, or
// not closed by ETX, ends the run.

#include "sales/register/CassaDriver.h"

namespace cassa {

class OptimaDriver : public CassaDriver {
  public:
    using CassaDriver::CassaDriver;

    QString name() const override { return QStringLiteral("HTL Optima"); }
    int intervalMs() const override { return 50; }
    int silentLimit() const override { return 100; }

    // The two check characters of `bytes`: the one's complement of their sum, low nibble first,
    // each as "0" + nibble.
    static QByteArray check(const QByteArray &bytes);
    static QByteArray frame(int seq, const QByteArray &record);

  protected:
    void work() override;
    bool framedReplies() const override { return true; }
    void sendRecord(const QByteArray &record) override;

  private:
    void sendAck();
};

} // namespace cassa
