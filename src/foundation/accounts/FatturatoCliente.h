#pragma once

// The turnover of a customer ("FATTURATO CLIENTE"): its invoices and credit notes of a period with
// every line, drawn by the program on the printer or the preview page, and the grand total.

#include <QString>

namespace db {
class Database;
}
namespace plat {
class Canvas;
}

// Draws the pages for the customer with code `codice` over the dates `dal`..`al` ("dd/mm/yyyy").
// DbError goes to the caller.
void DisegnaFatturato(plat::Canvas &canvas, db::Database &db, const QString &codice, const QString &nome,
                      const QString &dal, const QString &al, const QString &ragione, const QString &ragion2);
