#pragma once

// The instalments of a sales header: the bank-receipt mark TP and the split of the document total
// over the rows LRATA/PRATA/DRATA 1 to 4, computed from the payment-term text (CalcPianoRate) or,
// on a hand-made plan, the first instalment taking what the others leave. Plain functions on a
// header row in edit or insert; the payment page and the editors call them.

#include <QString>

namespace db {
class Table;
} // namespace db

// "RB" when the term names a bank receipt: an "RI" followed somewhere by "BA", or an "R."
// followed by "B." (RIBA, RI.BA., RICEVUTA BANCARIA, R.B.); empty otherwise.
QString MarcaRiba(const QString &pagamento);

// The sum of the amounts of rows 2 to 4 (blank counts 0).
double AltreRate(db::Table &testata);

// The plan of an automatic header written from `pagamento` and the document date DATAFAT:
// used rows get amount, date and LRATA true. `comeAutoRate` gives the payment page's refresh,
// which writes 0 into unused amounts and leaves LRATA1 alone on a plan of no instalments; the
// save's refresh empties them and sets LRATA1. Returns the number of instalments (0 to 4).
int ScriviPianoRate(db::Table &testata, const QString &pagamento, double totale, bool comeAutoRate);

// RecalcRate: TP from PAGAMENTO; an automatic plan is recomputed for the total, a hand-made one
// only gets PRATA1 := total - rows 2 to 4. Paid marks and notes are left alone.
void RecalcRate(db::Table &testata, double totale);
