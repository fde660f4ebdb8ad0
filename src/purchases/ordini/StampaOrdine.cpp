/*
 * Draws a supplier order or a return on a canvas, page by page, from an OrdineStampa copy.
 * DisegnaOrdine works out the measures once, then for each page draws the heading, the recipient,
 * the document boxes, the table heading, as many rows as fit and the closing boxes, until the rows
 * run out. PaintOrdine runs the same drawing on an image canvas and passes each finished page to
 * its callback.
 */
#include "purchases/ordini/StampaOrdine.h"

#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/ImageCanvas.h"

#include <QLocale>

#include <cmath>

namespace {

// The offsets in which the order's page image differs from the printed order.
struct Misure {
    int margine;        // left edge of the heading boxes
    int larghezzaUtile; // W less this gives the heading and column units
    int angoloDest;     // corner of the recipient box
    int angolo;         // corner of the heading boxes
    int passoDest;      // space between the recipient lines
    int inset;          // numbers this far left of a column's right edge
    int rientro;        // description and unit this far into their column
    int sinistraPrezzi, sinistraSenza;
    int primaRiga;  // first row below the band
    int totaliMeno; // W less this, by 3, is the totals unit
};

// The values follow the order of the fields in Misure, so a field added there needs its value at
// the same place in both lines.
constexpr Misure carta{50, 100, 30, 30, 10, 10, 5, 50, 150, 25, 300};
constexpr Misure immagine{30, 60, 20, 20, 5, 3, 2, 30, 60, 21, 240};

// "%10.2n": two decimals with thousands separators.
QString totale(double v)
{
    // Separators come from the application's default QLocale: with an Italian one 12345.6 becomes
    // 12.345,60.
    return QLocale().toString(v, 'f', 2);
}

// Heading or transport box: caption at 6 points at (left + 10, yc), value at 10 points
// right-aligned 10 left of the right edge at yv.
void casella(plat::Canvas &c, int sx, int dx, int alto, int basso, int angolo, int yc, const QString &titolo,
             int yv, const QString &valore)
{
    c.roundRect(sx, alto, dx, basso, angolo, angolo);
    c.setFontSize(6);
    c.textOut(sx + 10, yc, titolo);
    // The canvas is left at 10 points, so a caller that goes on in another size has to set it
    // again.
    c.setFontSize(10);
    // An empty value still leaves the box and its caption, which is how the signature boxes are
    // drawn.
    if (!valore.isEmpty())
        rightText(c, dx, yv, valore, 10);
}

} // namespace

