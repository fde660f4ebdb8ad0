/*
 * Draws the credit note page by page and gives its preview as images. DisegnaNota puts a head, a
 * table heading, goods lines and a foot on each page, and keeps its place in the goods lines from
 * one page to the next. The free lines and the amounts of the foot wait for the last page; earlier
 * feet show empty boxes and SEGUE. Both PaintNota forms run this same drawing, so paper and
 * preview differ only where the style's interactive flag is tested.
 */
#include "sales/creditnote/StampaNota.h"

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Routines.h"

#include <cmath>

using namespace stampadoc;

namespace {

// Only the height of this text is used, to set the total above the bottom edge of its box.
const QString X = QStringLiteral("X");

// "%8.*n" with two decimals when there is a fraction, none otherwise.
QString quantitaNota(double q, bool anteprima)
{
    if (anteprima)
        return FormatQuantita(q);
    // 2.5 leaves 0.5 and gets two decimals; 3 leaves 0 and gets none.
    const bool frazione = q - std::trunc(q) > 0;
    return QStringLiteral("%1").arg(FormatNumero(q, frazione ? 2 : 0), 8);
}

// B is the lower limit of the table in canvas units and the foot is built down from it. With
// ultima false the boxes and captions are still drawn, but the amounts stay out.
void piedeNota(plat::Canvas &canvas, const PageStyle &style, const ConfigStampa &cfg, const DatiNota &d,
               const Colonne &c, double B, bool ultima)
{
    const bool anteprima = !style.interactive;
    const TestataStampa &t = d.testata;
    const int m = style.margin;
    const auto [h5, h7, h9, h10, h12] = altezzePiede(canvas);
    const int fondo = int(std::lround(B));
    Chiusura(canvas, c, fondo);
    const int yF = fondo + 4 + h9;
    // Integer division can leave up to 5 units unused at the right, so right-hand edges are taken
    // from m + 6 * v and not from the page width. With a width of 1003 and a margin of 20, v is
    // 160 and the edge falls at 980, not 983.
    const int v = (canvas.pageWidth() - 2 * m) / 6;
    static const char *const titoli[6] = {"TOTALE MERCE",  "SC. CASSA %",     "NETTO MERCE",
                                          "SPESE INCASSO", "SPESE TRASPORTO", "PORTO"};
    // Values pair with titoli by index, so both arrays must keep the same order. A discount of "0"
    // leaves its box blank.
    const QString valori[6] = {t.netto,
                               t.sconto == QLatin1String("0") ? QString() : t.sconto,
                               FormatImporto(false, t.imponibile),
                               QString(),
                               QString(),
                               QString()};
    for (int k = 0; k < 6; ++k)
        fieldBox(canvas, style, m + k * v, m + (k + 1) * v, yF, QString::fromUtf8(titoli[k]),
                 ultima ? valori[k] : QString());

    canvas.setFontSize(6);
    centredText(canvas, m + 2 * v, yF + 2 * h10 + 5 - style.vatCaptionRaise,
                QStringLiteral("R I E P I L O G H I   I V A"));
    const int Yc = yF + 3 * h10;
    // Five VAT columns share the width of four boxes, and the last one takes the rounding
    // remainder: with v = 161, q is 128 and the fifth column is 644 - 512 = 132 wide.
    const int q = (4 * v) / 5;
    const int Yb = Yc + 6 * h10 + 5;
    const int griglia[6] = {m, m + q, m + 2 * q, m + 3 * q, m + 4 * q, m + 4 * v};
    static const char *const colonne[5] = {"COD. IVA", "SPESE INC. - TRASP.", "IMPONIBILE", "% I.V.A.",
                                           "IMPOSTA"};
    for (int k = 0; k < 5; ++k) {
        canvas.roundRect(griglia[k], Yc - 5, griglia[k + 1], Yb, style.boxCorner, style.boxCorner);
        canvas.setFontSize(6);
        canvas.textOut(griglia[k] + 10, Yc, QString::fromUtf8(colonne[k]));
    }
    canvas.roundRect(m + 4 * v, Yc - 5, m + 6 * v, yF + 6 * h10 + 5, style.boxCorner, style.boxCorner);
    canvas.setFontSize(6);
    canvas.textOut(m + 4 * v + 10, Yc, QStringLiteral("TOTALE IMPOSTA"));
    canvas.roundRect(m + 4 * v, yF + 6 * h10 + 5, m + 6 * v, Yb, style.boxCorner, style.boxCorner);
    canvas.setFontSize(6);
    canvas.textOut(m + 4 * v + 10, yF + 6 * h10 + 10, QStringLiteral("TOTALE NOTA D'ACCREDITO (EURO)"));
    if (ultima) {
        Destra(canvas, m + 6 * v, Yc + 2 * h10, FormatImporto(false, t.imposta), 10);
        int y = Yc + h10 - 5;
        // VAT slots are read from 1 to 5. A rate of -1 marks an unused slot, and skipping it
        // before y moves leaves no gap between the printed rows.
        for (int k = 1; k <= 5; ++k) {
            const double a = t.ivaAliquota[size_t(k)];
            if (a == -1)
                continue;
            Destra(canvas, griglia[3], y, FormatImporto(false, t.ivaImponibile[size_t(k)]), 10);
            // A zero rate has no tax to print, so the exemption text of the head takes the tax
            // column and the rate column stays blank.
            if (a == 0) {
                Destra(canvas, griglia[5], y, t.esiva, 8);
            } else {
                // Rate 99 is a marker, not a percentage: the row reads "varie" but still shows its
                // base and tax.
                Destra(canvas, griglia[4], y,
                       a == 99 ? QStringLiteral("varie") : QStringLiteral("%1").arg(FormatNumero(a, 0), 5),
                       10);
                Destra(canvas, griglia[5], y, FormatImporto(false, t.ivaImposta[size_t(k)]), 10);
            }
            y += h10;
        }
    }
    canvas.setFontSize(10);
    canvas.setBold(true);
    const QString totale = ultima ? FormatImporto(false, t.totale) : QStringLiteral("SEGUE");
    canvas.textOut(m + 6 * v - canvas.textWidth(totale) - 15, Yb - canvas.textHeight(X) - 10, totale);
    canvas.setBold(false);

    const int Ya = Yb;
    canvas.roundRect(m, Ya, m + 6 * v, Ya + 2 * h10 + 5, style.boxCorner, style.boxCorner);
    canvas.setFontSize(6);
    canvas.textOut(m + 10, Ya + 5, QStringLiteral("ANNOTAZIONI E VARIAZIONI"));
    // The preview ends with the privacy text inside the notes box; the logo or heading line below
    // the box is drawn on paper only.
    if (anteprima) {
        Destra(canvas, m + 6 * v, Ya + 5 + 2 * h10, cfg.privacy, 6, 0);
        return;
    }
    const int Yf = Ya + 2 * h10 + 9;
    if (cfg.header.isLogo) {
        PiedeLogo(canvas, cfg, Yf, h7);
    } else {
        canvas.setFontSize(5);
        canvas.setItalic(true);
        canvas.textOut(m + 10, Yf, RigaIntestazione);
        canvas.setItalic(false);
        Destra(canvas, m + 6 * v, Yf, cfg.privacy, 5, 0);
    }
}

} // namespace

