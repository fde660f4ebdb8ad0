#pragma once

// "Sarema Xon/Xoff": keystroke records written as their text, no framing byte; each is answered.
// Descriptions are quoted, so a quotation mark in one becomes a blank.

#include "sales/register/CassaDriver.h"

namespace cassa {

class SaremaDriver : public CassaDriver {
  public:
    using CassaDriver::CassaDriver;

    QString name() const override { return QStringLiteral("Sarema Xon/Xoff"); }
    int intervalMs() const override { return 100; }
    int silentLimit() const override { return 100; }

  protected:
    void work() override;
    int closingReplies() const override { return 1; }
};

} // namespace cassa
