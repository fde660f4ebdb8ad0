#pragma once

// A column of the list layouts as designed: its label, the column of the cursor it shows, its
// width in design units; amounts are right-aligned and a size larger.

#include "platform/ListReport.h"

inline plat::ListColumn colonna(const QString &caption, const QString &field, int width, bool amount = false)
{
    plat::ListColumn c;
    c.caption = caption;
    c.field = field;
    c.width = width;
    c.amount = amount;
    c.align = amount ? Qt::AlignRight : Qt::AlignLeft;
    return c;
}

// Amount columns that show a column of the cursor print it with DecTot decimals and thousands
// separators, as the money fields show on screen; a blank cell stays blank.
void formatAmounts(plat::ListLayout &layout);
