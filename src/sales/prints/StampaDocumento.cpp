/*
 * Draws a sales document on a canvas, page after page, and returns how many pages it took.
 * DisegnaDocumento keeps the row index and the running goods total; for each page, Pagina draws
 * the header, recipient, data boxes, line table and foot, and hands back the first row that did
 * not fit. The foot depends on `modo`, and its amounts appear only on the page that prints the
 * last row; earlier pages show empty boxes and SEGUE. StileDocumento carries the offsets by which
 * the printed page and the preview differ, so both go through the same drawing code.
 */
#include "sales/prints/StampaDocumento.h"

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Routines.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// The sample text whose height stands for one line of type at the current size; all vertical steps
// are built from it.
const QString X = QStringLiteral("X");

// Sets size and weight together, so a call without `grassetto` also ends any bold left by an
// earlier one, as after the grand total in piedeFattura.
void dimensione(plat::Canvas &c, int punti, bool grassetto = false)
{
    c.setFontSize(punti);
    c.setBold(grassetto);
}

// Measures a line at another size and puts the caller's font back, so it can be called in the
// middle of drawing.
int th(plat::Canvas &c, int punti, bool grassetto = false)
{
    const plat::CanvasFont era = c.font();
    dimensione(c, punti, grassetto);
    const int h = c.textHeight(X);
    c.setFont(era);
    return h;
}

// "%10.2n": two decimals, thousands separators, padded to ten characters.
QString formato102(double valore)
{
    // A value longer than ten characters comes out whole: rightJustified only pads here, it does
    // not truncate.
    return FormatNumero(valore, 2).rightJustified(10, QLatin1Char(' '));
}

// The line table's columns of one page style.
struct Colonne {
    // Widths in pixels from the left edge x0. A width of 0 means the column is absent: righe skips
    // its frame, and the sums of edges still hold.
    int x0 = 0;
    int codice = 0, descrizione = 0, misura = 0, quantita = 0, prezzo = 0, sconto = 0, importo = 0, iva = 0;
    int destra() const
    {
        return x0 + codice + descrizione + misura + quantita + prezzo + sconto + importo + iva;
    }
};

// With prices the widths add up to 22 C in either style: what `importoLargo` gives to the amount
// it takes from the VAT column, and the C / 3 given to the code comes off the quantity. With C =
// 30 the wide form is 100 + 300 + 30 + 50 + 60 + 30 + 67 + 23 = 660. Without prices the table is
// 18 C wide and starts at twice the margin. A change to one width must be balanced in another to
// keep the right edge.
Colonne colonne(const PageUnits &u, const StileDocumento &s, bool prezzi)
{
    const int C = u.C;
    Colonne k;
    k.x0 = prezzi ? u.M : 2 * u.M;
    k.codice = 3 * C + C / 3;
    k.descrizione = prezzi ? 10 * C : 12 * C;
    k.misura = C;
    k.quantita = 2 * C - C / 3;
    if (prezzi) {
        k.prezzo = 2 * C;
        k.sconto = C;
        k.importo = s.importoLargo ? 2 * C + C / 4 : 2 * C;
        k.iva = s.importoLargo ? C - C / 4 : C;
    }
    return k;
}

// One object serves the whole document. It holds references, so canvas, style and document must
// outlive it; the row position and the running total stay with the caller and pass through
// disegna.
class Pagina {
  public:
    Pagina(plat::Canvas &c, const StileDocumento &s, const DocumentoStampa &d)
        : c(c), s(s), st(s.pagina), d(d), u(pageUnits(c, s.pagina))
    {
    }

    // Draws the page starting at line `riga`; returns the next line to print (righe.size() on
    // the last page).
    size_t disegna(int numero, size_t riga, double &totaleMerce)
    {
        c.setFontName(Carattere);
        if (s.bordoPagina) {
            c.setPen(plat::CanvasPen{});
            c.setBrush(plat::CanvasBrush{Qt::white, Qt::SolidPattern});
            c.roundRect(0, 0, u.PW, u.PH, 5, 5);
        }
        // From here on boxes are outlines only; with the solid white brush still set, a box would
        // cover whatever it overlaps.
        c.setBrush(plat::CanvasBrush{Qt::white, Qt::NoBrush});
        int yH = Intestazione(c, st, d.intestazione, u.Y0);
        dimensione(c, 10);
        // TH must be set before destinatario and all that follows, since their vertical steps are
        // multiples of it.
        TH = c.textHeight(X);
        // The data boxes start below whichever reaches lower, the company header or the recipient
        // box with half a line of space.
        yH = std::max(yH, destinatario() + TH / 2);
        const int y = intestazioneDati(yH, numero);
        // The share of the page height where the line table ends, leaving room for the foot. Modo
        // 0 needs the most, for totals and transport boxes; with `vocisped` the transport boxes go
        // and the style sets the limit. On a height of 1150 the table ends near 805 at 0.70 and
        // near 1000 at 0.87. The choice must agree with spedizione().
        const double limite = d.modo == 0 ? (d.vocisped ? s.limiteSenzaSpedizione : 0.70) : 0.87;
        const double yL = u.PH * limite;
        const size_t dopo = righe(y, yL, riga, totaleMerce);
        // Known only once the rows are drawn, which is why the foot comes after the table. A
        // document without rows is on its last page at once.
        const bool ultima = dopo >= d.righe.size();
        // The gap under the table is one 9-point line, the size of the rows; the foot itself
        // expects 10 points.
        dimensione(c, 9);
        const int yF = int(yL) + c.textHeight(X);
        dimensione(c, 10);
        piede(yF, ultima, totaleMerce);
        return dopo;
    }

