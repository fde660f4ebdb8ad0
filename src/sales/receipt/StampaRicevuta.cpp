/*
 * Draws one copy of a receipt or voucher from plain values, one page per turn of the main loop:
 * company header, customer box, data row, line table, totals and foot. The next line to print and
 * the page number carry over from page to page, while positions are worked out anew from the page
 * size and the text height. Heights and widths are measured in the font set at that moment, so
 * each measure must follow its font call.
 */
#include "sales/receipt/StampaRicevuta.h"

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Routines.h"
#include "foundation/printing/Stampa.h"
#include "platform/Canvas.h"

namespace {

// Size and weight are set together, so the bold of the total ends at the next call.
void font(plat::Canvas &c, int punti, bool grassetto = false)
{
    c.setFontSize(punti);
    c.setBold(grassetto);
}

int altezzaX(plat::Canvas &c)
{
    return c.textHeight(QStringLiteral("X"));
}

// A caption centred in its column as if it read `comeSe`.
void titoloColonna(plat::Canvas &c, int sinistra, int destra, int y, const QString &testo,
                   const QString &comeSe)
{
    // With a column from 100 to 200 and comeSe 60 wide the text starts at 120, however wide testo
    // itself is.
    c.textOut(sinistra + (destra - sinistra - c.textWidth(comeSe)) / 2, y, testo);
}

} // namespace

