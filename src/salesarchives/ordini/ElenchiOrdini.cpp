/*
 * Draws two order lists straight onto a print canvas, keeping a running y down the page and
 * starting a new page when one more line would reach the bottom. Both take their margins, column
 * unit and heading from Pagina and then read from tables opened here, read-only. The customer list
 * nests the lines of each order inside a walk of the orders; the article list first sums
 * quantities by code and only then walks the articles, so the sums must be complete before drawing
 * starts.
 */
#include "salesarchives/ordini/ElenchiOrdini.h"

#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"

#include <cmath>
#include <map>

namespace {

// Page measures in canvas units; columns sit at multiples of u plus a small inset. On a canvas
// 2100 wide, W is 1900 and u is 100, so a column at 16 * u starts 1600 right of x0. u is computed
// from W, so W must stay declared before it: members are initialised in declaration order.
struct Pagina {
    plat::Canvas &c;
    int W, x0, B, u;
    explicit Pagina(plat::Canvas &canvas)
        : c(canvas), W(canvas.pageWidth() - 200), x0(100), B(canvas.pageHeight() * 97 / 100), u(W / 19)
    {
    }
    void centrato(int y, const QString &t) { c.textOut(W / 2 - c.textWidth(t) / 2, y, t); }
    // Company lines, title and period; returns the y below them.
    int testa(const QString &titolo, const IntestazioneOrdini &h, int &riga)
    {
        c.setFontName(Carattere.isEmpty() ? QStringLiteral("Arial") : Carattere);
        c.setFontSize(12);
        c.setBold(true);
        // Measured after the font is set, because the height depends on it; the caller gets it
        // back through riga for its own first steps.
        riga = c.textHeight(QStringLiteral("X"));
        int y = RigheDitta(c, W / 2, 70, h.ragione, h.ragion2);
        c.setBold(false);
        y += riga;
        centrato(y, titolo);
        y += riga;
        if (!h.periodo.isEmpty()) {
            y += riga;
            centrato(y, h.periodo);
        }
        return y + riga;
    }
};

} // namespace

void DisegnaOrdiniPerCliente(plat::Canvas &c, db::Database &db, db::Table &ordini,
                             const IntestazioneOrdini &h)
{
    Pagina p(c);
    int riga = 0;
    int y = p.testa(QStringLiteral("- ELENCO CONFERME D'ORDINE -") +
                        (h.nonEvase ? QStringLiteral(" [NON EVASE]") : QString()),
                    h, riga);
    // A separate table object under the CLIENTE index, given the same filter, so the walk does not
    // move the cursor or change the order of the caller's table.
    db::Table t(&db, ordini.tableName(), QStringLiteral("CLIENTE"));
    t.setReadOnly(true);
    t.open();
    t.setFilter(ordini.filter());
    db::Table righe(&db, QStringLiteral("ARCART_L"), QStringLiteral("NUMREG"));
    righe.setReadOnly(true);
    righe.open();
    // Differs from an empty NUMCLI too, so the first order gets its heading even when that field
    // is blank.
    QString ultimo = QStringLiteral("-1");
    for (t.first(); !t.eof(); t.next()) {
        const QString cliente = t.fieldByName("NUMCLI").asString();
        if (cliente != ultimo) {
            y += riga;
            c.line(p.x0, y, p.x0 + 19 * p.u, y);
            y += 7;
            ultimo = cliente;
            c.setFontSize(12);
            c.setBold(true);
            c.textOut(p.x0 + 10, y, t.fieldByName("CLIENTE").asString());
            y += c.textHeight(QStringLiteral("X")) + 5;
            c.setFontSize(10);
            // From here riga is the height of the size 10 detail lines, no longer that of the
            // heading.
            riga = c.textHeight(QStringLiteral("X"));
            c.setBold(false);
        }
        const int numReg = t.fieldByName("NUMREG").asInteger();
        // A range with equal ends on the NUMREG index leaves just the lines of this order.
        righe.setRange(numReg, numReg);
        for (righe.first(); !righe.eof(); righe.next()) {
            c.textOut(p.x0 + p.u + 10, y, righe.fieldByName("CODEDUE").asString());
            c.textOut(p.x0 + 4 * p.u + 10, y, righe.fieldByName("DESCRIZION").asString());
            c.textOut(p.x0 + 16 * p.u + 10, y, righe.fieldByName("QUANTITA").asString());
            c.textOut(p.x0 + 17 * p.u + 10, y, t.fieldByName("DATAT").asString());
            y += riga;
            // With B at 2880 and riga at 40, a y of 2839 still takes a line, while 2840 moves on
            // to a new page.
            if (y + riga >= p.B) {
                c.newPage();
                y = 70;
            }
        }
    }
}