  private:
    // The recipient box; returns its bottom.
    int destinatario()
    {
        // The box starts at about the middle of the page: with PW = 776, 516 - 129 = 387.
        const int BX = (u.PW / 3) * 2 - u.PW / 6;
        const int thBox = th(c, s.puntiRiquadroCliente);
        const bool offerta = d.modo == 2 || d.modo == 3;
        // Outside modo 2 and 3 the box starts one line higher and is nine box lines tall instead
        // of seven, to hold the second address.
        int y = offerta ? u.Y0 : u.Y0 - thBox;
        const int fondo = offerta ? u.Y0 + 7 * thBox : y + 9 * thBox;
        c.roundRect(BX, y - 5, 10 * u.U + u.M, fondo, st.boxCorner, st.boxCorner);
        const int x1 = BX + 10, x2 = BX + 20;
        // The box's lines are fixed: a long name takes a smaller type, never the paper's edge.
        const int spazio = 10 * u.U + u.M - x2 - 10;
        const auto riga = [&](int y, const QString &testo) {
            wholeText(c, x2, y, testo, spazio, false, false);
        };
        const bool ship = spedizione();
        dimensione(c, 6);
        c.textOut(x1, y, ship ? QStringLiteral("DESTINATARIO") : QStringLiteral("SPETT.LE"));
        y += TH;
        dimensione(c, 10);
        riga(y, d.cliente);
        y += TH;
        riga(y, d.client1);
        y += TH + s.passoIndirizzo;
        riga(y, d.address);
        y += TH;
        riga(y, d.cap + QStringLiteral(" - ") + d.citta + QStringLiteral(" (") + d.prov + QLatin1Char(')'));
        y += TH / 3 + TH;
        if (ship) {
            dimensione(c, 6);
            c.textOut(x1, y, QStringLiteral("DESTINAZIONE DIVERSA"));
            dimensione(c, 10);
        }
        // The two address lines are stepped over even when nothing is printed there, because the
        // telephone line below is placed by counting back from the final y.
        y += TH;
        if (ship)
            riga(y, d.destinazio);
        y += TH;
        if (ship)
            riga(y, d.destinazi1);
        if (offerta) {
            QString tel = d.telefono.isEmpty() ? QString() : QStringLiteral("TEL ") + d.telefono;
            if (!d.fax.isEmpty())
                tel += QStringLiteral(" - FAX ") + d.fax;
            if (!tel.isEmpty()) {
                dimensione(c, 8);
                // Two lines back is the place of the DESTINAZIONE DIVERSA caption, which is free
                // here: spedizione() is false for modo 2 and 3.
                riga(y - 2 * TH, tel);
                dimensione(c, 10);
            }
        }
        return fondo;
    }

    // Decides both the transport boxes in the foot and the second address in the recipient box.
    bool spedizione() const { return d.modo == 1 || (d.modo == 0 && !d.vocisped); }

