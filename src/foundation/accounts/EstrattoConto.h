#pragma once

// The account statement of one customer or supplier over a period: every movement of its account
// as a row of the scratch table PRIMANOT, between the totals before the period ("10000000") and
// the totals of the period ("30000000"), each row with its running balance.

#include "foundation/printing/ESTRCONT.h"

#include <QString>

namespace db {
class Database;
}

struct TotaliEstratto {
    double dare = 0;    // opening + period debit
    double avere = 0;   // opening + period credit
    QString q1, q2, q3; // DARE, AVERE and SALDO as total amounts
};

// Fills PRIMANOT for the customer (IsCliente) or supplier with code `codice`; `apertura` is its
// opening balance (the customer's DARE, the supplier's AVERE). `dal` and `al` are the period's
// dates "dd/mm/yyyy"; when "dal" falls after "al" it takes the "al" date (the period becomes that
// day). `buoni` names receipts "BUONO DI CONSEGNA". DbError goes to the caller.
TotaliEstratto BuildEstrattoConto(db::Database &db, bool IsCliente, const QString &codice, double apertura,
                                  QString &dal, const QString &al, bool buoni);

// The statement layout with the texts of a build: period, company, counterpart, totals.
TFEstrConto LayoutEstratto(const QString &dal, const QString &al, const QString &nome,
                           const TotaliEstratto &totali);
