#pragma once

// The two prints of the VAT schedule: the year, one line per month as SCADIVAA holds it, and the
// documents of one month in four sections (purchases, invoices, counter sales, receipts).

#include <QString>

namespace db {
class Table;
}
namespace plat {
class Canvas;
}

// `scadivaa`: the schedule with the NUM tag; left on its first row.
void DisegnaAnnoIva(plat::Canvas &canvas, db::Table &scadivaa, const QString &anno, const QString &ragione,
                    const QString &ragion2);

struct MeseIva {
    int mese = 1; // 1 to 12
    QString anno;
    QString ragione;
    bool buoniConsegna = false;
    // The month's documents, each left on its first row.
    db::Table *acquisti = nullptr, *vendite = nullptr, *banco = nullptr, *ricevute = nullptr;
};
void DisegnaMeseIva(plat::Canvas &canvas, const MeseIva &mese);
