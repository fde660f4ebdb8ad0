#pragma once

// A counter sale as the cash-register drivers send it: the rows of the sale grid in table order
// (rows without a description included; the drivers pass over them) and the payment.

#include <QString>

#include <vector>

namespace db {
class Table;
}

struct CassaLine {
    QString description; // DESCRIZION
    double quantity = 0; // QUANTITA
    double price = 0;    // PREZZO, VAT included
    double discount = 0; // SCONTO, percent
    double amount = 0;   // vImporto: the line amount after the discount, VAT included
    double vat = 0;      // IVA, percent
    QString department;  // REPARTO as its text; empty when the cell is blank
    bool freeLine = false;
};

struct CassaSale {
    std::vector<CassaLine> lines;
    double tendered = 0;    // AmountTendered: the cash handed over, or the sale total
    bool calcResto = false; // [GENERALI] CALCRESTO: the cash was asked for
};

// The rows of the counter sale's work table ELEMENTI, first to last, as the drivers send them:
// vImporto is QUANTITA x PREZZO x (1 - SCONTO %) rounded to `decDet` decimals (0 for a row
// without quantity); a row without CODICE is a free line. Leaves the table on its first row.
std::vector<CassaLine> CassaLinesFromElementi(db::Table &elementi, int decDet);
