#pragma once

// The list layout of the account statement of a customer or supplier, over the cash-journal
// rows PRIMANOT: a value filled for each print, totals beside "TOTALI".

#include "foundation/printing/ListColumns.h"

struct TFEstrConto {
    QString QRL1; // title
    QString QRL2; // period, "DAL " + date + " AL " + date
    QString QRL4; // company: Ragione + " - " + RigaPIva
    QString qrl3; // the customer or supplier
    plat::ListColumn QR0 = colonna(QStringLiteral("Descrizione"), QStringLiteral("DESCRIZION"), 500);
    plat::ListColumn QR1 = colonna(QStringLiteral("Data"), QStringLiteral("DATA"), 160);
    plat::ListColumn QR4 = colonna(QStringLiteral("DARE"), QStringLiteral("BANK0U"), 180, true);
    plat::ListColumn QR5 = colonna(QStringLiteral("AVERE"), QStringLiteral("BANK0E"), 180, true);
    plat::ListColumn QR6 = colonna(QStringLiteral("SALDO"), QStringLiteral("BANK1E"), 180, true);
    QString q1, q2, q3; // totals of DARE, AVERE and SALDO

    plat::ListLayout layout() const;
    plat::ListReport report(db::Table *source) const { return plat::ListReport(layout(), source); }
};
