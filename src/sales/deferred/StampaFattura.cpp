/*
 * Draws the deferred invoice on a canvas, with the same code for printer and preview;
 * style.interactive tells the two apart. DisegnaFatturaDifferita runs the page loop: page head,
 * table head, as many rows as fit, then a foot whose amounts appear only on the last page. Each
 * drawing step takes a vertical position, and several return the one from which the next step is
 * placed. PaintFattura runs that loop through DisegnaAnteprima, which draws on images and hands
 * over each finished page. Many helpers leave their font size or weight on the canvas, so a caller
 * sets the font again before it measures or writes.
 */
#include "sales/deferred/StampaFattura.h"

#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Routines.h"
#include "platform/ImageCanvas.h"

#include <QCheckBox>
#include <QLocale>

#include <cmath>

namespace stampadoc {

namespace {
const QString X = QStringLiteral("X");

// Measures a line height in another font and then restores the current one, unlike AltezzaTesto,
// which leaves its size set.
int altezza(plat::Canvas &c, int punti, bool grassetto = false)
{
    const plat::CanvasFont was = c.font();
    c.setFontSize(punti);
    c.setBold(grassetto);
    const int h = c.textHeight(X);
    c.setFont(was);
    return h;
}
} // namespace

// Uses as many decimals as the value needs, in the default locale: 22 gives "22", and 12.5 gives
// "12,5" under an Italian locale.
QString TestoValore(double v)
{
    return QLocale().toString(v, 'f', QLocale::FloatingPointShortest);
}

// Here x is the right edge: with x 500, a text 60 wide and an inset of 10, writing starts at 430.
// The size is set before the width is measured, and it stays set on the canvas afterwards.
void Destra(plat::Canvas &canvas, int x, int y, const QString &testo, int punti, int inset)
{
    canvas.setFontSize(punti);
    canvas.textOut(x - canvas.textWidth(testo) - inset, y, testo);
}

// Splits a description into pieces narrower than larghezza, measured in the font now on the
// canvas, so the caller must set that font first. The pieces joined together give back the whole
// text, spaces included.
QStringList PezziDescrizione(plat::Canvas &canvas, const QString &testo, int larghezza)
{
    QStringList out;
    QString resto = testo;
    // An empty text still gives one empty piece, because RigaTabella counts the pieces to get the
    // row height.
    if (resto.isEmpty())
        return {QString()};
    while (!resto.isEmpty()) {
        int k = int(resto.size());
        // Shortens the piece to the previous space until it fits. If "TUBO ACCIAIO ZINCATO" is too
        // wide, k goes from 20 back to 13, giving "TUBO ACCIAIO " and then "ZINCATO". From 10
        // characters down it cuts one at a time, even inside a word, and k never falls below 1, so
        // the outer loop always moves forward.
        while (k > 1 && canvas.textWidth(resto.left(k)) >= larghezza) {
            --k;
            while (k > 10 && resto.at(k - 1) != QLatin1Char(' '))
                --k;
        }
        out << resto.left(k);
        resto = resto.mid(k);
    }
    return out;
}

// Splits the width between the margins into 22 units. The third of a unit added to the first
// column is taken from the fourth, so the eight widths add up to exactly 22. With PW 2240 and m 20
// a unit is 100, the widths are 333, 1000, 100, 167, 200, 100, 200 and 100, and the edges run from
// 20 to 2220.
Colonne ColonneTabella(const PageUnits &u, int m)
{
    const int c = (u.PW - 2 * m) / 22;
    const int w[8] = {3 * c + c / 3, 10 * c, c, 2 * c - c / 3, 2 * c, c, 2 * c, c};
    Colonne out;
    out.x[0] = m;
    for (int k = 0; k < 8; ++k)
        out.x[k + 1] = out.x[k] + w[k];
    return out;
}

// Draws the letterhead, the customer's address and two rows of boxes. The value returned is the
// level below the letterhead and address, not below the boxes: the caller adds the height of the
// two rows itself, so a change to y1 or y2 must be matched there.
int TestaPagina(plat::Canvas &canvas, const PageStyle &style, const ConfigStampa &cfg, const TestataStampa &t,
                int top, const QString &tipoDocumento, int pagina)
{
    const bool anteprima = !style.interactive;
    const int W = canvas.pageWidth();
    const int m = style.margin;
    int yH = Intestazione(canvas, style, cfg.header, top);
    canvas.setFontName(cfg.carattere);
    canvas.setBold(false);
    canvas.setItalic(false);
    const int h11 = altezza(canvas, 11);
    const int h10 = altezza(canvas, 10);

    // About half the page width: with W 2400 this is 1600 - 400 = 1200.
    const int l = (W / 3) * 2 - W / 6;
    canvas.roundRect(l, top - 5, W - m, top + 7 * h11, style.boxCorner, style.boxCorner);
    // The boxes start under whichever reaches lower, the letterhead or the address.
    yH = std::max(yH, top + 7 * h11 + h11 / 2);
    canvas.setFontSize(6);
    canvas.textOut(l + 10, top, QStringLiteral("SPETT.LE"));
    canvas.setFontSize(10);
    int y = top + h10;
    canvas.textOut(l + 20, y, t.cliente);
    y += h10;
    canvas.textOut(l + 20, y, t.client1);
    y += h10 + (anteprima ? 10 : 20);
    canvas.textOut(l + 20, y, t.address);
    y += h10;
    canvas.textOut(l + 20, y,
                   t.cap + QStringLiteral(" - ") + t.citta + QStringLiteral(" (") + t.prov +
                       QStringLiteral(")"));

    const int u = (W - 2 * m) / 10;
    const int y1 = yH + 5;
    fieldBox(canvas, style, m, m + 3 * u, y1, QStringLiteral("TIPO DOCUMENTO"), tipoDocumento);
    fieldBox(canvas, style, m + 3 * u, m + 9 * u, y1, QString(), cfg.infoInFatt);
    // A copy of the style, so that the caption changes for this box alone.
    PageStyle pagine = style;
    pagine.pageCaption = QStringLiteral("PAGINA N°");
    pageNumberBox(canvas, pagine, m + 9 * u, m + 10 * u, y1, pagina);

    const int y2 = yH + 2 * h10 + 10;
    // Shifts two borders by two thirds of a tenth to give the tax codes more room. With u 210, w
    // is 140 and the boxes from DATA to AGENTE are 280, 350, 560 and 700 wide.
    const int w = (2 * u) / 3;
    fieldBox(canvas, style, m, m + u, y2, QStringLiteral("NUMERO"), t.numero + t.suffisso);
    fieldBox(canvas, style, m + u, m + 3 * u - w, y2, QStringLiteral("DATA"), t.data);
    fieldBox(canvas, style, m + 3 * u - w, m + 4 * u, y2, QStringLiteral("PARTITA IVA"), t.pivacf);
    fieldBox(canvas, style, m + 4 * u, m + 6 * u + w, y2, QStringLiteral("CODICE FISCALE"), t.codfisc);
    fieldBox(canvas, style, m + 6 * u + w, m + 10 * u, y2, QStringLiteral("AGENTE"), t.agente);
    return yH;
}

// Draws the eight column frames down to fondoColonne with their captions, and returns the level
// under the caption strip, from which the rows are placed.
int TestaTabella(plat::Canvas &canvas, const PageStyle &style, const Colonne &c, int yT, int fondoColonne)
{
    const bool anteprima = !style.interactive;
    const int h6 = altezza(canvas, 6);
    const int R = yT + h6 + 10;
    static const char *const titoli[8] = {
        "CODICE", "DESCRIZIONE DEI BENI", "U.M.", "QUANTITA'", "PREZZO", nullptr, "IMPORTO", "I.V.A."};
    for (int k = 0; k < 8; ++k) {
        const QString titolo = titoli[k] ? QString::fromUtf8(titoli[k]) : style.scontoCaption;
        // The frame gets an empty caption because the title is written below, centred by hand.
        columnBox(canvas, style, c.x[k], c.x[k + 1], yT, fondoColonne, QString(), 6);
        canvas.setFontSize(6);
        // Captions with a trailing mark are centred as if it were not there.
        QString centrato = titolo;
        if (k == 3)
            centrato = QStringLiteral("QUANTITA");
        else if (k == 5)
            centrato = QStringLiteral("SCO. %");
        canvas.textOut(c.x[k] + (c.larghezza(k) - canvas.textWidth(centrato)) / 2, yT, titolo);
    }
    const int primo = anteprima ? R - 8 : R - 6;
    // Single lines one unit apart make up a bar of the thickness the style asks for.
    for (int i = 0; i < style.captionBarHeight; ++i)
        canvas.line(c.x[0], primo + i, c.x[8], primo + i);
    return R;
}

// Draws one row and returns the level for the next. Numbers equal to zero leave their cell blank.
// The test looks at the values in r, while quantity and amount are printed from the texts the
// caller has formatted.
int RigaTabella(plat::Canvas &canvas, const PageStyle &style, const Colonne &c, int y, const RigaStampata &r,
                const QString &quantita, const QString &importo)
{
    const bool anteprima = !style.interactive;
    const int inset = style.columnValueInset;
    canvas.setFontSize(9);
    canvas.setBold(false);
    canvas.setItalic(false);
    // Measured after the font is set, since the description lines are spaced by it.
    const int h9 = canvas.textHeight(X);
    canvas.textOut(c.x[0] + 5, y, r.codice);
    const QStringList pezzi = PezziDescrizione(canvas, r.descrizione, c.larghezza(1) - style.wrapInset);
    for (int k = 0; k < pezzi.size(); ++k)
        canvas.textOut(c.x[1] + 5, y + k * h9, pezzi[k]);
    canvas.textOut(c.x[2] + (anteprima ? 5 : 10), y, r.misura);
    if (r.quantita != 0)
        Destra(canvas, c.x[4], y, quantita, 9, inset);
    if (r.prezzo != 0)
        Destra(canvas, c.x[5], y, FormatImporto(true, r.prezzo), 9, inset);
    if (r.sconto != 0)
        Destra(canvas, c.x[6], y, TestoValore(r.sconto), 9, inset);
    if (r.importo != 0)
        Destra(canvas, c.x[7], y, importo, 9, inset);
    if (r.iva != 0)
        Destra(canvas, c.x[8], y, TestoValore(r.iva), 9, inset);
    // The row is as tall as its description: three pieces with h9 at 30 move y down by 90. The
    // other cells use the first line only.
    return y + int(pezzi.size()) * h9;
}

void Chiusura(plat::Canvas &canvas, const Colonne &c, int y)
{
    for (int i = 0; i < 5; ++i)
        canvas.line(c.x[0], y + i, c.x[8], y + i);
}

int AltezzaTesto(plat::Canvas &canvas, int punti, bool grassetto)
{
    canvas.setFontSize(punti);
    canvas.setBold(grassetto);
    const int h = canvas.textHeight(X);
    canvas.setBold(false);
    return h;
}

// Runs a drawing routine on an image canvas and passes on each page as it is finished, with a flag
// that is true for the last one. The routine must leave the final page open, because finish closes
// it here.
void DisegnaAnteprima(const PaginaDisegnata &pagina, const Disegno &disegna, bool perBitmap)
{
    const PageStyle style = PageStyle::preview();
    const ConfigStampa cfg = ConfigStampaCorrente(style);
    plat::ImageCanvas canvas;
    if (perBitmap)
        canvas.setMonochrome(true);
    bool ultima = false; // a page ended by newPage always has another after it
    canvas.onPageFinished = [&](const QImage &p, int) { pagina(p, ultima); };
    disegna(canvas, style, cfg);
    // The page callback holds ultima by reference, so it must change before finish delivers the
    // last page.
    ultima = true;
    canvas.finish();
}

void PiedeLogo(plat::Canvas &canvas, const ConfigStampa &cfg, int y, int h7)
{
    canvas.setFontSize(7);
    centredText(canvas, canvas.pageWidth() / 2, y, RigaIntestazione);
    canvas.setFontSize(5);
    centredText(canvas, canvas.pageWidth() / 2, y + h7, cfg.privacy);
}

} // namespace stampadoc

