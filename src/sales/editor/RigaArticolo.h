#pragma once

// Filling a line of the work table ELEMENTI from an article: the customer's price list, the
// customer's VAT status and the editor's VAT view decide the prices and the rate.

#include <QString>

namespace db {
class Table;
} // namespace db

struct ListinoCliente {
    QString listino = QStringLiteral("1"); // "1", "2" or "3"
    bool esente = false;                   // VAT-exempt customer: rate 0
    bool ivato = false;                    // prices shown VAT-inclusive
    bool disponibilita = false;            // fill the stock column
};

// Puts the current work row in edit (unless it is already) and fills it from the article row:
// description, codes, rate, the list price and the three list prices, discount, unit, commission,
// weight, net purchase price, package size, the quantity given and, when asked, the stock.
void FillLine(db::Table &elementi, db::Table &articolo, const ListinoCliente &l, double quantita);

// The article number of an article row (its CODICE text); 0 when it is not one.
int CodiceArticolo(db::Table &articolo);

// The price of list k (1 to 3) of the article as a line shows it for that rate.
double PrezzoListino(db::Table &articolo, int k, double aliquota, bool ivato);

// Switches the work rows between net and VAT-inclusive prices: every row whose PREZZO is not 0
// gets PREZZO and the three list prices multiplied (or divided) by 1 + IVA/100.
void ConvertiPrezziIvati(db::Table &elementi, bool ivato);
