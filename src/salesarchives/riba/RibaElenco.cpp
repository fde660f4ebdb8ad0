/*
 * Draws the printed list of a run from its finished result, moving one running y down the page:
 * the heading, then a block for each invoice, then the count and the total. Amount texts arrive
 * already formatted from PreparaRiba; only the closing total is turned from cents into a printed
 * number here. Every text is drawn right after its font is set, because the font stays on the
 * canvas and the measured heights and widths depend on it.
 */
#include "salesarchives/riba/RibaElenco.h"

#include "foundation/printing/Stampa.h"
#include "foundation/shared/Routines.h"
#include "platform/Canvas.h"

namespace riba {

namespace {

// The date must be valid: the month of an invalid QDate is 0, which would read before the start of
// the table.
QString DataInParole(const QDate &d)
{
    static const char *const mesi[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                       "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    return QStringLiteral("%1 %2 %3").arg(d.day()).arg(QLatin1String(mesi[d.month() - 1])).arg(d.year());
}

void Font(plat::Canvas &c, int punti, bool grassetto = false)
{
    c.setFontName(QStringLiteral("Arial"));
    c.setFontSize(punti);
    c.setBold(grassetto);
}

} // namespace

void DisegnaElencoRiba(plat::Canvas &c, const ElencoRiba &elenco)
{
    // The result is used without a check, so the caller has to set `esito` before drawing.
    const RibaEsito &esito = *elenco.esito;
    const int W = c.pageWidth(), H = c.pageHeight();
    const int R = W - 200;
    // The width is cut into six columns starting at 100. With W = 2600, R is 2400, U is 400,
    // values start at 510 and the third column at 910.
    const int U = R / 6;
    const int valori = 100 + U + 10;
    c.setBrushStyle(Qt::NoBrush);

    Font(c, 12, true);
    int y = 30;
    centredText(c, R / 2, y, elenco.ragione);
    y += c.textHeight(QStringLiteral("X"));
    Font(c, 10);
    // The row step is measured in the 10 point font, so the 8 and 9 point texts of the blocks fit
    // in it.
    const int L = c.textHeight(QStringLiteral("X"));
    centredText(c, R / 2, y, elenco.ragion2);
    y += L / 3 + L;
    centredText(c, R / 2, y, QStringLiteral("ELENCO RICEVUTE BANCARIE"));
    y += L;
    centredText(c, R / 2, y,
                QStringLiteral("relative a documenti emessi dal ") + elenco.dal + QStringLiteral(" al ") +
                    TestoData(elenco.oggi));
    y += L / 3 + L;
    centredText(c, R / 2, y, DataInParole(elenco.oggi));
    y += 2 * L;
    c.line(100, y, R, y);
    y += 10;

    auto didascalia = [&](int x, int yy, const QString &testo) {
        Font(c, 8);
        c.textOut(x, yy, testo);
    };
    auto valore = [&](int x, int yy, const QString &testo) {
        Font(c, 9);
        c.textOut(x, yy, testo);
    };

    for (const FatturaElenco &f : esito.fatture) {
        didascalia(110, y, QStringLiteral("Cliente"));
        Font(c, 10, true);
        c.textOut(valori, y, f.cliente);
        const std::pair<const char *, QString> righe[] = {{"Residenza", f.residenza},
                                                          {"Partita IVA", f.pivacf},
                                                          {"Inc. Tramite", f.banca},
                                                          {"ABI", f.abi},
                                                          {"CAB", f.cab}};
        for (const auto &[titolo, testo] : righe) {
            y += L;
            didascalia(110, y, QString::fromUtf8(titolo));
            valore(valori, y, testo);
        }

        y += L + L / 2;
        didascalia(110, y, QStringLiteral("Fattura N°"));
        didascalia(100 + 2 * U + 10, y, QStringLiteral("Totale fattura"));
        didascalia(100 + 4 * U + 10, y, QStringLiteral("Data Emissione"));
        const QString numero = QString::asprintf("%6d", f.numFat) + f.suffisso;
        valore(valori, y, numero);
        // Measured while the value font is still set; the separator then falls 10 units after the
        // number, however long it is.
        const int dopoNumero = valori + c.textWidth(numero) + 10;
        valore(100 + 3 * U + 10, y, f.totale);
        const int dopoTotale = 100 + 3 * U + 10 + c.textWidth(f.totale) + 10;
        valore(100 + 5 * U + 10, y, f.data);
        c.line(dopoNumero, y, dopoNumero, y + L);
        c.line(dopoTotale, y, dopoTotale, y + L);
        c.line(R, y, R, y + L);
        c.line(100, y + L, R, y + L);

        y += L + L / 2;
        didascalia(110, y, QStringLiteral("Ricevuta N°"));
        didascalia(valori, y, QStringLiteral("Data Scadenza"));
        didascalia(100 + 2 * U + 10, y, QStringLiteral("Importo"));
        for (const RicevutaElenco &r : f.ricevute) {
            y += L;
            // A negative number stands for an instalment without a receipt and leaves the column
            // blank.
            valore(110, y, r.numero >= 0 ? QString::asprintf("%6d", r.numero) : QString());
            valore(valori, y, r.scadenza);
            valore(100 + 2 * U + 10, y, r.importo);
        }

        y += L;
        c.line(100, y, R, y);
        y += 2 * L;
        // Tested only between blocks, so an invoice is never split over two pages. The division
        // comes first: H = 3508 gives 35 * 80 = 2800. After the last block it can also move the
        // totals to a new page.
        if (y + L >= H / 100 * 80) {
            c.newPage();
            c.line(100, 50, R, 50);
            y = 60;
        }
    }

    Font(c, 10);
    c.textOut(valori, y, QStringLiteral("Numero Ricevute"));
    c.textOut(100 + 2 * U + 10, y, QString::asprintf("%11d", esito.ricevute));
    y += L;
    c.textOut(valori, y, QStringLiteral("Totale Ricevute"));
    c.textOut(100 + 2 * U + 10, y,
              FormatNumero(double(esito.totaleCentesimi) / 100, 2).rightJustified(9, QLatin1Char(' ')));
}

} // namespace riba
