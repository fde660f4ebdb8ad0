#pragma once

// A counter sale as the cash-register drivers send it: the rows of the sale grid in table order
// (rows without a description included; the drivers pass over them) and the payment.

#include <QString>

#include <vector>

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
