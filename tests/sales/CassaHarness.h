#pragma once

// Runs one cash-register driver over the real serial port on a pseudo-terminal against the
// simulated register, one tick at a time: before each tick the register has received everything
// the link wrote and what it answered is waiting in the port, so no step depends on timing.

#include "CassaRegisterSim.h"
#include "sales/register/CassaDriver.h"
#include "sales/register/CassaSale.h"

#include <QStringList>

struct CassaRun {
    bool opened = false;
    cassa::CassaDriver::State state = cassa::CassaDriver::State::Running;
    QString error;
    QStringList transcript;
    QStringList problems;
    int ticks = 0;
};

CassaRun runCassa(int marca, const CassaSale &sale, SimFault fault = {}, cassa::DriverOptions options = {},
                  int speed = 0);

// The sale that walks every branch of the drivers.
CassaSale fixtureSale();
