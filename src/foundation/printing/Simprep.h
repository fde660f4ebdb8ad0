#pragma once

// The list layout of document lists (invoices, delivery notes, purchases, orders). A value
// filled for each print: the caller sets the texts, the column names it differs in and the
// totals, then previews or prints it over its own cursor.

#include "foundation/printing/ListColumns.h"

struct TSimpForm {
    QString QRL1; // title, e.g. "ELENCO FATTURE"
    QString QRL2; // period, e.g. " ANNO 2026"
    QString QRL3; // company: Ragione + " - " + RigaPIva
    // The first column: its label is also the name of the column it shows.
    plat::ListColumn QR0 = colonna(QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), 330);
    plat::ListColumn QR1 = colonna(QStringLiteral("Data"), QStringLiteral("DATAFAT"), 110);
    plat::ListColumn QR2 = colonna(QStringLiteral("Numero"), QStringLiteral("NUMFAT"), 100);
    plat::ListColumn QR3 = colonna(QStringLiteral("Pagamento"), QStringLiteral("PAGAMENTO"), 230);
    plat::ListColumn QR4 = colonna(QStringLiteral("Imponibile"), QStringLiteral("IMPONIBILE"), 145, true);
    plat::ListColumn QR5 = colonna(QStringLiteral("IVA"), QStringLiteral("IMPOSTA"), 140, true);
    plat::ListColumn QR6 = colonna(QStringLiteral("TOTALE"), QStringLiteral("TOTALE"), 145, true);
    QString qi, qv, qt; // totals under Imponibile, IVA and TOTALE

    // Sets the first column's label and the column it shows together.
    void setFirstColumn(const QString &column);

    plat::ListLayout layout() const;
    plat::ListReport report(db::Table *source) const { return plat::ListReport(layout(), source); }
};