// Returns the number of pages, at least 1: a document without rows still gets its heading and
// closing part.
int DisegnaOrdine(plat::Canvas &c, const OrdineStampa &doc, bool anteprima)
{
    const Misure &m = anteprima ? immagine : carta;
    const bool reso = doc.reso;
    const int W = c.pageWidth();
    const int H = c.pageHeight();
    const int T = H / 18;
    // The font has to be chosen before the heights are measured, since the vertical steps below
    // are built on h, h6 and hr. An empty Carattere falls back to Arial.
    c.setFontName(Carattere.isEmpty() ? QStringLiteral("Arial") : Carattere);
    c.setBold(false);
    const PageStyle stile = anteprima ? PageStyle::preview() : PageStyle::printer();
    const int h = textHeightAt(c, 10);
    const int h6 = textHeightAt(c, 6);
    const int fontRiga = reso || doc.prezzi ? 9 : 10;
    const int hr = textHeightAt(c, fontRiga);
    const int B = T + 7 * h;
    const int cu = (W - m.larghezzaUtile) / 6;
    // The eight column widths add up to 22 of these units. On a printed page 2300 wide N is 100,
    // and an order gets 333, 1000, 100, 167, 200, 100, 200 and 100, in total 2200. The third of a
    // unit added to the first column is taken from the fourth.
    const int N = (W - (anteprima ? 40 : 100)) / 22;
    // Rows stop higher on a return, whose closing part has three lines of boxes: at a page height
    // of 3000 the limit is 2610, against 2670 for an order.
    const double limite = H * (reso ? 0.87 : 0.89);

    // Line columns.
    int larg[8] = {3 * N + N / 3, 10 * N, N, 2 * N - N / 3, 2 * N, reso ? 2 * N : N, reso ? N : 2 * N, N};
    int L = reso ? 50 : m.sinistraPrezzi;
    // Without prices the description grows from 10 to 12 units and the last four columns shrink to
    // nothing. The edges x[5] to x[8] then all equal x[4], so `destra` becomes the right edge of
    // the quantity column.
    if (!doc.prezzi) {
        larg[1] = 12 * N;
        larg[4] = larg[5] = larg[6] = larg[7] = 0;
        L = reso ? 100 : m.sinistraSenza;
    }
    // Nine edges for eight columns: column k runs from x[k] to x[k + 1], so its numbers are
    // aligned on x[k + 1].
    int x[9];
    x[0] = L;
    for (int k = 0; k < 8; ++k)
        x[k + 1] = x[k] + larg[k];
    const int destra = x[8];
    const int colonne = doc.prezzi ? 8 : 4;

    // Kept outside the page loop, so each page goes on from the row where the one before stopped.
    size_t riga = 0;
    int pagina = 1;
    for (;;) {
        if (anteprima)
            c.roundRect(0, 0, W, H, 5, 5); // clears the image of the previous page
        int y = Intestazione(c, stile, doc.intestazione, T);
        c.setFontSize(10);
        c.setBold(false);

        // Recipient.
        const int x0 = (W / 3) * 2 - W / 6;
        // x0 lies near the middle of the page. On a width of 2400 it is 1600 - 400 = 1200, and the
        // box ends at 50 + 2300 = 2350, 50 short of the edge.
        c.roundRect(x0, T - 5, 50 + 10 * ((W - 100) / 10), B, m.angoloDest, m.angoloDest);
        // Takes the lower of the company heading's end and the recipient box, so that the boxes
        // that follow clear both.
        y = std::max(y, B + h / 2);
        c.setFontSize(6);
        c.textOut(x0 + 10, T, QStringLiteral("DESTINATARIO"));
        c.setFontSize(10);
        int yd = T + h + m.passoDest;
        c.textOut(x0 + 20, yd, doc.fornitore);
        yd += h + m.passoDest;
        c.textOut(x0 + 20, yd, doc.indirizzo);
        yd += h + m.passoDest;
        // A postcode stored as "0" is treated like a blank one and left out of the line.
        const QString cap = doc.cap.trimmed().isEmpty() || doc.cap.trimmed() == QLatin1String("0")
                                ? QString()
                                : FormatCap(doc.cap.trimmed());
        c.textOut(x0 + 20, yd, cap + doc.citta + QLatin1Char(' ') + doc.prov);
        if (!reso) {
            yd += h + (anteprima ? m.passoDest : 20);
            c.textOut(x0 + 20, yd,
                      QStringLiteral("TEL: ") + doc.telefono + QStringLiteral("/ FAX: ") + doc.fax);
        }

        // Heading boxes.
        int E = 0;
        // Each branch leaves in E the height at which the table captions are written, below its
        // own boxes.
        if (!reso) {
            const int yb = y + 5;
            const int M0 = m.margine;
            // The boxes share six units of `cu`: three for the subject, one for the number, one
            // plus B / 3 for the date, and what remains for the page number.
            const int bordi[5] = {M0, M0 + 3 * cu, M0 + 4 * cu, M0 + 5 * cu + B / 3, M0 + 6 * cu};
            const QString titoli[4] = {QStringLiteral("OGGETTO"), QStringLiteral("NUMERO"),
                                       QStringLiteral("DATA"), QStringLiteral("PAGINA N°")};
            const QString valori[4] = {QStringLiteral("ORDINE DI ACQUISTO"), doc.numero, doc.data,
                                       QString::number(pagina)};
            for (int k = 0; k < 4; ++k)
                casella(c, bordi[k], bordi[k + 1], y, yb + 2 * h, m.angolo, yb, titoli[k], yb + h - 5,
                        valori[k]);
            E = yb + h - 5 + 2 * h;
        } else {
            const int yb = y + 5;
            const int bordi[6] = {50,          50 + 2 * cu,         50 + 3 * cu,
                                  50 + 4 * cu, 50 + 5 * cu + B / 3, 50 + 6 * cu};
            const QString titoli[5] = {QStringLiteral("TIPO DOCUMENTO"), QStringLiteral("NUMERO"),
                                       QStringLiteral("DATA"), QStringLiteral("PARTITA IVA"),
                                       QStringLiteral("PAGINA N°")};
            const QString valori[5] = {QStringLiteral("DOCUMENTO DI TRASPORTO"), doc.numero, doc.data,
                                       doc.pivacf, QString::number(pagina)};
            for (int k = 0; k < 5; ++k)
                casella(c, bordi[k], bordi[k + 1], y, yb + 2 * h, 30, yb, titoli[k], yb + h - 5, valori[k]);
            E = y + 4 * h + 15;
        }

        // Table heading.
        c.setFontSize(6);
        if (anteprima) {
            static const char *const titoli[] = {
                "CODICE", "DESCRIZIONE DEI BENI", "U.M.", "QUANTITA'", "PREZZO", "SCO. % ", "IMPORTO",
                "I.V.A."};
            for (int k = 0; k < colonne; ++k) {
                c.roundRect(x[k], E - 5, x[k + 1], E + h6 + 7, 10, 10);
                const QString t = QString::fromUtf8(titoli[k]);
                // Two captions are centred by the width of a slightly shorter text, which moves
                // them a little to the right.
                const QString misura = k == 3   ? QStringLiteral("QUANTITA")
                                       : k == 5 ? QStringLiteral("SCO. %")
                                                : t;
                c.textOut(x[k] + (larg[k] - c.textWidth(misura)) / 2, E, t);
            }
            // Five lines drawn next to each other make one thick rule under the captions; the
            // printed form does the same further down.
            for (int k = 2; k <= 6; ++k)
                c.line(L, E + h6 + k, destra, E + h6 + k);
        } else {
            static const char *const ordine[] = {
                "CODICE", "DESCRIZIONE ARTICOLO", "U.M.", "QUANTITA'", "PREZZO", "SC. % ", "IMPORTO",
                "IVA %"};
            static const char *const ritorno[] = {
                "CODICE", "DESCRIZIONE ARTICOLO", "U.M.", "QUANTITA'", "PREZZO", "IMPORTO ", "Sco %",
                "IVA %"};
            const char *const *titoli = reso ? ritorno : ordine;
            // Only the first cell of a printed order starts 10 further in. The column edges in x
            // do not move, so that cell is just narrower.
            const int primo = reso ? L : L + 10;
            for (int k = 0; k < colonne; ++k) {
                c.rectangle(k == 0 ? primo : x[k], E - 10, x[k + 1], E + h6 + 10);
                c.textOut(k == 0 ? L + (reso ? 5 : 20) : x[k] + 5, E, QString::fromUtf8(titoli[k]));
            }
            for (int k = 11; k <= 15; ++k)
                c.line(primo, E + h6 + k, destra, E + h6 + k);
        }

        // Rows.
        y = E + h6 + m.primaRiga;
        c.setFontSize(fontRiga);
        const int codiceX = anteprima ? L : L + (reso ? 5 : 20);
        // Which column holds what: the return prints the amount before the discount.
        const int cImporto = reso ? 5 : 6, cSconto = reso ? 6 : 5;
        while (riga < doc.righe.size()) {
            const RigaAcquistoStampa &r = doc.righe[riga];
            // The result counts the text lines the article took, as a long description can need
            // several: 3 lines with hr 40 move y down by 120.
            const int righe = StampaCelleArticolo(
                c, {codiceX, x[1] + m.rientro, larg[1] - 20, x[2] + m.rientro}, y, hr, r.codice, r.descrizione,
                r.misura);
            // Zero quantities, prices and amounts, and a discount or VAT of "0", leave the cell
            // blank. The amount may also be absent, so it is tested before it is read.
            if (r.quantita != 0)
                rightText(c, x[4], y,
                          anteprima ? FormatQuantita(r.quantita).trimmed()
                                    : QuantitaAcquisto(r.quantita).trimmed(),
                          m.inset);
            if (doc.prezzi) {
                if (r.prezzo != 0)
                    rightText(c, x[5], y, FormatImporto(true, r.prezzo), m.inset);
                if (r.importo && *r.importo != 0)
                    rightText(c, x[cImporto + 1], y, FormatImporto(true, *r.importo), m.inset);
                if (!r.sconto.isEmpty() && r.sconto != QLatin1String("0"))
                    rightText(c, x[cSconto + 1], y, r.sconto, m.inset);
                if (!r.iva.isEmpty() && r.iva != QLatin1String("0"))
                    rightText(c, x[8], y, r.iva, m.inset);
            }
            y += hr * righe;
            ++riga;
            // The page is left only after a row has been drawn and while others remain, so each
            // page makes progress and the last row does not open an empty one. Room for two text
            // lines is required: with hr 40 and a limit of 2670, y at 2600 gives 2680 and the next
            // row goes to a new page.
            if (riga < doc.righe.size() && y + 2 * hr > limite)
                break;
        }
        const bool ultima = riga >= doc.righe.size();

        // Bottom rule.
        const int yL = int(limite);
        const int inizioRiga = anteprima ? L : L + 10;
        for (int k = 0; k <= 4; ++k)
            c.line(inizioRiga, yL + k, destra, yL + k);

        // These boxes appear on each page of an order with prices and show the totals of the whole
        // document, not of the page. An order without prices ends at the rule.
        if (!reso && doc.prezzi) {
            c.setFontSize(10);
            const int u = (W - m.totaliMeno) / 3;
            const int yt = yL + 4 + hr;
            const QString capt[3] = {QStringLiteral("IMPONIBILE"), QStringLiteral("IMPOSTE"),
                                     QStringLiteral("TOTALE")};
            const double val[3] = {doc.imponibile, doc.imposta, doc.totale};
            for (int k = 0; k < 3; ++k)
                casella(c, 100 + k * u, 100 + (k + 1) * u, yt - 5, yt + 2 * h, 30, yt, capt[k], yt + h - 5,
                        totale(val[k]));
            c.setFontSize(6);
            // The left edge of the TOTALE box is 100 + 2 * u, so the currency stands 10 inside it.
            c.textOut(2 * u + 110, yt + h, QStringLiteral("EURO"));
        } else if (reso) {
            c.setFontSize(10);
            // k is a twelfth of the usable width. The left part covers nine twelfths, and d
            // divides it into four boxes: k = 180 gives d = 405. With k = 181, d is cut to 407 and
            // four of them fall 1 short, so the fourth box ends at 9 * k to stay aligned with the
            // other rows.
            const int k = (W - 2 * L) / 12;
            const int d = k * 9 / 4;
            int yt = yL + hr + 4;
            // The transport values are shown on the last page only; earlier pages get the same
            // boxes with just their captions.
            const auto v = [ultima](const QString &s) { return ultima ? s : QString(); };
            // Row 1.
            casella(c, L, L + 2 * k, yt - 5, yt + 2 * h, 30, yt, QStringLiteral("TRASPORTO A MEZZO"),
                    yt + h - 5, v(doc.consegna));
            casella(c, L + 2 * k, L + 4 * k, yt - 5, yt + 2 * h, 30, yt, QStringLiteral("ASPETTO DEI BENI"),
                    yt + h - 5, v(doc.aspetto));
            casella(c, L + 4 * k, L + 9 * k, yt - 5, yt + 2 * h, 30, yt,
                    QStringLiteral("CAUSALE DEL TRASPORTO"), yt + h - 5, v(doc.causale));
            casella(c, L + 9 * k, L + 12 * k, yt - 5, yt + 2 * h, 30, yt,
                    QStringLiteral("FIRMA DEL CONDUCENTE"), yt + h - 5, QString());
            // Row 2.
            yt += 2 * h + 5;
            casella(c, L, L + d, yt - 5, yt + 2 * h, 30, yt, QStringLiteral("N° COLLI"), yt + h - 5,
                    v(doc.colli));
            casella(c, L + d, L + 2 * d, yt - 5, yt + 2 * h, 30, yt, QStringLiteral("PESO KG."), yt + h - 5,
                    v(totale(doc.peso)));
            casella(c, L + 2 * d, L + 3 * d, yt - 5, yt + 2 * h, 30, yt, QStringLiteral("DATA TRASPORTO"),
                    yt + h - 5, v(doc.dataT));
            casella(c, L + 3 * d, L + 9 * k, yt - 5, yt + 2 * h, 30, yt, QStringLiteral("ORA TRASPORTO"),
                    yt + h - 5, QString());
            if (ultima)
                rightText(c, L + 4 * d, yt + h - 5, doc.oraT, 10);
            casella(c, L + 9 * k, L + 12 * k, yt - 5, yt + 2 * h, 30, yt,
                    QStringLiteral("FIRMA DEL DESTINATARIO"), yt + h - 5, QString());
            // Row 3.
            yt += 2 * h + 5;
            casella(c, L, L + 9 * k, yt - 5, yt + 2 * h - 3, 30, yt,
                    QStringLiteral("ANNOTAZIONI E VARIAZIONI"), yt + h - 5, QString());
            casella(c, L + 9 * k, L + 12 * k, yt - 5, yt + 2 * h - 3, 30, yt,
                    QStringLiteral("FIRMA DEL VETTORE"), yt + h - 5, QString());
            c.setFontSize(6);
            rightText(c, L + 12 * k, yt + 2 * h + 1,
                      QStringLiteral("Vi preghiamo di controllare i Vs. dati anagrafici e la Partita IVA. "
                                     "Non ci riteniamo responsabili di eventuali errori."),
                      0);
        }
        // Returns before `newPage`, so no blank page follows the last one.
        if (ultima)
            return pagina;
        c.newPage();
        ++pagina;
    }
}

// Uses the preview measures in both cases; `perBitmap` only turns the canvas to monochrome.
void PaintOrdine(const OrdineStampa &doc, const std::function<void(const QImage &, bool)> &pagina,
                 bool perBitmap)
{
    plat::ImageCanvas canvas;
    if (perBitmap)
        canvas.setMonochrome(true);
    bool ultima = false; // a page ended by newPage always has another after it
    // `ultima` is captured by reference, so the callback sees the change made after the drawing
    // has returned.
    canvas.onPageFinished = [&](const QImage &p, int) { pagina(p, ultima); };
    DisegnaOrdine(canvas, doc, true);
    // DisegnaOrdine returns with its last page still open. The flag must change before `finish`
    // closes that page, or it would be passed on as one with another after it.
    ultima = true;
    canvas.finish();
}
