#pragma once

// The VAT summary of the counter sales of a period: every counter-sale line dated inside the
// bounds adds its net amount to the slot of its rate; four rates get a slot of their own, any
// further rate goes to the fifth slot "varie".

#include <QString>

#include <array>

namespace db {
class Database;
}

struct SlotIva {
    double aliquota = -1; // -1: unused; 99: "varie"
    double imponibile = 0;
    double imposta = 0;
};
using RiepilogoIva = std::array<SlotIva, 5>;

// Bounds are "yyyymmdd" keys, both included; a line whose date cannot be read is left out.
RiepilogoIva RiepilogoIvaBanco(db::Database &database, const QString &da, const QString &a);

// The rate as shown: "varie" for the fifth slot, else the number with the locale's separator.
QString TestoAliquota(double aliquota);