    // Rows A, B and C; returns the y of the line table.
    int intestazioneDati(int yH, int numero)
    {
        // Each row of boxes starts 2 TH + 5 below the one before: yH + 5, yH + 2 TH + 10, yH + 4
        // TH + 15. The offsets count from yH, so changing one row does not move the others.
        const int M = u.M, U = u.U;
        const bool offerta = d.modo == 2 || d.modo == 3;
        int y = yH + 5;
        fieldBox(c, st, M, 3 * U + M, y, QStringLiteral("TIPO DOCUMENTO"), d.titolo);
        if (offerta) {
            fieldBox(c, st, 3 * U + M, 5 * U + M, y, QStringLiteral("DATA CONSEGNA"), d.datat);
            fieldBox(c, st, 5 * U + M, 9 * U + M, y, QStringLiteral("PAGAMENTO"), d.pagamento);
        } else {
            fieldBox(c, st, 3 * U + M, 9 * U + M, y, QString(), d.infoInFatt);
        }
        pageNumberBox(c, st, 9 * U + M, 10 * U + M, y, numero);

        y = yH + 2 * TH + 10;
        // Two thirds of a unit, moved between neighbours so the two tax codes get wider boxes.
        // With U = 75, S3 is 50 and the five widths are 75, 100, 125, 200 and 250, still 10 U in
        // all.
        const int S3 = (2 * U) / 3;
        fieldBox(c, st, M, U + M, y, QStringLiteral("NUMERO"), d.numero);
        fieldBox(c, st, U + M, 3 * U + M - S3, y, QStringLiteral("DATA"), d.data);
        fieldBox(c, st, 3 * U + M - S3, 4 * U + M, y, QStringLiteral("PARTITA IVA"), d.pivacf);
        fieldBox(c, st, 4 * U + M, 6 * U + M + S3, y, QStringLiteral("CODICE FISCALE"), d.codfisc);
        // In modo 1 only the value is left out; the box stays, so the row keeps its right edge.
        fieldBox(c, st, 6 * U + M + S3, 10 * U + M, y, QStringLiteral("AGENTE"),
                 d.modo == 1 ? QString() : d.agente);

        int inizio;
        if (d.modo == 0) {
            y = yH + 4 * TH + 15;
            fieldBox(c, st, M, 6 * U + M, y, d.bancaCaption);
            dimensione(c, 10);
            // Measured at 10 points; a bank text wider than the box is handed to wholeText at 8
            // points instead.
            if (c.textWidth(d.banca) > 6 * U)
                dimensione(c, 8);
            if (!d.banca.isEmpty())
                wholeText(c, 6 * U + M - 10, y + TH - 5, d.banca, 6 * U - 20, true, false);
            dimensione(c, 10);
            fieldBox(c, st, 6 * U + M, 10 * U + M, y, QStringLiteral("CONDIZIONI DI PAGAMENTO"), d.pagamento);
            inizio = yH + 6 * TH + s.inizioFattura;
        } else {
            // There is no bank row outside modo 0, so the table starts higher. In the preview
            // style with TH = 16 it starts at yH + 95, against yH + 121 for modo 0.
            inizio = yH + 4 * TH + s.inizioAltri + s.rigaInPiuAltri * TH;
        }
        return s.mezzaRiga ? inizio + TH / 2 : inizio;
    }

    // The unit of measure at its usual indent, drawn further left when a wide unit ("ORE" on
    // the screen page) would otherwise reach the column's right rule, and in a smaller type when
    // the whole column cannot hold it. Returns how far its further lines reach.
    int testoMisura(int x, int larghezza, int y, const QString &testo)
    {
        const int spazio = larghezza - 2;
        if (c.textWidth(testo) > spazio)
            return wholeText(c, x + 1, y, testo, spazio, false);
        // The style's indent, or the centring indent when that is smaller. In a column of 30 with
        // an indent of 7, a text 10 wide starts at 7, one 20 wide at 5 and one 28 wide at 1;
        // anything wider has already gone to wholeText.
        const int rientro = std::min(s.rientroMisura, std::max(1, (larghezza - c.textWidth(testo)) / 2));
        c.textOut(x + rientro, y, testo);
        return 0;
    }

    // Horizontal lines at every y from `da` for `spessore` pixels.
    void barra(int x1, int x2, int da, int spessore)
    {
        for (int y = da; y < da + spessore; ++y)
            c.line(x1, y, x2, y);
    }

