#pragma once

// The supplier orders made from the quantities typed in the under-stock list: one order (ORDINI
// header, ARCART_O lines) per supplier, each written all or nothing.

#include "db/Filter.h"

namespace db {
class Database;
}

// Writes one order per supplier for the SSCORTA rows that pass `filtro` and have a quantity in
// ORDINE (a 0 typed counts, a blank does not), grouping them by NUMFOR in that tag's order.
// Each order takes its NUMREG from the counter "ACQUISTI" and the number after the highest
// NUMFAT of ORDINI; a supplier stored in FORNITOR lends its name, address, VAT number and
// payment. The totals are the unrounded sums of the lines' amounts and VAT; totals the order
// editor could not store (ScriviTotaleTestata with the totals' decimals) refuse every order before
// any is written, with the editor's words (TotaliNonEntrano). Returns the number of orders
// written; a failing order is rolled back and throws db::DbError, the orders before it stay written.
int GeneraOrdini(db::Database &db, const db::Filter &filtro);

// The rows of SSCORTA with a quantity typed (a blank ORDINE is no quantity, 0 is one).
db::Filter FiltroOrdinati();
