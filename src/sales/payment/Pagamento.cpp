/*
 * Keeps the instalment rows and the mark TP of a header in step with its payment term and total.
 * RecalcRate derives the mark, then either has ScriviPianoRate rewrite the whole plan or balances
 * the first row with AltreRate. A header in browse state is put into edit, but nothing here posts
 * it: storing the row is left to the caller.
 */
#include "sales/payment/Pagamento.h"

#include "db/Table.h"
#include "foundation/shared/Rate.h"
#include "foundation/shared/Routines.h"

QString MarcaRiba(const QString &pagamento)
{
    const QString t = pagamento.toUpper();
    // The order counts: "RICEVUTA BANCARIA" has its BA after the RI and gets RB, "BONIFICO
    // BANCARIO" has it before and gets no mark.
    const int ri = t.indexOf(QLatin1String("RI"));
    if (ri >= 0 && t.indexOf(QLatin1String("BA"), ri) >= 0)
        return QStringLiteral("RB");
    const int r = t.indexOf(QLatin1String("R."));
    if (r >= 0 && t.indexOf(QLatin1String("B."), r) >= 0)
        return QStringLiteral("RB");
    return {};
}

double AltreRate(db::Table &testata)
{
    double s = 0;
    for (int k = 2; k <= 4; ++k)
        s += testata.fieldByName(QStringLiteral("PRATA%1").arg(k)).asFloat();
    return s;
}

int ScriviPianoRate(db::Table &testata, const QString &pagamento, double totale, bool comeAutoRate)
{
    const QString data = testata.fieldByName("DATAFAT").asString();
    const int n = CalcPianoRate(pagamento, data, totale);
    if (testata.state() == db::Table::State::Browse)
        testata.edit();
    for (int k = 1; k <= 4; ++k) {
        db::Field importo = testata.fieldByName(QStringLiteral("PRATA%1").arg(k));
        db::Field scadenza = testata.fieldByName(QStringLiteral("DRATA%1").arg(k));
        db::Field usata = testata.fieldByName(QStringLiteral("LRATA%1").arg(k));
        if (k <= n) {
            importo.setFloat(ImportoRata[size_t(k)]);
            scadenza.setDate(LeggiData(DataRata[size_t(k)]));
            usata.setBoolean(true);
        } else {
            if (comeAutoRate)
                importo.setFloat(0);
            else
                importo.clear();
            scadenza.clear();
            // On a plan of no instalments LRATA1 is passed over here; the block after the loop
            // sets it, and only for the save's refresh.
            if (!(n == 0 && k == 1))
                usata.setBoolean(false);
        }
    }
    // The whole total falls on row 1 at the document date, replacing the blanks the loop has just
    // written; the result is still 0.
    if (n == 0) {
        if (!comeAutoRate)
            testata.fieldByName("LRATA1").setBoolean(true);
        const QDate d = LeggiData(data);
        if (d.isValid())
            testata.fieldByName("DRATA1").setDate(d);
        else
            testata.fieldByName("DRATA1").clear();
        testata.fieldByName("PRATA1").setFloat(totale);
    }
    return n;
}

void RecalcRate(db::Table &testata, double totale)
{
    const QString pagamento = testata.fieldByName("PAGAMENTO").asString();
    const QString tp = MarcaRiba(pagamento);
    if (testata.state() == db::Table::State::Browse)
        testata.edit();
    // On a hand-made plan a total of 1000 with 200 and 300 in rows 2 and 3 leaves 500 for PRATA1.
    if (testata.fieldByName("AUTOMATICO").asBoolean())
        ScriviPianoRate(testata, pagamento, totale, false);
    else
        testata.fieldByName("PRATA1").setFloat(totale - AltreRate(testata));
    testata.fieldByName("TP").setString(tp);
}