    // Draws the column frames and captions, then rows from `riga` until the space above yL runs
    // out. The result is the index of the first row not printed, and equals the row count when all
    // are done.
    size_t righe(int y, double yL, size_t riga, double &totaleMerce)
    {
        const Colonne k = colonne(u, s, d.prezzi);
        dimensione(c, 6);
        const int th6 = c.textHeight(X);
        const double yT = y + th6 + 10;
        // With `separatori` the column frames run down to the end of the table and act as vertical
        // rules; without it they enclose the captions only.
        const int fondo = d.separatori ? int(yL) + s.fondoSeparatori : int(yT) + s.fondoColonne;

        // `didascalia` is the text drawn. `centrata`, when given, is the text whose width centres
        // it, so a trailing apostrophe or blanks do not push the caption sideways.
        struct Col {
            int larghezza;
            QString didascalia, centrata;
        };
        const QString prezzo = d.ivato ? QStringLiteral("PREZZO Iva inc.") : QStringLiteral("PREZZO");
        const QString importo = d.ivato ? QStringLiteral("IMPORTO Iva inc.") : QStringLiteral("IMPORTO");
        const Col cols[] = {{k.codice, QStringLiteral("CODICE"), {}},
                            {k.descrizione, QStringLiteral("DESCRIZIONE DEI BENI"), {}},
                            {k.misura, QStringLiteral("U.M."), {}},
                            {k.quantita, QStringLiteral("QUANTITA'"), QStringLiteral("QUANTITA")},
                            {k.prezzo, prezzo, {}},
                            {k.sconto, st.scontoCaption, st.scontoCaption.trimmed()},
                            {k.importo, importo, {}},
                            {k.iva, QStringLiteral("I.V.A."), {}}};
        int x = k.x0;
        for (const Col &col : cols) {
            if (col.larghezza == 0)
                continue;
            c.roundRect(x, y - st.columnTopAbove, x + col.larghezza, fondo, st.columnCorner, st.columnCorner);
            const QString misura = col.centrata.isEmpty() ? col.didascalia : col.centrata;
            c.textOut(x + col.larghezza / 2 - c.textWidth(misura) / 2, y, col.didascalia);
            x += col.larghezza;
        }
        barra(k.x0, k.destra(), int(yT) + s.barraColonne, st.captionBarHeight);

        dimensione(c, 9);
        const int th9 = c.textHeight(X);
        int yr = int(yT) + s.primaRiga + th9 / 3;
        // Right edges of the columns, summed in the same order as the frames above; a column added
        // or moved must change in both places.
        const int xDescr = k.x0 + k.codice;
        const int xMisura = xDescr + k.descrizione;
        const int dxQta = xMisura + k.misura + k.quantita;
        const int dxPrezzo = dxQta + k.prezzo;
        const int dxSconto = dxPrezzo + k.sconto;
        const int dxImporto = dxSconto + k.importo;
        const int dxIva = dxImporto + k.iva;
        const int inset = st.columnValueInset;
        // Every text whole inside its column: a smaller type, then further lines that make the row
        // taller; a figure never crosses into its neighbour.
        const auto cifra = [&](int destra, int larghezza, const QString &testo) {
            // `yr` is captured by reference, so the figure lands on the row being drawn at the
            // time of the call.
            return wholeText(c, destra - inset, yr, testo, larghezza - 2 * inset, true);
        };
        while (riga < d.righe.size()) {
            const RigaStampa &r = d.righe[riga];
            // `oltre` collects the greatest extra height that any cell of the row needs below its
            // first line.
            int oltre = wholeText(c, k.x0 + 5, yr, r.codice, k.codice - 10, false);
            // The text is measured in the font now set, so the 9 points chosen before the loop
            // must still be in force.
            const QStringList pezzi = SpezzaDescrizione(c, r.descrizione, k.descrizione - st.wrapInset);
            for (int n = 0; n < pezzi.size(); ++n)
                if (!pezzi[n].isEmpty())
                    c.textOut(xDescr + 5, yr + n * th9, pezzi[n]);
            oltre = std::max(oltre, testoMisura(xMisura, k.misura, yr, r.misura));
            if (r.quantita != 0)
                oltre = std::max(oltre, cifra(dxQta, k.quantita, FormatQuantita(r.quantita)));
            if (d.prezzi) {
                if (r.prezzo != 0)
                    oltre = std::max(oltre, cifra(dxPrezzo, k.prezzo, FormatImporto(true, r.prezzo)));
                if (r.sconto != 0)
                    oltre = std::max(oltre, cifra(dxSconto, k.sconto, TestoSemplice(r.sconto)));
                if (r.importo && *r.importo != 0)
                    oltre = std::max(oltre, cifra(dxImporto, k.importo, FormatImporto(true, *r.importo)));
                if (r.iva != 0)
                    oltre = std::max(oltre, cifra(dxIva, k.iva, TestoSemplice(r.iva)));
            }
            // Added whether or not prices are printed, and carried over from page to page, so the
            // last page shows the total of the whole document. A row without an amount adds
            // nothing.
            totaleMerce += r.importo.value_or(0);
            // The row is as tall as its tallest cell. With th9 = 14, three description lines need
            // 42 and a figure reaching 20 further needs 34, so the next row starts 42 lower.
            yr += std::max(th9 * int(pezzi.size()), th9 + oltre);
            ++riga;
            // Tested after a row is drawn, so each page prints at least one row and the paging
            // cannot stall on a tall one. The second condition stops a page from breaking after
            // the final row, which would leave an empty page.
            if (yr + 2 * th9 > yL && riga < d.righe.size())
                break;
        }
        barra(k.x0, k.destra(), int(yL) + s.barraChiusura, st.captionBarHeight);
        return riga;
    }

