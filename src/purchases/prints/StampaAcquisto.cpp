/*
 * Draws a purchase document on a canvas, one page per turn of an endless loop in DisegnaAcquisto.
 * Each turn repeats the company header, supplier box, heading boxes and column titles, then prints
 * rows until the page is full. The index of the next row lives outside the loop, so a new page
 * resumes where the last one stopped. Once no rows are left, the totals are drawn and the page
 * count is returned. Positions are derived from the page size and measured text heights, so
 * drawing and measuring depend on the font set just before.
 */
#include "purchases/prints/StampaAcquisto.h"

#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"

#include <QLocale>

#include <cmath>

namespace {

// Writes the caption at 6 points and leaves the font at 10, which the caller relies on when it
// prints the value straight afterwards.
void box(plat::Canvas &c, int left, int right, int top, int bottom, const QString &caption)
{
    c.roundRect(left, top, right, bottom, 30, 30);
    c.setFontSize(6);
    c.textOut(left + 10, top + 5, caption);
    c.setFontSize(10);
}

} // namespace

QString QuantitaAcquisto(double q)
{
    // The sign is dropped only for the test of a fraction; the text keeps it. So 3 gives "3", and
    // -2.5 gives two decimals with its minus, each padded on the left to 8 characters.
    const double intera = std::trunc(std::fabs(q));
    const int dec = std::fabs(q) - intera > 0 ? 2 : 0;
    return QLocale().toString(q, 'f', dec).rightJustified(8);
}