void DisegnaRicevuta(plat::Canvas &c, TFConfig *config, const DatiRicevuta &d)
{
    const PageStyle stile = PageStyle::printer();
    const int PW = c.pageWidth();
    const int PH = c.pageHeight();
    const int M = 50;
    // The width between the margins is cut in tenths: a page of 2100 gives U = 200, with edges
    // from 50 to 2050.
    const int U = (PW - 2 * M) / 10;
    const int Y0 = PH * MargSup / 100;
    c.setFontName(Carattere);
    size_t riga = 0;
    int pagina = 1;
    bool ultima = false;
    while (!ultima) {
        c.setBrushStyle(Qt::SolidPattern);
        c.setBrushColor(Qt::white);
        int yH = PrintIntestazione(config, c, Y0);
        c.setFontName(Carattere);
        c.setBrushStyle(Qt::NoBrush);
        font(c, 10);
        int TH = altezzaX(c);

        // The customer box.
        const int BX = (PW / 3) * 2 - PW / 6;
        c.roundRect(BX, Y0 - 5, 10 * U + M, Y0 + 7 * TH, 30, 30);
        // The data row starts below the lower of the two: with Y0 150 and TH 40 the box asks for
        // 450, and a header ending at 500 wins.
        yH = std::max(yH, Y0 + 7 * TH + TH / 2);
        int y = Y0;
        font(c, 6);
        c.textOut(BX + 10, y, QStringLiteral("CLIENTE"));
        y += TH;
        font(c, 10);
        c.textOut(BX + 20, y, d.cliente);
        y += TH;
        c.textOut(BX + 20, y, d.client1);
        y += TH + 20;
        c.textOut(BX + 20, y, d.indirizzo);
        y += TH;
        c.textOut(BX + 20, y,
                  d.cap + QStringLiteral(" - ") + d.citta + QStringLiteral(" (") + d.pr +
                      QStringLiteral(")"));

        // The document data row.
        y = yH + 5;
        font(c, 10);
        TH = altezzaX(c);
        fieldBox(c, stile, M, 3 * U + M, y, QStringLiteral("TIPO DOCUMENTO"),
                 d.buono ? QStringLiteral("BUONO DI CONSEGNA") : QStringLiteral("RICEVUTA FISCALE"));
        fieldBox(c, stile, 3 * U + M, 4 * U + M, y, QStringLiteral("NUMERO"), d.numero);
        fieldBox(c, stile, 4 * U + M, 5 * U + M + U / 3, y, QStringLiteral("DATA"), d.data);
        if (d.buono) {
            fieldBox(c, stile, 5 * U + M + U / 3, 9 * U + M, y, QStringLiteral("PAGAMENTO"), d.pagamento);
        } else {
            fieldBox(c, stile, 5 * U + M + U / 3, 7 * U + M, y, QStringLiteral("PARTITA IVA"), d.piva);
            fieldBox(c, stile, 7 * U + M, 9 * U + M, y, QStringLiteral("CODICE FISCALE"), d.codfisc);
        }
        pageNumberBox(c, stile, 9 * U + M, 10 * U + M, y, pagina);
        ++pagina;

        // The line table.
        y = yH + 3 * TH + 10;
        font(c, 6);
        const int C = (PW - 2 * M) / 21;
        // The widths add up to exactly 21 C, as the C/3 added to the code column is taken from the
        // quantity: C = 100 gives 333, 1000, 100, 167, 200, 100 and 200, together 2100.
        const int larghezze[] = {3 * C + C / 3, 10 * C, C, 2 * C - C / 3, 2 * C, C, 2 * C};
        const double yT = y + altezzaX(c) + 10;
        const double yL = PH * 0.9;
        // The column boxes either run to just below yL or end right under the caption bar, which
        // covers yT - 3 to yT + 3.
        const int fondo = d.separaColonne ? int(yL) + 5 : int(yT) + 4;
        const QString titoli[] = {QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE DEI BENI"),
                                  QStringLiteral("U.M."),   QStringLiteral("QUANTITA'"),
                                  QStringLiteral("PREZZO"), QStringLiteral("SCO. % "),
                                  QStringLiteral("IMPORTO")};
        const QString comeSe[] = {
            titoli[0], titoli[1], titoli[2], QStringLiteral("QUANTITA"), titoli[4], QStringLiteral("SCO. %"),
            titoli[6]};
        int x = M;
        int destre[7];
        for (int i = 0; i < 7; ++i) {
            const int destra = x + larghezze[i];
            c.roundRect(x, y - 10, destra, fondo, 20, 20);
            titoloColonna(c, x, destra, y, titoli[i], comeSe[i]);
            destre[i] = destra;
            x = destra;
        }
        for (int k = -3; k <= 3; ++k)
            c.line(M, int(yT) + k, destre[6], int(yT) + k);
        font(c, 9);
        const int TH9 = altezzaX(c);
        y = int(yT) + 1 + TH9 / 3;
        bool piena = false;
        // The room is tested only after a line is drawn, so a page with lines left takes at least
        // one and the outer loop always moves on.
        while (riga < d.righe.size() && !piena) {
            const RigaStampata &r = d.righe[riga];
            const int righe = StampaCelleArticolo(c, {M + 5, destre[0] + 5, larghezze[1] - 20, destre[1] + 5}, y,
                                                  TH9, r.codice, r.descrizione, r.misura);
            // Zero figures stay blank; the others stand on the first text line when the
            // description wraps.
            if (r.quantita != 0)
                rightText(c, destre[3], y, FormatQuantita(r.quantita));
            if (r.prezzo != 0)
                rightText(c, destre[4], y, FormatImporto(true, r.prezzo));
            if (r.sconto != 0)
                rightText(c, destre[5], y, TestoNumero(r.sconto));
            if (r.importo != 0)
                rightText(c, destre[6], y, FormatImporto(true, r.importo));
            y += TH9 * righe;
            ++riga;
            // Two text lines must still fit: with yL 2700 and TH9 40, y 2620 goes on and 2630
            // breaks. After the last line no break is made, as it would give a page without lines.
            if (y + 2 * TH9 > yL && riga < d.righe.size())
                piena = true;
        }
        ultima = riga >= d.righe.size();

        // The closing bar and the totals row.
        for (int k = 1; k <= 7; ++k)
            c.line(M, int(yL) + k, destre[6], int(yL) + k);
        y = int(yL) + TH9;
        font(c, 10);
        const int TH10 = altezzaX(c);
        y += TH10 / 2;
        // Signature, taxable amount, VAT and total take 3, 2, 2 and 2 of nine parts; on a receipt
        // the first three stay empty.
        const int V9 = (PW - 2 * M) / 9;
        const auto casella = [&](int sinistra, int destra, const QString &titolo) {
            c.roundRect(sinistra, y - 5, destra, y + 2 * TH10, 20, 20);
            font(c, 6);
            c.textOut(sinistra + 10, y, titolo);
            font(c, 10);
        };
        if (d.buono)
            casella(M, 3 * V9 + M, QStringLiteral("FIRMA"));
        casella(3 * V9 + M, 5 * V9 + M, QStringLiteral("IMPONIBILE"));
        casella(5 * V9 + M, 7 * V9 + M, QStringLiteral("IVA"));
        casella(7 * V9 + M, 9 * V9 + M, QStringLiteral("TOTALE DOCUMENTO"));
        const int yv = y + TH10 - 5;
        // Earlier pages show empty boxes with SEGUE in the last one, so the amounts appear once,
        // on the page that ends the lines.
        if (ultima) {
            font(c, 6);
            c.textOut(7 * V9 + M + 10, yv + 5, QStringLiteral("EURO"));
            font(c, 10);
            rightText(c, 5 * V9 + M, yv, FormatImporto(false, d.imponibile));
            rightText(c, 7 * V9 + M, yv, FormatImporto(false, d.imposta));
        }
        font(c, 10, true);
        rightText(c, 9 * V9 + M, yv, ultima ? FormatImporto(false, d.totale) : QStringLiteral("SEGUE"));

        // The foot line.
        const int yp = yv + 2 * TH10;
        font(c, 6);
        c.roundRect(V9 / 3 + M, yp - 1, 9 * V9 + M - V9 / 3, yp + 1, 20, 20);
        c.textOut(V9 / 3 + M, yp + 4, RigaIntestazione);
        c.textOut(9 * V9 + M - V9 / 3 - c.textWidth(d.privacy), yp + 4, d.privacy);
        // Called only between pages, so the copy doesn't end with a blank sheet.
        if (!ultima)
            c.newPage();
    }
}
