#pragma once

// "Famiglia MWCR": keystroke records "KX..." each ended by CR. A fractional quantity is keyed as
// its whole part and its hundredths; hundredths that round to 100 are carried into the whole part.

#include "sales/register/CassaDriver.h"

namespace cassa {

class MwcrDriver : public CassaDriver {
  public:
    using CassaDriver::CassaDriver;

    QString name() const override { return QStringLiteral("Famiglia MWCR"); }
    int intervalMs() const override { return 100; }
    int silentLimit() const override { return 100; }

    // "R" and the department when it is one digit, else "R1".
    static QByteArray department(const QString &reparto);

  protected:
    void work() override;
    void sendRecord(const QByteArray &record) override { send(record + '\r'); }

  private:
    void sendItem();
    // After the item: the discount, or the next line.
    void afterItem();
};

} // namespace cassa
