#pragma once

// The list layout of the article list and the price list: a value filled for each print. The
// caller names every column it shows (or gives the text of a computed one) and the totals.

#include "foundation/printing/ListColumns.h"

struct TSArcForm {
    QString QRL1; // title, e.g. "ARCHIVIO ARTICOLI"
    QString QRL2; // period; empty when the list has none
    QString QRL3; // company: Ragione + " - " + RigaPIva
    plat::ListColumn QR0 = colonna(QStringLiteral("Codice"), QString(), 120);        // NC0
    plat::ListColumn QR1 = colonna(QString(), QString(), 460);                       // NC1, description
    plat::ListColumn QR3 = colonna(QStringLiteral("CATEGORIA"), QString(), 200);     // NC2
    plat::ListColumn QR4 = colonna(QStringLiteral("LISTNO1"), QString(), 140, true); // NC3
    plat::ListColumn QR5 = colonna(QStringLiteral("LISTNO2"), QString(), 140, true); // NC4
    plat::ListColumn QR6 =
        colonna(QStringLiteral("LISTINO3"), QStringLiteral("calcprztre"), 140, true); // NC5
    QString qi, qv, qt; // totals under the three price columns

    plat::ListLayout layout() const;
    plat::ListReport report(db::Table *source) const { return plat::ListReport(layout(), source); }
};
