/*
 * Builds the article list's layout afresh on each call, its totals put under columns 3 to 5.
 */
#include "foundation/printing/ARCPREP.h"

plat::ListLayout TSArcForm::layout() const
{
    plat::ListLayout l;
    l.title = QRL1;
    l.period = QRL2;
    l.company = QRL3;
    l.columns = {QR0, QR1, QR3, QR4, QR5, QR6};
    l.columns[3].total = qi;
    l.columns[4].total = qv;
    l.columns[5].total = qt;
    formatAmounts(l);
    return l;
}
