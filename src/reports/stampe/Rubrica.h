#pragma once

// The customer and supplier address books of the print menu: the page of the list and the "CF"
// sheet, over the rows of one query.

#include "reports/stampe/SceltaStampe.h"

#include <QStringList>

namespace db {
class Query;
}
namespace plat {
class Canvas;
}

// Opens `righe` on the customers or suppliers, by name or by town, through `query`, which must
// outlive the rows.
void ApriRubrica(const SceltaRubrica &scelta, db::Query &query, db::Table &righe);

// Draws the address book from the first row; returns the number of pages.
int DisegnaRubrica(plat::Canvas &c, db::Table &righe, const SceltaRubrica &scelta, const DittaStampe &ditta,
                   const QDate &oggi);

// The lines of the "CF" sheet, from the first row.
QStringList RigheExportRubrica(db::Table &righe, const SceltaRubrica &scelta, const QDate &oggi);