    void piede(int yF, bool ultima, double totaleMerce)
    {
        int y = yF;
        if (d.modo == 0)
            y = piedeFattura(yF, ultima, totaleMerce);
        // Modo 2 and 3 have a foot of their own, without transport or notes boxes.
        if (d.modo == 2 || d.modo == 3) {
            piedeOfferta(yF, ultima);
            return;
        }
        if (spedizione())
            y = trasporto(y, ultima);
        note(y, ultima);
    }

    // Keeps the boxes on each page while their values wait for the last. The caller builds `testo`
    // either way, so the expression passed in must also be valid on earlier pages.
    QString seUltima(bool ultima, const QString &testo) const { return ultima ? testo : QString(); }

    int piedeFattura(int yF, bool ultima, double totaleMerce)
    {
        const int M = u.M, V = u.V, h = V / 2;
        const QString ivaInc = d.ivato ? QStringLiteral(" IVA inc.") : QString();
        int y = yF;
        fieldBox(c, st, M, 2 * V + M + h, y, QStringLiteral("TOTALE MERCE") + ivaInc,
                 seUltima(ultima, FormatImporto(false, totaleMerce)));
        fieldBox(c, st, 2 * V + M + h, 4 * V + M + h, y, QStringLiteral("SCONTO CASSA %"),
                 seUltima(ultima, d.sconto == 0 ? QString() : TestoSemplice(d.sconto)));
        // With VAT included the net is worked out here from the running total: 200 with a discount
        // of 5 gives 190. Otherwise the document's own `netto` text is printed.
        fieldBox(
            c, st, 4 * V + M + h, 7 * V + M, y, QStringLiteral("NETTO MERCE") + ivaInc,
            seUltima(ultima, d.ivato ? FormatImporto(false, totaleMerce * (1 - d.sconto * 0.01)) : d.netto));
        fieldBox(c, st, 7 * V + M, 9 * V + M + h, y, QStringLiteral("SPESE INCASSO"),
                 seUltima(ultima, formato102(d.spesei)));
        fieldBox(c, st, 9 * V + M + h, 12 * V + M, y, QStringLiteral("SPESE TRASPORTO"),
                 seUltima(ultima, formato102(d.speset)));

        // VAT summary.
        const int yR = yF + 2 * TH + 5;
        dimensione(c, 6);
        const QString riepilogo = QStringLiteral("R I E P I L O G H I   I V A");
        c.textOut(M + (9 * V - c.textWidth(riepilogo)) / 2, yR - st.vatCaptionRaise, riepilogo);
        dimensione(c, 10);
        riquadro(9 * V + M, yR - 5, 12 * V + M, yR + 3 * TH - 5, QStringLiteral("TOTALE IMPONIBILE"), yR);
        riquadro(9 * V + M, yR + 3 * TH - 5, 12 * V + M, yR + 6 * TH - 5, QStringLiteral("TOTALE IMPOSTA"),
                 yR + 3 * TH);
        if (ultima) {
            rightText(c, 12 * V + M, yR + 2 * TH - 10, FormatImporto(false, d.imponibile));
            rightText(c, 12 * V + M, yR + 5 * TH - 10, FormatImporto(false, d.imposta));
        }
        const int yB = yR + 6 * TH + TH / 2;
        const std::pair<int, const char *> colonneIva[] = {
            {0, "COD. IVA"}, {1, "SPESE INCASSO-TRASP."}, {3, "IMPONIBILE"}, {5, "% I.V.A."}, {7, "IMPOSTA"}};
        // Right edges in units of V, matched by position with the left edges in `colonneIva`; the
        // two lists must stay in step.
        const int destre[] = {1, 3, 5, 7, 9};
        for (int i = 0; i < 5; ++i)
            riquadro(colonneIva[i].first * V + M, yR + TH - 10, destre[i] * V + M, yB,
                     QString::fromUtf8(colonneIva[i].second), yR + TH - 5);
        if (ultima) {
            int yr = yR + 2 * TH - 10;
            double spese = d.spesei + d.speset;
            // Only the first nine characters count, in any case, so text after the word does not
            // matter. With `spesei` 3 and `speset` 12 the row shows 15, but 3 when the text starts
            // with "Assegnato".
            if (d.portoMostrato.left(9).toUpper() == QLatin1String("ASSEGNATO"))
                spese = d.spesei;
            // The charges share the line of the first VAT rate, so `yr` is not moved on.
            if (spese > 0) {
                rightText(c, V + M, yr, d.impospe);
                rightText(c, 3 * V + M, yr, FormatImporto(false, spese));
            }
            for (size_t k = 0; k < 5; ++k) {
                const double aliquota = d.ivaAliquota[k];
                // A negative rate marks an unused slot and takes no line: rates 22, -1, 10, -1, -1
                // fill two consecutive lines. A rate of 0 prints the `esiva` text in place of rate
                // and tax, and 99 prints as "varie".
                if (aliquota < 0)
                    continue;
                rightText(c, 5 * V + M, yr, FormatImporto(false, d.ivaImponibile[k]));
                if (aliquota == 0) {
                    dimensione(c, 9);
                    rightText(c, 9 * V + M, yr, d.esiva);
                    dimensione(c, 10);
                } else {
                    rightText(c, 7 * V + M, yr,
                              aliquota == 99 ? QStringLiteral("varie") : TestoSemplice(aliquota));
                    rightText(c, 9 * V + M, yr, FormatImporto(false, d.ivaImposta[k]));
                }
                yr += TH;
            }
        }

        // Instalments and grand total.
        const int yI = yB + 4;
        c.roundRect(M, yI - 4, 9 * V + M, yI + 3 * TH, st.boxCorner, st.boxCorner);
        dimensione(c, 6);
        const QString scadenze =
            QStringLiteral("S C A D E N Z E    R A T E   E   R E L A T I V O   I M P O R T O");
        c.textOut(M + (9 * V - c.textWidth(scadenze)) / 2, yI + 1, scadenze);
        // The top works out to yR + 6 TH - 5, the bottom of the TOTALE IMPOSTA box, so the
        // right-hand boxes join without a gap.
        c.roundRect(9 * V + M, yI - 9 - TH / 2, 12 * V + M, yI + 3 * TH, st.boxCorner, st.boxCorner);
        c.textOut(9 * V + M + 10, yI - 4 - TH / 2, QStringLiteral("TOTALE FATTURA (EURO)"));
        y = yI + TH - 5;
        // A quarter of the instalment box: with V = 60, Q is 135 and the four amounts end at 135,
        // 270, 405 and 540 from the margin.
        const int Q = 9 * V / 4;
        for (int i = 1; i <= 3; ++i)
            c.line(i * Q + M, y, i * Q + M, y + 2 * TH);
        dimensione(c, 12, true);
        const int th12 = c.textHeight(X);
        rightText(c, 12 * V + M, y + 2 * TH - th12 - 2,
                  ultima ? FormatImporto(false, d.totale) : QStringLiteral("SEGUE"));
        dimensione(c, 10);
        if (ultima)
            for (int k = 0; k < 4; ++k) {
                // An instalment of 0 leaves its quarter empty, date included; the later ones keep
                // their places.
                if (d.prata[size_t(k)] == 0)
                    continue;
                rightText(c, (k + 1) * Q + M, y, d.drata[size_t(k)]);
                rightText(c, (k + 1) * Q + M, y + TH, FormatImporto(false, d.prata[size_t(k)]));
            }
        return y + 2 * TH + 10;
    }