int DisegnaAcquisto(plat::Canvas &c, const DocumentoAcquistoStampa &doc)
{
    const int PW = c.pageWidth();
    const int PH = c.pageHeight();
    const int Top = PH / 18;
    c.setFontName(Carattere.isEmpty() ? QStringLiteral("Arial") : Carattere);
    const PageStyle stile = PageStyle::printer();
    // Kept across pages: it counts the rows already printed and is never reset. With no rows at
    // all, the first page goes straight to the totals.
    size_t riga = 0;
    int pagina = 1;
    for (;;) {
        const int y0 = Intestazione(c, stile, doc.intestazione, Top);
        c.setFontSize(10);
        c.setBold(false);
        const int h10 = textHeightAt(c, 10);
        // Supplier box.
        const int u = (PW - 100) / 10;
        // About half the page width: on a page 2400 wide, 1600 - 400 = 1200. The box ends near PW
        // - 50.
        const int bx = (PW / 3) * 2 - PW / 6;
        const int b = Top + 7 * h10;
        c.roundRect(bx, Top - 5, 10 * u + 50, b, 30, 30);
        // The supplier box may reach lower than the company header, so what follows starts below
        // the deeper of the two.
        int y = std::max(y0, b + h10 / 2);
        c.setFontSize(6);
        c.textOut(bx + 10, Top, QStringLiteral("FORNITORE"));
        c.setFontSize(10);
        c.textOut(bx + 20, Top + h10 + 10, doc.fornitore);
        c.textOut(bx + 20, Top + 2 * h10 + 20, doc.indirizzo);
        // A postcode of "0" counts as blank and is not printed.
        const QString cap = doc.cap.trimmed().isEmpty() || doc.cap.trimmed() == QLatin1String("0")
                                ? QString()
                                : FormatCap(doc.cap.trimmed());
        c.textOut(bx + 20, Top + 3 * h10 + 30, cap + doc.citta + QLatin1Char(' ') + doc.prov);

        // Heading boxes.
        const int W6 = (PW - 100) / 6;
        const int yb = y + 5;
        // Borders in sixths of the width, with the payment box taking two. The fifth border is
        // pushed right by b / 3, which widens the document type at the cost of the page number.
        const int confini[6] = {50, 2 * W6 + 50, 3 * W6 + 50, 4 * W6 + 50, 5 * W6 + 50 + b / 3, 6 * W6 + 50};
        const QString titoli[5] = {QStringLiteral("PAGAMENTO"), QStringLiteral("NUMERO"),
                                   QStringLiteral("DATA"), QStringLiteral("TIPO DOCUMENTO"),
                                   QStringLiteral("PAGINA N°")};
        const QString valori[5] = {doc.pagamento.toUpper(), doc.numero, doc.data, doc.tipo,
                                   QString::number(pagina)};
        for (int k = 0; k < 5; ++k) {
            box(c, confini[k], confini[k + 1], yb - 5, yb + 2 * h10, titoli[k]);
            rightText(c, confini[k + 1], yb + h10 - 5, valori[k]);
        }

        // Column heading.
        const int rowTop = y + 4 * h10 + 15;
        c.setFontSize(6);
        const int h6 = textHeightAt(c, 6);
        int XM = 50;
        const int C = (PW - 100) / 22;
        // Widths in units of C, 22 in all with prices. Without them the description grows from 10
        // to 12 units and the last four widths become 0, so sinistra[8] still marks the right edge
        // of the table, then the quantity column.
        int larg[8] = {3 * C + C / 3, 10 * C, C, 2 * C - C / 3, 2 * C, 2 * C, C, C};
        if (!doc.prezzi) {
            larg[1] = 12 * C;
            larg[4] = larg[5] = larg[6] = larg[7] = 0;
            XM = 100;
        }
        int sinistra[9];
        sinistra[0] = XM;
        for (int k = 0; k < 8; ++k)
            sinistra[k + 1] = sinistra[k] + larg[k];
        const int totaleLarghezza = sinistra[8] - XM;
        const int Yh = rowTop + h6 + 10;
        static const char *const intestazioni[] = {
            "CODICE", "DESCRIZIONE ARTICOLO", "U.M.", "QUANTITA'", "PREZZO", "IMPORTO ", "Sco %", "IVA %"};
        for (int k = 0; k < (doc.prezzi ? 8 : 4); ++k) {
            c.rectangle(sinistra[k], rowTop - 10, sinistra[k + 1], Yh);
            c.textOut(sinistra[k] + 5, rowTop, QString::fromUtf8(intestazioni[k]));
        }
        // Five lines one unit apart make one thick rule.
        for (int k = 1; k <= 5; ++k)
            c.line(XM, Yh + k, XM + totaleLarghezza, Yh + k);

        // Lines.
        y = rowTop + h6 + 25;
        c.setFontSize(9);
        const int h9 = textHeightAt(c, 9);
        // Rows stop at 92% of the height; the foot rule is drawn there and the totals lie below
        // it, so the rows must leave that strip free.
        const double R = PH * 0.92;
        while (riga < doc.righe.size()) {
            const RigaAcquistoStampa &r = doc.righe[riga];
            // The result counts the text lines the item took, and y moves down by that many line
            // heights.
            const int righe = StampaCelleArticolo(c, {XM + 5, sinistra[1] + 5, larg[1] - 20, sinistra[2] + 5}, y,
                                                  h9, r.codice, r.descrizione, r.misura);
            if (r.quantita != 0)
                rightText(c, sinistra[4], y, QuantitaAcquisto(r.quantita).trimmed());
            if (doc.prezzi) {
                if (r.prezzo != 0)
                    rightText(c, sinistra[5], y, FormatImporto(true, r.prezzo));
                // A missing amount and an amount of 0 both leave the cell empty.
                if (r.importo && *r.importo != 0)
                    rightText(c, sinistra[6], y, FormatImporto(true, *r.importo));
                if (!r.sconto.isEmpty() && r.sconto != QLatin1String("0"))
                    rightText(c, sinistra[7], y, r.sconto);
                if (!r.iva.isEmpty() && r.iva != QLatin1String("0"))
                    rightText(c, sinistra[8], y, r.iva);
            }
            y += h9 * righe;
            ++riga;
            // Tested after a row is printed, so each page takes at least one row and the loop
            // cannot stall on a tall one.
            if (y + 2 * h9 > R && riga < doc.righe.size())
                break;
        }

        // Page foot.
        const int yL = int(std::lround(R));
        for (int k = 0; k <= 4; ++k)
            c.line(XM + 10, yL + k, XM + totaleLarghezza, yL + k);
        // Only the page that prints the last row gets here, and this is the sole way out of the
        // loop.
        if (riga >= doc.righe.size()) {
            y = yL + 4 + h9;
            c.setFontSize(10);
            const int h = textHeightAt(c, 10);
            const int U = (PW - 200) / 9;
            const int bordi[6] = {100, 2 * U + 100, 3 * U + 100, 5 * U + 100, 7 * U + 100, 9 * U + 100};
            const QString capt[5] = {QStringLiteral("SPESE VARIE"), QStringLiteral("SCONTO CASSA"),
                                     QStringLiteral("IMPONIBILE"), QStringLiteral("IMPOSTE"),
                                     QStringLiteral("TOTALE ACQUISTO")};
            // Costs and discount are printed only above 0; the other three amounts appear even
            // when they are 0.
            const QString val[5] = {doc.spesei > 0 ? FormatImporto(false, doc.spesei) : QString(),
                                    doc.sconto > 0 ? QLocale().toString(doc.sconto, 'f', 2) : QString(),
                                    FormatImporto(false, doc.imponibile), FormatImporto(false, doc.imposta),
                                    FormatImporto(false, doc.totale)};
            for (int k = 0; k < 5; ++k) {
                c.roundRect(bordi[k], y - 5, bordi[k + 1], y + 2 * h, 30, 30);
                c.setFontSize(6);
                c.textOut(bordi[k] + 10, y, capt[k]);
                c.setFontSize(10);
                if (!val[k].isEmpty())
                    rightText(c, bordi[k + 1], y + h - 5, val[k]);
            }
            c.setFontSize(6);
            c.textOut(7 * U + 110, y + h, QStringLiteral("EURO"));
            return pagina;
        }
        // Reached only with rows still to print, so no blank page follows the last one.
        c.newPage();
        ++pagina;
    }
}
