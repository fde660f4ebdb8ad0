/*
 * Turns the statement's texts and columns into a list layout, with the three totals under the last
 * three columns.
 */
#include "foundation/printing/ESTRCONT.h"

plat::ListLayout TFEstrConto::layout() const
{
    plat::ListLayout l;
    l.title = QRL1;
    l.period = QRL2;
    l.company = QRL4;
    l.subject = qrl3;
    l.totalsCaption = QStringLiteral("TOTALI");
    l.columns = {QR0, QR1, QR4, QR5, QR6};
    l.columns[2].total = q1;
    l.columns[3].total = q2;
    l.columns[4].total = q3;
    formatAmounts(l);
    return l;
}