    // A box with a 6-pt caption at (left + 10, captionY).
    void riquadro(int x1, int y1, int x2, int y2, const QString &didascalia, int captionY)
    {
        // Leaves 10-point type set, whatever was in force before; callers draw their values
        // straight after and count on it.
        c.roundRect(x1, y1, x2, y2, st.boxCorner, st.boxCorner);
        dimensione(c, 6);
        c.textOut(x1 + 10, captionY, didascalia);
        dimensione(c, 10);
    }

    int trasporto(int y, bool ultima)
    {
        const int M = u.M, V = u.V;
        fieldBox(c, st, 9 * V + M, 12 * V + M, y, QStringLiteral("FIRMA DEL CONDUCENTE"));
        fieldBox(c, st, M, 2 * V + M, y, QStringLiteral("TRASPORTO A MEZZO"), seUltima(ultima, d.consegna));
        fieldBox(c, st, 2 * V + M, 5 * V + M, y, QStringLiteral("ASPETTO DEI BENI"),
                 seUltima(ultima, d.aspetto));
        fieldBox(c, st, 5 * V + M, 9 * V + M, y, QStringLiteral("CAUSALE DEL TRASPORTO"),
                 seUltima(ultima, d.casuale));
        y += 2 * TH + 5;
        const int F = 9 * V / 5;
        fieldBox(c, st, M, 2 * V + M, y, QStringLiteral("PORTO"), seUltima(ultima, d.porto));
        fieldBox(c, st, 2 * V + M, 2 * F + M, y, QStringLiteral("N° COLLI"), seUltima(ultima, d.colli));
        // The weight is optional; without one the box stays empty.
        fieldBox(c, st, 2 * F + M, 3 * F + M, y, QStringLiteral("PESO KG."),
                 seUltima(ultima, d.peso ? formato102(*d.peso) : QString()));
        fieldBox(c, st, 3 * F + M, 4 * F + M, y, QStringLiteral("DATA TRASPORTO"), seUltima(ultima, d.datat));
        fieldBox(c, st, 4 * F + M, 9 * V + M, y, QStringLiteral("ORA TRASPORTO"), seUltima(ultima, d.oratr));
        fieldBox(c, st, 9 * V + M, 12 * V + M, y, QStringLiteral("FIRMA DEL DESTINATARIO"));
        y += 2 * TH + 5;
        riquadro(9 * V + M, y - 5, 12 * V + M, y + 2 * TH - 3, QStringLiteral("FIRMA DEL VETTORE"), y);
        // Not moved past the last signature box: the notes box is drawn to its left, at the same
        // height.
        return y;
    }