using namespace stampadoc;

// Collects the settings a page needs. Without the configuration form only the font name is filled
// in, and a missing check box counts as not ticked.
ConfigStampa ConfigStampaCorrente(const PageStyle &style)
{
    ConfigStampa c;
    c.carattere = Carattere.isEmpty() ? QStringLiteral("Arial") : Carattere;
    if (!FConfig)
        return c;
    c.infoInFatt = FConfig->InfoInFatt;
    c.banca = FConfig->Banca;
    c.abi = FConfig->Abi;
    c.cab = FConfig->Cab;
    c.ncc = FConfig->Ncc;
    c.bancapp = FConfig->bancapp && FConfig->bancapp->isChecked();
    c.csepcol = FConfig->csepcol && FConfig->csepcol->isChecked();
    c.header = companyHeader(FConfig, style);
    db::Table &t = FConfig->TConfig;
    // The privacy text is read only when the table is open and has a record; otherwise it stays
    // empty.
    if (t.active() && !t.isEmpty())
        c.privacy = t.fieldByName(QStringLiteral("PRIVACY")).asString();
    return c;
}

namespace {

// "%10.2n": two decimals with thousands separators, right-aligned in 10.
QString formato2n(double v)
{
    // The width of 10 is a minimum: shorter numbers are padded on the left and longer ones are
    // kept whole.
    return QStringLiteral("%1").arg(FormatNumero(v, 2), 10);
}

QString testoAliquota(double a)
{
    // A rate of 99 is printed as the word "varie"; other rates are shown without decimals and
    // padded to five characters.
    return a == 99 ? QStringLiteral("varie") : QStringLiteral("%1").arg(FormatNumero(a, 0), 5);
}

// Draws the same frames and captions on every page, but fills in the amounts only when ultima is
// true. Positions are chained from B downwards (yF, Y1, Ys, Ya, Yf), so changing the height of one
// block moves those below it.
void piedeFattura(plat::Canvas &canvas, const PageStyle &style, const ConfigStampa &cfg,
                  const DatiFatturaDifferita &d, const Colonne &c, double B, bool ultima, double somma)
{
    const bool anteprima = !style.interactive;
    const TestataStampa &t = d.testata;
    const int m = style.margin;
    const auto [h5, h7, h9, h10, h12] = altezzePiede(canvas);
    const int fondo = anteprima ? int(B) + 1 : int(std::lround(B));
    Chiusura(canvas, c, fondo);
    const int yF = fondo + 4 + (anteprima ? 1 : 0) + h9;

    const int v = (canvas.pageWidth() - 2 * m) / 6;
    // Blanks a value on the pages before the last while its box is still drawn.
    const auto valore = [&](const QString &s) { return ultima ? s : QString(); };
    fieldBox(canvas, style, m, m + v + v / 4, yF, QStringLiteral("TOTALE MERCE"),
             valore(FormatImporto(false, somma)));
    fieldBox(canvas, style, m + v + v / 4, m + 2 * v + v / 4, yF, QStringLiteral("SC. CASSA %"),
             valore(t.sconto == QLatin1String("0") ? QString() : t.sconto));
    fieldBox(canvas, style, m + 2 * v + v / 4, m + 3 * v + v / 2, yF, QStringLiteral("NETTO MERCE"),
             valore(t.netto));
    fieldBox(canvas, style, m + 3 * v + v / 2, m + 4 * v + (3 * v) / 4, yF, QStringLiteral("SPESE INCASSO"),
             valore(formato2n(t.speseIncasso)));
    fieldBox(canvas, style, m + 4 * v + (3 * v) / 4, m + 6 * v, yF, QStringLiteral("SPESE TRASPORTO"),
             valore(formato2n(t.speseTrasporto)));

    // VAT summary.
    const int Y1 = yF + 2 * h10 + 5;
    canvas.setFontSize(6);
    centredText(canvas, m + 2 * v, Y1 - style.vatCaptionRaise, QStringLiteral("R I E P I L O G H I   I V A"));
    canvas.roundRect(m + 4 * v, Y1 - 5, m + 6 * v, Y1 + 3 * h10, style.boxCorner, style.boxCorner);
    canvas.textOut(m + 4 * v + 10, Y1, QStringLiteral("TOTALE IMPOSTA"));
    const int q = (4 * v) / 5;
    // The last edge is set directly to m + 4 * v, so what the division drops goes to the last
    // column: with v 373, q is 298 and the fifth column is 300 wide.
    const int griglia[6] = {m, m + q, m + 2 * q, m + 3 * q, m + 4 * q, m + 4 * v};
    static const char *const titoli[5] = {"COD. IVA", "SPESE INC. - TRASP.", "IMPONIBILE", "% I.V.A.",
                                          "IMPOSTA"};
    for (int k = 0; k < 5; ++k) {
        canvas.roundRect(griglia[k], Y1 + h10 - 10, griglia[k + 1], Y1 + 7 * h10, style.boxCorner,
                         style.boxCorner);
        canvas.setFontSize(6);
        canvas.textOut(griglia[k] + 10, Y1 + h10 - 5, QString::fromUtf8(titoli[k]));
    }
    canvas.roundRect(m + 4 * v, Y1 + 3 * h10, m + 6 * v, Y1 + 6 * h10 + 5, style.boxCorner, style.boxCorner);
    canvas.setFontSize(6);
    canvas.textOut(m + 4 * v + 10, Y1 + 3 * h10 + 5, QStringLiteral("TOTALE FATTURA (EURO)"));
    if (ultima) {
        canvas.setFontSize(10);
        const QString imposta = FormatImporto(false, t.imposta);
        canvas.textOut(m + 6 * v - canvas.textWidth(imposta) - 15, Y1 + 2 * h10 - 10, imposta);
        int y = Y1 + 2 * h10 - 10;
        const double spese = t.speseIncasso + t.speseTrasporto;
        // The expenses share the first line of the summary with the first VAT rate, since they
        // fill the two left columns and the rates fill the others. That is why y does not move
        // here.
        if (spese > 0) {
            Destra(canvas, griglia[1], y, TestoValore(t.impoSpe), 10);
            Destra(canvas, griglia[2], y, FormatImporto(false, spese), 10);
        }
        for (int k = 1; k <= 5; ++k) {
            // A rate of -1 marks an empty slot. It is skipped without moving y, so the printed
            // rates stay together.
            if (t.ivaAliquota[size_t(k)] == -1)
                continue;
            Destra(canvas, griglia[3], y, FormatImporto(false, t.ivaImponibile[size_t(k)]), 10);
            // At rate zero the text in esiva takes the place of the tax amount, in a smaller size,
            // and no percentage is written.
            if (t.ivaAliquota[size_t(k)] == 0) {
                Destra(canvas, griglia[5], y, t.esiva, 8);
            } else {
                Destra(canvas, griglia[4], y, testoAliquota(t.ivaAliquota[size_t(k)]), 10);
                Destra(canvas, griglia[5], y, FormatImporto(false, t.ivaImposta[size_t(k)]), 10);
            }
            y += h10;
        }
    }

    // Instalments, the grand total and the signature.
    const int Ys = Y1 + 7 * h10 + 4;
    canvas.roundRect(m, Ys - 4, m + 4 * v, Ys + 3 * h10, style.boxCorner, style.boxCorner);
    canvas.setFontSize(6);
    centredText(canvas, m + 2 * v, Ys + 1,
                QStringLiteral("S C A D E N Z E    R A T E   E   R E L A T I V O   I M P O R T O"));
    canvas.setFontSize(12);
    canvas.setBold(true);
    // Pages before the last show "SEGUE" where the grand total goes.
    const QString totale = ultima ? FormatImporto(false, t.totale) : QStringLiteral("SEGUE");
    canvas.textOut(m + 6 * v - canvas.textWidth(totale) - 15, Ys - h10 - h12, totale);
    canvas.setBold(false);
    // This top edge equals Y1 + 6 * h10 + 5, the bottom of the invoice total box, so the two
    // frames meet.
    canvas.roundRect(m + 4 * v, Ys - h10 + 1, m + 6 * v, Ys + 3 * h10, style.boxCorner, style.boxCorner);
    canvas.setFontSize(6);
    canvas.textOut(m + 4 * v + 10, Ys - h10 + 6, QStringLiteral("FIRMA"));
    for (int k = 1; k <= 3; ++k)
        canvas.line(m + k * v, Ys + h10 - 5, m + k * v, Ys + h10 - 5 + 2 * h10);
    if (ultima) {
        for (int k = 1; k <= 4; ++k) {
            // An instalment of zero is skipped but its column stays empty, because the position
            // comes from k: the third is always printed in the third column.
            if (d.importoRata[size_t(k)] == 0)
                continue;
            Destra(canvas, m + k * v, Ys + h10 - 5, d.dataRata[size_t(k)], 10);
            Destra(canvas, m + k * v, Ys + 2 * h10 - 5, FormatImporto(false, d.importoRata[size_t(k)]), 10);
        }
    }

    // Annotation and the foot text.
    const int Ya = Ys + 3 * h10 + 5;
    fieldBox(canvas, style, m, m + 6 * v, Ya, QStringLiteral("ANNOTAZIONI E VARIAZIONI"));
    if (ultima)
        Destra(canvas, m + 6 * v, Ya + h10 - 4, t.annotaz, 10);
    // The preview ends with the privacy text; the choice between logo and notice below is for
    // print only.
    if (anteprima) {
        Destra(canvas, m + 6 * v, Ya + 2 * h10 + 4, cfg.privacy, 6, 0);
        return;
    }
    const int Yf = Ya + 2 * h10 + 2;
    if (cfg.header.isLogo) {
        PiedeLogo(canvas, cfg, Yf, h7);
    } else {
        Destra(canvas, m + 6 * v, Yf,
               QStringLiteral("Vi preghiamo di controllare i Vs. dati anagrafici e la Partita IVA. ") +
                   QStringLiteral("Non ci riteniamo responsabili di eventuali errori."),
               5, 0);
        Destra(canvas, m + 6 * v, Yf + h5, cfg.privacy, 5, 0);
    }
}

} // namespace

