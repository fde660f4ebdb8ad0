/*
 * Turns the under-stock rows that carry an order quantity into purchase orders, in three passes.
 * The rows are first read into memory as groups, one per supplier; then the totals of all the
 * groups are summed and checked; only then is each group written. The check sits between reading
 * and writing so that a refusal leaves the tables as they were. Each group has its own
 * transaction, so a failure in one does not undo the orders already committed.
 */
#include "OrdiniSottoscorta.h"

#include "Campo.h"
#include "db/Table.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Routines.h"
#include "platform/Clock.h"

#include <vector>

namespace {

// One order line in memory, copied from SSCORTA so that writing needs nothing more from that
// table. The amount is not kept here: sommaTotali and scriviOrdine both compute it as prezzo *
// quantita, and the two must stay alike or a header would disagree with its lines.
struct RigaOrdine {
    QString barcode, codeDue, descrizione, misura;
    double codice = 0, quantita = 0, prezzo = 0, iva = 0;
};

// GeneraOrdini fills only the supplier and the lines; the totals stay 0 until sommaTotali runs, so
// it must run before they are checked or written.
struct Gruppo {
    QString fornitore; // NUMFOR as text; empty when the articles have none
    std::vector<RigaOrdine> righe;
    // The totals, unrounded sums of the lines' amounts and VAT.
    double imponibile = 0, imposta = 0;
};

// Starts again from 0, so a second call gives the same result. The VAT rate is a percentage: 3
// pieces at 10.00 with iva 22 add 30 to imponibile and 30 * 22 * 0.01 = 6.6 to imposta.
void sommaTotali(Gruppo &g)
{
    g.imponibile = g.imposta = 0;
    for (const RigaOrdine &r : g.righe) {
        const double importo = r.prezzo * r.quantita;
        g.imponibile += importo;
        g.imposta += importo * r.iva * 0.01;
    }
}

// Every order's totals as the order editor would store them, before any order is written: an
// order it would refuse is refused here with its words, and none is written.
void totaliAmmessi(db::Database &db, const std::vector<Gruppo> &gruppi)
{
    for (const Gruppo &g : gruppi) {
        ControlloDocumento controllo(db, QStringLiteral("ORDINI"));
        controllo.totale("IMPONIBILE", g.imponibile, DecTot);
        controllo.totale("IMPOSTA", g.imposta, DecTot);
        // The sum is checked besides its two parts, because two values that each fit can add up to
        // one that does not.
        controllo.totale("TOTALE", g.imponibile + g.imposta, DecTot);
        controllo.rifiuta();
    }
}

// Lines and header share one NUMREG, which ties them together. The transaction opens before the
// first write and commits last, so lines without their header are never kept.
void scriviOrdine(db::Database &db, const Gruppo &g)
{
    // Read once, so that lines and header carry the same date even if midnight passes while they
    // are written.
    const QString data = TestoData(plat::Clock::today());
    db::Transaction tx(db, QStringLiteral("ordine degli articoli sotto scorta"));
    const int numReg = NextCounter(db, QStringLiteral("ACQUISTI"), 1);

    db::Table ordini(&db, QStringLiteral("ORDINI"), QStringLiteral("NUMFAT"));
    ordini.open();
    ordini.first();
    // Relies on the NUMFAT tag putting the highest number first: with 41 on that record the new
    // order is 42, in an empty table it is 1.
    const int numFat = ordini.isEmpty() ? 1 : ordini.fieldByName(campo("NUMFAT")).asInteger() + 1;

    {
        db::Table righe(&db, QStringLiteral("ARCART_O"));
        righe.open();
        for (const RigaOrdine &r : g.righe) {
            const double importo = r.prezzo * r.quantita;
            righe.append();
            righe.fieldByName(campo("NUMREG")).setInteger(numReg);
            righe.fieldByName(campo("BARCODE")).setString(r.barcode);
            righe.fieldByName(campo("CODEDUE")).setString(r.codeDue);
            righe.fieldByName(campo("CODICE")).setFloat(r.codice);
            righe.fieldByName(campo("DESCRIZION")).setString(r.descrizione);
            righe.fieldByName(campo("QUANTITA")).setFloat(r.quantita);
            righe.fieldByName(campo("PREZZO")).setFloat(r.prezzo);
            righe.fieldByName(campo("IVA")).setFloat(r.iva);
            righe.fieldByName(campo("IMPORTO")).setFloat(importo);
            righe.fieldByName(campo("MISURA")).setString(r.misura);
            righe.fieldByName(campo("DATAREG")).setString(data);
            // The same supplier text goes to NUMCLI in the lines and to NUMFOR in the header.
            righe.fieldByName(campo("NUMCLI")).setString(g.fornitore);
            righe.post();
        }
    }

    ordini.append();
    ordini.fieldByName(campo("NUMFAT")).setInteger(numFat);
    ordini.fieldByName(campo("NUMFOR")).setString(g.fornitore);
    ordini.fieldByName(campo("NUMREG")).setInteger(numReg);
    ordini.fieldByName(campo("DATAFAT")).setString(data);
    ordini.fieldByName(campo("MYDATA")).setString(DataToMyData(data));
    ordini.fieldByName(campo("TIPO")).setString(QStringLiteral("O"));
    qint64 codice = 0;
    // When the supplier is not a whole number, or FORNITOR has no such code, the order is still
    // written: the header then holds only the NUMFOR text, without name, address or the AUTOMATICO
    // mark.
    if (LeggiIntero(g.fornitore, codice)) {
        db::Table fornitori(&db, QStringLiteral("FORNITOR"), QStringLiteral("CODICE"));
        fornitori.open();
        if (TrovaCodice(fornitori, QStringLiteral("CODICE"), int(codice))) {
            ordini.fieldByName(campo("FORNITORE")).setString(fornitori.fieldByName(campo("NOME")).asString());
            ordini.fieldByName(campo("INDIRIZZO"))
                .setString(fornitori.fieldByName(campo("ADDRESS")).asString());
            CopiaValore(fornitori.fieldByName(campo("CAP")), ordini.fieldByName(campo("CAP")));
            ordini.fieldByName(campo("CITTA")).setString(fornitori.fieldByName(campo("CITTA")).asString());
            ordini.fieldByName(campo("PIVACF")).setString(fornitori.fieldByName(campo("PIVACF")).asString());
            ordini.fieldByName(campo("PAGAMENTO"))
                .setString(fornitori.fieldByName(campo("PAGAMENTO")).asString());
            ordini.fieldByName(campo("AUTOMATICO")).setBoolean(true);
        }
    }
    // Same names, values and decimals as in totaliAmmessi. A change to one place needs the other,
    // or a total could pass the check and fail here, after earlier orders are stored.
    ScriviTotaleTestata(ordini, "IMPONIBILE", g.imponibile, DecTot);
    ScriviTotaleTestata(ordini, "IMPOSTA", g.imposta, DecTot);
    ScriviTotaleTestata(ordini, "TOTALE", g.imponibile + g.imposta, DecTot);
    ordini.post();
    tx.commit();
}

} // namespace

