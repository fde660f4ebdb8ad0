#pragma once

// The monthly VAT schedule of one year, worked out afresh from the document headers into the twelve
// rows of SCADIVAA: taxable amounts and VAT of purchases and of sales, the month's difference and
// the VAT to pay once a credit carried from earlier months is set off. An amount of 0 is stored
// blank, except the VAT to pay where a credit was set off and January's.

#include <QString>

namespace db {
class Database;
}

// Sales: invoices (credit notes subtract), counter sales and receipts; purchases: purchase
// documents (returns subtract). A document belongs to the month of its MYDATA.
void CalcoloAnnuale(db::Database &database, const QString &anno);
