#pragma once

// The printed cash journal: the rows of PRIMANOT in journal order under the period title (first
// page) and the column heading (every page), the period totals and the balances at the foot of
// the last page. Account 2 is not printed.

#include <QString>

namespace db {
class Table;
}
namespace plat {
class Canvas;
}

struct TestiPrimaNota {
    QString da, al;            // the period as typed
    QString ragione, rigaPIva; // company name and VAT line
    QString saldi[3];          // the captions of the cash, bank and other balance panels
};

// Draws the journal of `primanota` (a cursor on PRIMANOT with the MYDATA tag) and leaves it on its
// first row.
void DisegnaPrimaNota(plat::Canvas &canvas, db::Table &primanota, const TestiPrimaNota &testi);
