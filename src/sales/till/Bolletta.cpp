/*
 * Draws the slip from top to bottom, carrying the vertical position y from one block to the next:
 * company block and title box, column headings, lines, total. Horizontal positions derive from the
 * page width, vertical steps from the text height of the current font, so a font must be set
 * before its height is measured. The column headings are drawn by a function of their own because
 * they are repeated on each new page.
 */
#include "sales/till/Bolletta.h"

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Routines.h"
#include "foundation/printing/Stampa.h"
#include "platform/Canvas.h"

namespace {

void font(plat::Canvas &c, int punti, bool grassetto = false)
{
    c.setFontSize(punti);
    c.setBold(grassetto);
}

// The column captions with their boxes and the thick rule; returns the y of the first line.
int intestazioneColonne(plat::Canvas &c, int y, int x0, int U)
{
    // Widths in units of U; they add up to 20, the number the rules, the right-aligned figures and
    // the total box count on.
    static const int larghezze[] = {3, 9, 1, 2, 2, 1, 2};
    static const char *const titoli[] = {
        "CODICE", "DESCRIZIONE ARTICOLO", "U.M.", "QUANTITA'", "PREZZO", "SCO. ", "IMPORTO "};
    font(c, 6);
    const int h6 = c.textHeight(QStringLiteral("X"));
    int x = x0;
    for (int i = 0; i < 7; ++i) {
        const int destra = x + larghezze[i] * U;
        c.rectangle(x, y - 10, destra, y + h6 + 5);
        c.textOut(x + 5, y, QString::fromUtf8(titoli[i]));
        x = destra;
    }
    y += h6 + 5;
    for (int k = 1; k <= 5; ++k)
        c.line(x0, y + k, x0 + 20 * U, y + k);
    y += h6 / 2;
    // The lines are printed in the font left here, and the caller measures h8 right after the
    // call.
    font(c, 8);
    return y + 10;
}

} // namespace

void DisegnaBolletta(plat::Canvas &c, const DatiBolletta &d)
{
    const int PW = c.pageWidth();
    const int PH = c.pageHeight();
    c.setFontName(Carattere);
    c.setBrushStyle(Qt::NoBrush);
    int y = 100;

    // The company block, centred on a quarter of the page.
    const int centro = PW / 4;
    font(c, 14, true);
    const int h1 = c.textHeight(QStringLiteral("X"));
    centredText(c, centro, y, d.ragione);
    y += h1;
    font(c, 10);
    centredText(c, centro, y, d.ragion2);
    y += h1;
    font(c, 11);
    const int h = c.textHeight(QStringLiteral("X"));
    for (const QString &riga : {d.address, d.citta, QStringLiteral("P.IVA ") + d.piva}) {
        centredText(c, centro, y, riga);
        y += h;
    }
    QString contatti;
    if (!d.tel.isEmpty())
        contatti = QStringLiteral("Tel ") + d.tel;
    if (!d.fax.isEmpty())
        contatti += QStringLiteral(" Fax ") + d.fax;
    // Drawn and spaced even when both numbers are missing, so the table starts at the same height.
    font(c, 9);
    centredText(c, centro, y, contatti);
    y += 2 * h;
    const int fineBlocco = y;

    // The title box on the right half.
    const int u = (PW - 100) / 10;
    // On a page 1000 wide the box runs from 2 * 333 - 166 = 500 to 10 * 90 + 50 = 950.
    const int L = 2 * (PW / 3) - PW / 6;
    const int R = 10 * u + 50;
    // The box ends at 100 + 6 * h, while the company block ends at 100 + 2 * h1 + 5 * h, so the
    // table starts below both.
    const int B = 100 + 6 * h;
    c.roundRect(L, 95, R, B, 30, 30);
    y = 100 + h;
    font(c, 14);
    centredText(c, L + (R - L) / 2, y, QStringLiteral("BOLLETTA DI VENDITA AL BANCO"));
    font(c, 12);
    const int h12 = c.textHeight(QStringLiteral("X"));
    c.textOut(L + 20, B - h12 - 30, d.data);
    rightText(c, R, B - h12 - 30, QStringLiteral("Scontrino N. _____"), 20);

    // The lines.
    const int x0 = (PW * 2) / 100;
    // For a width of 1000, x0 is 20 and U is 48: the table spans 20 to 980.
    const int U = (PW - 2 * x0) / 20;
    y = intestazioneColonne(c, fineBlocco + 5, x0, U);
    int h8 = c.textHeight(QStringLiteral("X"));
    for (const RigaStampata &r : d.righe) {
        // Returns how many text rows the cells took; y moves on by that many, so a wrapped
        // description does not run into the next line.
        const int righe = StampaCelleArticolo(c, {x0 + 5, x0 + 3 * U + 5, 9 * U - 20, x0 + 12 * U + 5}, y, h8,
                                              r.codice, r.descrizione, r.misura);
        rightText(c, x0 + 15 * U, y, FormatQuantita(r.quantita));
        rightText(c, x0 + 17 * U, y, FormatImporto(true, r.prezzo));
        if (r.sconto != 0)
            rightText(c, x0 + 18 * U, y, TestoNumero(r.sconto));
        rightText(c, x0 + 20 * U, y, FormatImporto(true, r.importo));
        y += h8 * righe;
        // Breaks once less than two text rows remain above 85% of the page. With a height of 3000
        // and h8 of 30 that is past y = 2490. The last line does not break, which avoids a page
        // with headings and no lines.
        if (y + 2 * h8 > 0.85 * PH && r.altreRighe) {
            c.newPage();
            y = intestazioneColonne(c, 100, x0, U);
            h8 = c.textHeight(QStringLiteral("X"));
        }
    }

    // The total.
    y += h8;
    for (int k = 1; k <= 5; ++k)
        c.line(x0, y + k, x0 + 20 * U, y + k);
    y += h8;
    const int T = y + 3 * h8;
    c.roundRect(x0 + 12 * U, y, x0 + 20 * U, T, 30, 30);
    font(c, 6);
    c.textOut(x0 + 12 * U + 10, y + 5, QStringLiteral("TOTALE VENDITA (EURO)"));
    font(c, 12);
    const int h12b = c.textHeight(QStringLiteral("X"));
    rightText(c, x0 + 20 * U, T - h12b - 10, FormatImporto(false, d.totale));
}
