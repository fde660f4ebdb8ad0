#pragma once

// The two lists behind the order-confirmation archive's "Ordini": the orders by customer with
// their lines, and the confirmed quantity of every article over a period. No widget here.

#include <QString>

namespace db {
class Database;
class Table;
} // namespace db
namespace plat {
class Canvas;
}

struct IntestazioneOrdini {
    QString ragione, ragion2;
    QString periodo;       // " ANNO 2026", "Marzo 2026", "DAL ... AL ..."; empty for any date
    bool nonEvase = false; // "Solo non evasi" ticked
};

// The orders in view of `ordini` (its filter applies) walked by customer name, each customer
// under its own heading, the lines of each order under it.
void DisegnaOrdiniPerCliente(plat::Canvas &c, db::Database &db, db::Table &ordini,
                             const IntestazioneOrdini &h);

// Every order line dated within the "yyyymmdd" bounds (whatever the archive shows) summed by
// article; the articles with a quantity above 0 in barcode order.
void DisegnaArticoliConfermati(plat::Canvas &c, db::Database &db, const QString &da, const QString &a,
                               const IntestazioneOrdini &h);