    void note(int y, bool ultima)
    {
        const int M = u.M, V = u.V;
        // The notes take the full 12 units when there are no transport boxes; otherwise the last
        // three belong to the carrier's signature.
        const int w = d.modo == 0 && d.vocisped ? 12 : 9;
        // An exact, case-sensitive match. It switches both caption and content, so the carrier's
        // details then replace the annotation.
        const bool vettore = d.consegna == QLatin1String("Vettore");
        riquadro(M, y - 5, w * V + M, y + 2 * TH - 3,
                 vettore ? QStringLiteral("DATI DEL VETTORE") : QStringLiteral("ANNOTAZIONI E VARIAZIONI"),
                 y);
        // Measured at the 10 points riquadro has just set; text that does not fit is cut, not
        // wrapped.
        const QString testo = Accorcia(c, vettore ? d.vettore : d.annotazione, w * V);
        y += TH - 4;
        if (ultima && !testo.isEmpty())
            rightText(c, w * V + M, y, testo);
        y += TH + 4;
        if (d.logo && s.piedeConLogo) {
            dimensione(c, 7);
            c.textOut((u.PW - c.textWidth(RigaIntestazione)) / 2, y, RigaIntestazione);
            y += c.textHeight(X);
            dimensione(c, 5);
            c.textOut((u.PW - c.textWidth(d.privacy)) / 2, y, d.privacy);
        } else {
            dimensione(c, s.puntiPiede);
            rightText(c, 12 * V + M, y,
                      QStringLiteral("Vi preghiamo di controllare i Vs. dati anagrafici e la Partita IVA. "
                                     "Non ci riteniamo responsabili di eventuali errori."),
                      0);
            rightText(c, 12 * V + M, y + c.textHeight(X), d.privacy, 0);
        }
        dimensione(c, 10);
    }

    void piedeOfferta(int yF, bool ultima)
    {
        const int M = u.M;
        const int S = (u.PW - 2 * M) / 7;
        // A copy, so the smaller corners apply to this foot alone and the shared style stays as it
        // is.
        PageStyle angoli = st;
        angoli.boxCorner = st.columnCorner;
        const int y0 = yF + (s.inizioPiedeOffertaRiga ? TH : TH / 2);
        fieldBox(c, angoli, M, S + M, y0, QStringLiteral("SCONTO"),
                 seUltima(ultima, TestoSemplice(d.sconto)));
        fieldBox(c, angoli, S + M, 3 * S + M, y0, QStringLiteral("IMPONIBILE"),
                 seUltima(ultima, FormatImporto(false, d.imponibile)));
        fieldBox(c, angoli, 3 * S + M, 5 * S + M, y0, QStringLiteral("IMPOSTE"),
                 seUltima(ultima, FormatImporto(false, d.imposta)));
        fieldBox(c, angoli, 5 * S + M, 7 * S + M, y0, QStringLiteral("TOTALE (EURO)"),
                 ultima ? FormatImporto(false, d.totale) : QStringLiteral("SEGUE"));
        const int y2 = y0 + 3 * TH - 5;
        fieldBox(c, angoli, M, 5 * S + M, y2, QStringLiteral("ANNOTAZIONI E VARIAZIONI"));
        fieldBox(c, angoli, 5 * S + M, 7 * S + M, y2, QStringLiteral("FIRMA PER ACCETTAZIONE"));
        dimensione(c, 10);
        // The size must be back to 10 before this, because Accorcia measures in the current font.
        const QString testo = Accorcia(c, d.annotazione, 5 * S);
        if (ultima && !testo.isEmpty())
            rightText(c, 5 * S + M, y2 + TH - 4, testo);
        if (s.rigaFinaleOfferta) {
            const int y4 = y2 + 2 * TH + 5;
            dimensione(c, 6);
            c.textOut(M, y4, RigaIntestazione);
            rightText(c, 7 * S + M, y4, d.privacy, 0);
        }
        dimensione(c, 10);
    }

