/*
 * Copies an article into a document line and converts the prices of existing lines between net and
 * VAT included. FillLine takes the code from CodiceArticolo and the prices from PrezzoListino, and
 * leaves the row unposted; ConvertiPrezziIvati walks the whole table and posts each row it
 * changes.
 */
#include "sales/editor/RigaArticolo.h"

#include "foundation/shared/Giacenze.h"
#include "db/Table.h"
#include "foundation/shared/Routines.h"

int CodiceArticolo(db::Table &a)
{
    qint64 n = 0;
    return LeggiIntero(a.fieldByName("CODICE").asString(), n) ? int(n) : 0;
}

// With `ivato`, a list flagged in CHECKIVA gives its PRZBASE as it stands; otherwise the net price
// is raised by the rate, so 100 at 22 gives 100 * 1.22 = 122.
double PrezzoListino(db::Table &a, int k, double aliquota, bool ivato)
{
    const double netto = a.fieldByName(QStringLiteral("PREZZO%1").arg(k)).asFloat();
    if (!ivato)
        return netto;
    if (a.fieldByName(QStringLiteral("CHECKIVA%1").arg(k)).asBoolean())
        return a.fieldByName(QStringLiteral("PRZBASE%1").arg(k)).asFloat();
    return netto * (aliquota * 0.01 + 1);
}

void FillLine(db::Table &e, db::Table &a, const ListinoCliente &l, double quantita)
{
    // A row already being added or edited stays in that state.
    if (e.state() == db::Table::State::Browse)
        e.edit();
    const int codice = CodiceArticolo(a);
    if (l.disponibilita) {
        double stock = a.fieldByName("CARICO").asFloat();
        // The code is an index into both arrays; outside their range the stock is CARICO alone.
        if (codice >= 0 && codice < AccumSize)
            stock += Accum1[codice] - Accum2[codice];
        e.fieldByName("DEPOSITO").setFloat(stock);
    }
    e.fieldByName("DESCRIZION").setString(a.fieldByName("DESCRIZION").asString());
    e.fieldByName("BARCODE").setString(a.fieldByName("BARCODE").asString());
    e.fieldByName("CODEDUE").setString(a.fieldByName("CODEDUE").asString());
    e.fieldByName("CODICE").setInteger(codice);
    const double r = l.esente ? 0 : a.fieldByName("IVA").asFloat();
    e.fieldByName("IVA").setFloat(r);
    // Empty or non-numeric text converts to 0 and so, like 4, falls back to list 1.
    int k = l.listino.trimmed().toInt();
    if (k < 1 || k > 3)
        k = 1;
    e.fieldByName("PREZZO").setFloat(PrezzoListino(a, k, r, l.ivato));
    for (int j = 1; j <= 3; ++j)
        e.fieldByName(QStringLiteral("PREZZO%1").arg(j)).setFloat(PrezzoListino(a, j, r, l.ivato));
    e.fieldByName("SCONTO").setFloat(a.fieldByName("SCONTO").asFloat());
    e.fieldByName("MISURA").setString(a.fieldByName("MISURA").asString());
    e.fieldByName("PROVVIGIO").setFloat(a.fieldByName("PROVVIGION").asFloat());
    e.fieldByName("PESO").setFloat(a.fieldByName("PESO").asFloat());
    // The purchase price is stored after its discount: 10 less 20% gives 8.
    e.fieldByName("PREZZOACQ")
        .setFloat(a.fieldByName("PREZZOACQ").asFloat() * (1 - a.fieldByName("SCOACQ").asFloat() * 0.01));
    e.fieldByName("IMBALLO").setFloat(a.fieldByName("IMBALLO").asFloat());
    e.fieldByName("QUANTITA").setFloat(quantita);
}

// Nothing records which form the prices are in, so call this only when the mode changes: a second
// call with the same `ivato` would apply the rate twice.
void ConvertiPrezziIvati(db::Table &e, bool ivato)
{
    db::SaveScope salva(*e.database(), QStringLiteral("righe in modifica"));
    for (e.first(); !e.eof(); e.next()) {
        if (e.fieldByName("PREZZO").asFloat() == 0)
            continue;
        const double f = e.fieldByName("IVA").asFloat() * 0.01 + 1;
        e.edit();
        for (const char *c : {"PREZZO", "PREZZO1", "PREZZO2", "PREZZO3"}) {
            db::Field p = e.fieldByName(c);
            if (!p.isNull())
                p.setFloat(ivato ? p.asFloat() * f : p.asFloat() / f);
        }
        e.post();
    }
    salva.commit();
}