// When no row qualifies there are no groups, nothing is written and the result is 0.
int GeneraOrdini(db::Database &db, const db::Filter &filtro)
{
    // The rows to order, grouped by supplier in the order the tag gives; a supplier whose rows
    // are split (by rows without quantity or blank and 0 codes) still gets one order.
    std::vector<Gruppo> gruppi;
    {
        db::Table scorta(&db, QStringLiteral("SSCORTA"), QStringLiteral("NUMFOR"));
        scorta.setCaseInsensitiveFilter(true);
        scorta.open();
        if (!filtro.isEmpty())
            scorta.setFilter(filtro);
        for (scorta.first(); !scorta.eof(); scorta.next()) {
            // Tested before the grouping, so a supplier whose rows are all blank gets no group and
            // no empty order.
            if (scorta.fieldByName(campo("ORDINE")).isNull())
                continue;
            // Trimmed so that "12" and " 12" fall into the same group.
            const QString fornitore = scorta.fieldByName(campo("NUMFOR")).asString().trimmed();
            // Looked up again for each row, because a push_back can move the groups and leave an
            // older pointer dangling. For a new group the pointer is therefore taken after the
            // push_back.
            Gruppo *g = nullptr;
            for (Gruppo &x : gruppi)
                if (x.fornitore == fornitore)
                    g = &x;
            if (!g) {
                gruppi.push_back(Gruppo{fornitore, {}});
                g = &gruppi.back();
            }
            RigaOrdine r;
            r.barcode = scorta.fieldByName(campo("BARCODE")).asString();
            r.codeDue = scorta.fieldByName(campo("CODEDUE")).asString();
            r.descrizione = scorta.fieldByName(campo("DESCRIZION")).asString();
            r.misura = scorta.fieldByName(campo("MISURA")).asString();
            r.codice = scorta.fieldByName(campo("CODICE")).asFloat();
            r.quantita = scorta.fieldByName(campo("ORDINE")).asFloat();
            r.prezzo = scorta.fieldByName(campo("PREZZOACQ")).asFloat();
            r.iva = scorta.fieldByName(campo("IVA")).asFloat();
            g->righe.push_back(r);
        }
    }
    for (Gruppo &g : gruppi)
        sommaTotali(g);
    totaliAmmessi(db, gruppi);
    int n = 0;
    for (const Gruppo &g : gruppi) {
        scriviOrdine(db, g);
        ++n;
    }
    return n;
}

// Starts from the filter that passes nothing and widens it by one prefix at a time: "12.5" passes
// by "1", "-3" by "-", a typed 0 by "0", while a blank matches no prefix.
db::Filter FiltroOrdinati()
{
    // A stored number starts, past its leading blanks, with a digit, a sign or a point.
    db::Filter f = db::Filter::none();
    for (const char *inizio : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", "+", "."})
        f = f || db::Filter::prefix(QStringLiteral("ORDINE"), QLatin1String(inizio));
    return f;
}