void DisegnaArticoliConfermati(plat::Canvas &c, db::Database &db, const QString &da, const QString &a,
                               const IntestazioneOrdini &h)
{
    // Quantities by article code; free-text lines (30000) and higher codes are left out.
    std::map<int, double> confermati;
    {
        db::Table righe(&db, QStringLiteral("ARCART_L"));
        righe.setReadOnly(true);
        righe.open();
        for (righe.first(); !righe.eof(); righe.next()) {
            const QString chiave = DataToMyData(righe.fieldByName("DATAREG").asString());
            // Keys in "yyyymmdd" form sort as text in date order, so plain string comparison is
            // enough; both bounds are included.
            if (chiave < da || chiave > a)
                continue;
            const int codice = righe.fieldByName("CODICE").asInteger();
            if (codice < 30000)
                confermati[codice] += righe.fieldByName("QUANTITA").asFloat();
        }
    }
    Pagina p(c);
    int riga = 0;
    int y = p.testa(QStringLiteral("- ELENCO ARTICOLI CONFERMATI -"), h, riga);
    // Column titles, repeated on every page. It moves y below the rule and leaves size 10 and its
    // height in riga, which the rows rely on.
    const auto testa = [&] {
        c.setFontSize(8);
        c.setBold(false);
        const int h8 = c.textHeight(QStringLiteral("X"));
        c.textOut(p.x0 + 10, y, QStringLiteral("Codice"));
        c.textOut(p.x0 + 3 * p.u + 10, y, QStringLiteral("Descrizione"));
        c.textOut(p.x0 + 17 * p.u + 10, y, QStringLiteral("Quantità"));
        y += h8 + 5;
        c.line(p.x0, y, p.x0 + 18 * p.u, y);
        y += 10;
        c.setFontSize(10);
        riga = c.textHeight(QStringLiteral("X"));
    };
    testa();
    db::Table articoli(&db, QStringLiteral("ARTICOLI"), QStringLiteral("BARCODE"));
    articoli.setReadOnly(true);
    articoli.open();
    for (articoli.first(); !articoli.eof(); articoli.next()) {
        const auto it = confermati.find(articoli.fieldByName("CODICE").asInteger());
        // Skips articles without a line in the period and those whose quantities add up to 0 or
        // less.
        if (it == confermati.end() || it->second <= 0)
            continue;
        c.textOut(p.x0 + 10, y, articoli.fieldByName("CODEDUE").asString());
        c.textOut(p.x0 + 3 * p.u + 10, y, articoli.fieldByName("DESCRIZION").asString());
        // Whole units, a half rounded away from zero (2,5 sacks print as 3); the sum is first
        // taken back to the decimals quantities are kept with, so 2,4999... of added lines is a half.
        const QString q = FormatNumero(std::round(Arrotonda(it->second, 6)), 0);
        // Right-aligned by subtracting the text width from the column's right edge.
        c.textOut(p.x0 + 18 * p.u - 10 - c.textWidth(q), y, q);
        y += riga;
        if (y + riga >= p.B) {
            c.newPage();
            y = 70;
            testa();
        }
    }
}