    plat::Canvas &c;
    const StileDocumento &s;
    const PageStyle &st;
    const DocumentoStampa &d;
    const PageUnits u;
    // Height of a 10-point line; 0 until disegna sets it, so no other method may run before that.
    int TH = 0;
};

} // namespace

StileDocumento StileDocumento::stampa()
{
    return StileDocumento{};
}

StileDocumento StileDocumento::anteprima()
{
    // Starts from the printed style and overrides what differs, so a field not listed here has the
    // same value in both. Negative offsets move a rule or row up.
    StileDocumento s;
    s.pagina = PageStyle::preview();
    s.bordoPagina = true;
    s.puntiRiquadroCliente = 11;
    s.passoIndirizzo = 5;
    s.inizioFattura = 25;
    s.inizioAltri = 15;
    s.mezzaRiga = false;
    s.rigaInPiuAltri = 1;
    s.importoLargo = true;
    s.fondoColonne = -3;
    s.fondoSeparatori = 0;
    s.barraColonne = -8;
    s.primaRiga = -4;
    s.limiteSenzaSpedizione = 0.75;
    s.rientroMisura = 7;
    s.barraChiusura = 0;
    s.piedeConLogo = false;
    s.puntiPiede = 6;
    s.inizioPiedeOffertaRiga = true;
    s.rigaFinaleOfferta = false;
    return s;
}

QString TestoSemplice(double valore)
{
    // Shortest form in the default locale: 22.0 gives "22", 12.5 keeps its one decimal, and 1000
    // has no thousands separator.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(valore, 'f', QLocale::FloatingPointShortest);
}

QStringList SpezzaDescrizione(plat::Canvas &canvas, const QString &testo, int larghezza)
{
    QStringList pezzi;
    QString resto = testo;
    // The pieces joined together give back the text, blanks included. Each turn takes at least one
    // character, since k stops at 1, so the loop ends even when a single character is wider than
    // the column.
    while (!resto.isEmpty()) {
        qsizetype k = resto.size();
        QString pezzo = resto;
        while (k > 1 && canvas.textWidth(pezzo) >= larghezza) {
            // Take 30 characters whose last blank is the 20th: k drops from 30 to 20, the blank
            // stays at the end of the piece and the next line starts with the word. If that is
            // still too wide, the search goes on to the blank before. From ten characters down the
            // cut moves one character at a time.
            --k;
            // Back to the last blank, but never before the 11th character.
            while (k > 10 && resto.at(k - 1) != QLatin1Char(' '))
                --k;
            pezzo = resto.left(k);
        }
        pezzi << pezzo;
        resto = resto.mid(k);
    }
    // An empty description still yields one piece, so its row keeps the height of a line.
    if (pezzi.isEmpty())
        pezzi << QString();
    return pezzi;
}

QString Accorcia(plat::Canvas &canvas, const QString &testo, int larghezza)
{
    QString t = testo;
    // Drops characters from the end until the text fits, with no mark of the cut; a text exactly
    // as wide as `larghezza` is kept.
    while (!t.isEmpty() && canvas.textWidth(t) > larghezza)
        t.chop(1);
    return t;
}

int DisegnaDocumento(plat::Canvas &canvas, const StileDocumento &stile, const DocumentoStampa &doc,
                     const FinePagina &finePagina)
{
    Pagina pagina(canvas, stile, doc);
    // Lives outside the loop because each page adds its rows to it and the last page prints the
    // sum.
    double totaleMerce = 0;
    size_t riga = 0;
    int numero = 1;
    for (;;) {
        // With 45 rows and room for 20 on a page, `riga` becomes 20, 40 and 45, and the result is
        // 3 pages. A document with no rows still gets one.
        riga = pagina.disegna(numero, riga, totaleMerce);
        const bool ultima = riga >= doc.righe.size();
        // Called before newPage, while the canvas is still on the page just finished; the callback
        // may be empty.
        if (finePagina)
            finePagina(numero, ultima);
        if (ultima)
            return numero;
        // Reached only when rows remain, so no blank page follows the last.
        canvas.newPage();
        ++numero;
    }
}