void DisegnaNota(plat::Canvas &canvas, const PageStyle &style, const ConfigStampa &cfg, const DatiNota &d)
{
    const bool anteprima = !style.interactive;
    const PageUnits u = pageUnits(canvas, style);
    const int m = style.margin;
    const Colonne c = ColonneTabella(u, m);
    // Goods lines may fill the page down to 80% of its height; the foot takes the rest.
    const double B = u.PH * 0.8;
    int pagina = 1;
    // Declared outside the page loop, so each new page resumes at the first goods line not yet
    // drawn.
    int ir = 0;
    for (;;) {
        if (anteprima)
            canvas.roundRect(0, 0, u.PW, u.PH, 5, 5);
        // The font must be set before the text heights are measured, because the positions below
        // are built from them.
        canvas.setFontName(cfg.carattere);
        const int yH =
            TestaPagina(canvas, style, cfg, d.testata, u.Y0, QStringLiteral("NOTA DI ACCREDITO"), pagina);
        const int h10 = AltezzaTesto(canvas, 10);
        const int h9 = AltezzaTesto(canvas, 9);
        const int y2 = yH + 2 * h10 + 10;
        int y = y2 + 3 * h10 + 5 - (anteprima ? 10 : 0);
        if (!d.riferimento.isEmpty()) {
            canvas.setFontSize(10);
            canvas.textOut(
                m, y,
                QStringLiteral("Con la presente nota Vi accreditiamo per l'importo indicato che potrete"));
            canvas.textOut(m, y + h10,
                           QStringLiteral("dedurre dalla fattura N° ") + d.riferimento + d.testata.suffisso +
                               QStringLiteral(" del ") + d.dataRiferimento + QStringLiteral(" come segue"));
            y += 2 * h10;
        }
        y += h10;
        const int yT = y;
        const int h6 = AltezzaTesto(canvas, 6);
        const int R0 = yT + h6 + 10;
        // With column separators on, the vertical lines run to just below the table's limit, for
        // example 805 when B is 800; otherwise they stop at the heading.
        const int fondoColonne = cfg.csepcol ? int(std::lround(B)) + 5 : (anteprima ? R0 - 3 : R0);
        TestaTabella(canvas, style, c, yT, fondoColonne);
        y = R0 + (anteprima ? 1 : 18);
        bool piena = false;
        while (ir < d.righe.size()) {
            const RigaStampata &r = d.righe[ir];
            y = RigaTabella(canvas, style, c, y, r, quantitaNota(r.quantita, anteprima),
                            FormatImporto(true, r.importo));
            ++ir;
            // Tested after drawing, so each page takes at least one line and the loop advances.
            // With B = 800 and h9 = 12, y = 777 closes the page and 776 does not. The check on ir
            // avoids a further page when no goods line is left.
            if (y + 2 * h9 > B && ir < d.righe.size()) {
                piena = true;
                break;
            }
        }
        // Reached once, on the page that exhausts the goods lines. The short rule parts them from
        // the free lines when an invoice is named.
        if (!piena) {
            if (!d.riferimento.isEmpty()) {
                y += h9 / 2;
                canvas.line(m + c.larghezza(0) + 10, y, m + c.larghezza(0) + c.larghezza(1) / 2, y);
                y += 5;
            }
            for (const RigaStampata &r : d.liberi) {
                // The data is const, so a copy is stripped of unit, discount and code; a line
                // without quantity also loses its amount.
                RigaStampata x = r;
                x.misura.clear();
                x.sconto = 0;
                x.codice.clear();
                if (x.quantita == 0)
                    x.importo = 0;
                y = RigaTabella(canvas, style, c, y, x, quantitaNota(x.quantita, anteprima),
                                FormatImporto(true, x.importo));
            }
        }
        piedeNota(canvas, style, cfg, d, c, B, !piena);
        if (!piena)
            break;
        canvas.newPage();
        ++pagina;
    }
}

void PaintNota(const DatiNota &dati, const PaginaDisegnata &pagina)
{
    DisegnaAnteprima(pagina, [&](plat::Canvas &canvas, const PageStyle &style, const ConfigStampa &cfg) {
        DisegnaNota(canvas, style, cfg, dati);
    });
}

QList<QImage> PaintNota(const DatiNota &dati)
{
    QList<QImage> pagine;
    // The deep copy keeps each stored page independent of the image that the drawing passes by
    // reference.
    PaintNota(dati, [&](const QImage &p, bool) { pagine << p.copy(); });
    return pagine;
}