// Draws pages until notes and extra lines are used up. The indexes ib, ir and iv live outside the
// page loop, so each page resumes where the previous one stopped, and somma keeps growing until
// the last foot prints it. The last page is left open for the caller to finish.
void DisegnaFatturaDifferita(plat::Canvas &canvas, const PageStyle &style, const ConfigStampa &cfg,
                             const DatiFatturaDifferita &d)
{
    const bool anteprima = !style.interactive;
    const TestataStampa &t = d.testata;
    const PageUnits u = pageUnits(canvas, style);
    const int W = u.PW;
    const int H = u.PH;
    const int m = style.margin;
    const int top = u.Y0;
    const Colonne c = ColonneTabella(u, m);
    // The level down to which rows may go; the foot starts from it.
    const double B = H * (anteprima ? 0.76 : 0.75);

    int pagina = 1;
    double somma = 0;
    int ib = 0, ir = 0, iv = 0;
    // Stays false when a note is split between pages, so its "DDT" heading is not repeated and ir
    // keeps its place.
    bool nuovaBolla = true;
    bool separatore = false;
    for (;;) {
        if (anteprima) {
            canvas.roundRect(0, 0, W, H, 5, 5);
        }
        canvas.setFontName(cfg.carattere);
        const int yH = TestaPagina(canvas, style, cfg, t, top, QStringLiteral("FATTURA"), pagina);
        const int h10 = AltezzaTesto(canvas, 10);
        const int h9 = AltezzaTesto(canvas, 9);
        const int u10 = (W - 2 * m) / 10;
        const int y3 = yH + 4 * h10 + 15;
        QString banca = t.banca;
        // With bancapp on, the bank from the configuration replaces the one in the invoice header,
        // and its codes are added only if it has a name.
        if (cfg.bancapp) {
            banca = cfg.banca;
            if (!banca.isEmpty())
                banca += QStringLiteral(" ABI:") + cfg.abi + QStringLiteral(" CAB:") + cfg.cab +
                         QStringLiteral(" N/CC:") + cfg.ncc;
        }
        fieldBox(canvas, style, m, m + 6 * u10, y3,
                 cfg.bancapp ? QStringLiteral("BANCA D'APPOGGIO") : QStringLiteral("BANCA"));
        canvas.setFontSize(10);
        if (cfg.bancapp && canvas.textWidth(banca) > 6 * u10)
            canvas.setFontSize(8);
        // Passing the current size keeps the reduction to 8 made above, because Destra sets the
        // size itself.
        Destra(canvas, m + 6 * u10, y3 + h10 - 5, banca, canvas.font().size);
        fieldBox(canvas, style, m + 6 * u10, m + 10 * u10, y3, QStringLiteral("CONDIZIONI DI PAGAMENTO"),
                 t.pagamento);

        const int yT = y3 + 3 * h10 + 5;
        const int h6 = AltezzaTesto(canvas, 6);
        // The same sum as R in TestaTabella, needed here before that call to decide where the
        // columns end. The two must change together.
        const int R0 = yT + h6 + 10;
        const int fondoColonne = cfg.csepcol ? int(std::lround(B)) + 5 : (anteprima ? R0 - 3 : R0);
        const int R = TestaTabella(canvas, style, c, yT, fondoColonne);
        int y = R + (anteprima ? 1 : 8);

        bool piena = false;
        while (ib < d.bolle.size() && !piena) {
            const BollaStampa &b = d.bolle[ib];
            if (nuovaBolla) {
                y += anteprima ? 5 : 20;
                canvas.setFontSize(10);
                canvas.setBold(true);
                canvas.setItalic(true);
                const QString numero = anteprima ? QStringLiteral("%1").arg(b.numFat, 6)
                                                 : QStringLiteral("%1").arg(FormatNumero(b.numFat, 0), 5);
                canvas.textOut(m + c.larghezza(0) + (anteprima ? 30 : 50), y,
                               QStringLiteral("DDT N° ") + numero + t.suffisso + QStringLiteral(" del ") +
                                   b.data);
                canvas.setBold(false);
                canvas.setItalic(false);
                y += h9 + (anteprima ? 2 : 10);
                ir = 0;
                nuovaBolla = false;
            }
            while (ir < b.righe.size()) {
                const RigaStampata &r = b.righe[ir];
                y = RigaTabella(canvas, style, c, y, r, FormatQuantita(r.quantita),
                                FormatImporto(true, r.importo));
                // Each amount is rounded before it is added: with DecDet at 2, two amounts of
                // 1.004 add up to 2.00, not 2.01.
                somma += Arrotonda(r.importo, DecDet);
                ++ir;
                // Checked after the row is drawn, and only if the note has more rows, so a page is
                // not closed with nothing left to continue. With B 1800 and h9 30, a row ending at
                // 1700 allows another, while one ending at 1710 closes the page.
                if (y + 2 * h9 + 40 > B && ir < b.righe.size()) {
                    piena = true;
                    break;
                }
            }
            if (piena)
                break;
            ++ib;
            nuovaBolla = true;
            // The same limit between notes, so that a heading does not start too low; after the
            // last note the extra lines follow on this page.
            if (y + 2 * h9 + 40 > B && ib < d.bolle.size())
                piena = true;
        }
        bool ultima = false;
        if (!piena) {
            // The short rule under the notes is drawn once, even if the extra lines run over
            // several pages.
            if (!separatore) {
                y += h9 / 2;
                canvas.line(m + c.larghezza(0) + 10, y, m + c.larghezza(0) + c.larghezza(1) / 2, y);
                y += 5;
                separatore = true;
            }
            while (iv < d.voci.size()) {
                const RigaStampata &r = d.voci[iv];
                y = RigaTabella(canvas, style, c, y, r, FormatQuantita(r.quantita),
                                FormatImporto(true, r.importo));
                somma += Arrotonda(r.importo, DecDet);
                ++iv;
                if (y + 2 * h9 > B && iv < d.voci.size()) {
                    piena = true;
                    break;
                }
            }
            // The last page is the one where the extra lines ran out before the space did.
            ultima = !piena;
        }
        piedeFattura(canvas, style, cfg, d, c, B, ultima, somma);
        if (ultima)
            break;
        // A page is opened only when rows remain, so no blank sheet follows the last foot.
        canvas.newPage();
        ++pagina;
    }
}

// Hands over the pages one at a time as they are drawn, for callers that need not keep them all.
void PaintFattura(const DatiFatturaDifferita &dati, const PaginaDisegnata &pagina, bool perBitmap)
{
    DisegnaAnteprima(
        pagina,
        [&](plat::Canvas &canvas, const PageStyle &style, const ConfigStampa &cfg) {
            DisegnaFatturaDifferita(canvas, style, cfg, dati);
        },
        perBitmap);
}

QList<QImage> PaintFattura(const DatiFatturaDifferita &dati, bool perBitmap)
{
    QList<QImage> pagine;
    // Each image is copied in full, so the list does not depend on the canvas that drew it, which
    // is gone when the call returns.
    PaintFattura(
        dati, [&](const QImage &p, bool) { pagine << p.copy(); }, perBitmap);
    return pagine;
}
