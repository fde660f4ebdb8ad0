/*
 * Copies the rows of the sale's work table into plain lines, which the drivers can then step
 * through over many ticks without moving the table's cursor.
 */
#include "sales/register/CassaSale.h"

#include "db/Table.h"
#include "foundation/shared/Routines.h"

std::vector<CassaLine> CassaLinesFromElementi(db::Table &elementi, int decDet)
{
    std::vector<CassaLine> lines;
    for (elementi.first(); !elementi.eof(); elementi.next()) {
        CassaLine l;
        l.description = elementi["DESCRIZION"].asString();
        l.quantity = elementi["QUANTITA"].asFloat();
        l.price = elementi["PREZZO"].asFloat();
        l.discount = elementi["SCONTO"].asFloat();
        // 2 pieces at 10,00 with a 10 % discount give 18,00.
        l.amount = l.quantity != 0 ? Arrotonda(l.quantity * l.price * (1 - l.discount * 0.01), decDet) : 0;
        l.vat = elementi["IVA"].asFloat();
        l.department = elementi["REPARTO"].asString();
        l.freeLine = elementi["CODICE"].isNull() || elementi["CODICE"].asFloat() == 0;
        lines.push_back(l);
    }
    elementi.first();
    return lines;
}
