#pragma once

// The printed photo catalogue: a heading with the company's data and "CATALOGO" with the year on
// the first page, then one framed block per article, its photo on the left and its code,
// description, category and price on the right, n blocks a page.

#include "reports/stampe/SceltaStampe.h"

namespace plat {
class Canvas;
}

// The number of photos a page typed in the input box: 4 to 8, or 0 for anything else.
int FotoPerPagina(const QString &testo);

// Draws the catalogue; returns the number of pages.
int DisegnaCatalogo(plat::Canvas &c, db::Database &db, const SceltaArticoli &scelta, const DittaStampe &ditta,
                    const QDate &oggi, int fotoPerPagina);
