/*
 * Gives amount columns a text function that formats the cell's number; a column with its own text,
 * or without a field, is left alone.
 */
#include "foundation/printing/ListColumns.h"

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Routines.h"
#include "db/Table.h"

void formatAmounts(plat::ListLayout &layout)
{
    for (plat::ListColumn &c : layout.columns) {
        if (!c.amount || c.text || c.field.isEmpty())
            continue;
        c.text = [field = c.field](db::Table &t) {
            const db::Field f = t.fieldByName(field);
            return f.isNull() ? QString() : FormatNumero(f.asFloat(), DecTot);
        };
    }
}
