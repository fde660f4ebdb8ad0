/*
 * Assembles the document list's layout from seven columns, the last three totalled, and lets the
 * caller change what the first one shows.
 */
#include "foundation/printing/Simprep.h"

void TSimpForm::setFirstColumn(const QString &column)
{
    QR0.caption = column;
    QR0.field = column;
}

plat::ListLayout TSimpForm::layout() const
{
    plat::ListLayout l;
    l.title = QRL1;
    l.period = QRL2;
    l.company = QRL3;
    l.columns = {QR0, QR1, QR2, QR3, QR4, QR5, QR6};
    l.columns[4].total = qi;
    l.columns[5].total = qv;
    l.columns[6].total = qt;
    formatAmounts(l);
    return l;
}
