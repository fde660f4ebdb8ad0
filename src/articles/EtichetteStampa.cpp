/*
 * Turns article rows into label records and draws them on a canvas, on a sheet of rows and columns
 * or one to a page. RaccogliEtichette walks the table once and keeps count, code, text, price and
 * photo, so the two drawing functions work from that vector and do not touch the database. Both
 * measure text in the font set at that moment, so a change of size must come before the measuring
 * or drawing that relies on it. Both also count down the total of copies, so that a new page
 * begins only when another label is still to come.
 */
#include "EtichetteStampa.h"

#include "Barcd2.h"
#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "platform/Canvas.h"
#include "platform/Pictures.h"

#include <cmath>

namespace {

const QString Euro = QStringLiteral("\u20AC");

TPrintBarcode codiceABarre(int larghezza, int altezza)
{
    TPrintBarcode bc;
    bc.setBarCodeType(TPrintBarcode::EAN13);
    // The callers work the size out from the page width, so the component must not size itself.
    bc.AutoSizing = false;
    bc.setMagnification(1.0);
    bc.Width = larghezza;
    bc.Height = altezza;
    return bc;
}

void disegnaBarcode(plat::Canvas &canvas, TPrintBarcode &bc, int x, int y, const QString &testo)
{
    bc.Left = x;
    bc.Top = y;
    bc.setText(testo);
    bc.DrawBarcode(canvas, 0);
}

int altezzaX(plat::Canvas &canvas, int punti)
{
    canvas.setFontSize(punti);
    return canvas.textHeight(QStringLiteral("X"));
}

} // namespace

int EtichetteRichieste(db::Table &articoli)
{
    qint64 n = 0;
    if (!LeggiIntero(articoli.fieldByName("ETICHETTE").asString(), n) || n <= 0)
        return 0;
    // The cap keeps the cast to int in range: 250000 labels asked for become 99999.
    return int(std::min<qint64>(n, 99999));
}

double PrezzoEtichetta(db::Table &articoli, int listino)
{
    // The list number ends the field names: list 2 reads CHECKIVA2, then PRZBASE2 or PREZZO2.
    const QString n = QString::number(listino);
    if (articoli.fieldByName(QStringLiteral("CHECKIVA") + n).asBoolean())
        return articoli.fieldByName(QStringLiteral("PRZBASE") + n).asFloat();
    // A net price of 10.00 with IVA 22 gives 10.00 * 1.22 = 12.20.
    const double iva = articoli.fieldByName("IVA").asFloat();
    return articoli.fieldByName(QStringLiteral("PREZZO") + n).asFloat() * (1 + iva / 100);
}

std::vector<Etichetta> RaccogliEtichette(db::Table &articoli, int listino, bool conFoto)
{
    std::vector<Etichetta> out;
    for (articoli.first(); !articoli.eof(); articoli.next()) {
        const int copie = EtichetteRichieste(articoli);
        if (copie <= 0)
            continue;
        Etichetta e;
        e.copie = copie;
        e.barcode = articoli.fieldByName("BARCODE").asString();
        e.descrizione = articoli.fieldByName("DESCRIZION").asString();
        // A listino outside 1..3 leaves prezzo without a value, and both layouts then skip the
        // price.
        if (listino >= 1 && listino <= 3)
            e.prezzo = PrezzoEtichetta(articoli, listino);
        if (conFoto)
            e.foto = plat::Pictures::fromBytes(articoli.fieldByName("FOTO").asBytes());
        out.push_back(std::move(e));
    }
    return out;
}

int TotaleEtichette(const std::vector<Etichetta> &etichette)
{
    int n = 0;
    for (const Etichetta &e : etichette)
        n += e.copie;
    return n;
}

bool BarcodeNumerico(const QString &barcode)
{
    if (barcode.isEmpty())
        return false;
    // Compared with the plain digits 0 to 9, because QChar::isDigit would also accept the digits
    // of other scripts.
    for (QChar c : barcode)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

int PosizionePartenza(const QString &risposta, int massimo)
{
    bool intero = false;
    const int n = risposta.trimmed().toInt(&intero);
    if (!intero || n < 1)
        return 1;
    // With massimo 10 the answer "3" gives 3 and "12" gives 10.
    return std::min(n, massimo);
}

QString TagliaTesto(const plat::Canvas &canvas, QString testo, int larghezza)
{
    // The loop ends at the empty text at the latest, even when the width is too small for one
    // character.
    while (!testo.isEmpty() && canvas.textWidth(testo) > larghezza)
        testo.chop(1);
    return testo;
}

void StampaFoglio(plat::Canvas &canvas, const FoglioEtichette &foglio,
                  const std::vector<Etichetta> &etichette)
{
    const int righe = std::max(1, foglio.righe);
    const int colonne = std::max(1, foglio.colonne);
    const int PW = canvas.pageWidth();
    const int PH = canvas.pageHeight();
    // On a page 2200 pixels wide with 4 columns, LW is 550, limite is 550 - 36 = 514 and the
    // barcode is 400 by 108. The barcode size follows the page width, not the number of columns.
    const int LW = PW / colonne;
    const int LH = PH / righe;
    const int limite = LW - LW / 15;
    const int larghezzaBarcode = int(std::lround(PW * 2.0 / 11));
    const int altezzaBarcode = int(std::lround(0.27 * larghezzaBarcode));
    TPrintBarcode bc = codiceABarre(larghezzaBarcode, altezzaBarcode);

    canvas.setFontName(foglio.carattere);
    // Measuring also sets the 8 point font in which the company name is then cut.
    int h = altezzaX(canvas, 8);
    const QString ragione = TagliaTesto(canvas, foglio.ragione, limite);

    // A start beyond the sheet is pulled back to its last row or column, so the first label still
    // gets a place.
    const int r0 = std::clamp(foglio.rigaPartenza, 0, righe - 1);
    const int c0 = std::clamp(foglio.colonnaPartenza, 0, colonne - 1);
    int x = LW * c0 + 5;
    int y = LH * r0 + 5 + foglio.spazioRighe * r0;
    int r = r0;
    int c = c0;
    int restanti = TotaleEtichette(etichette);
    for (const Etichetta &e : etichette) {
        for (int k = 0; k < e.copie; ++k) {
            // From here on r is the index of the row after this label, which is what the next y
            // and the test against righe need.
            ++r;
            canvas.setFontSize(8);
            canvas.textOut(x, y, ragione);
            y += h + 10;
            if (BarcodeNumerico(e.barcode)) {
                disegnaBarcode(canvas, bc, x, y, e.barcode);
                y += altezzaBarcode + 10;
            } else {
                canvas.setFontSize(12);
                // h is still the height of the 8 point font, used as the vertical step around the
                // larger text.
                y += h;
                canvas.textOut(x, y, e.barcode);
                y += 2 * h;
            }
            canvas.setFontSize(8);
            canvas.textOut(x, y, TagliaTesto(canvas, e.descrizione, limite));
            y += h;
            if (e.prezzo) {
                canvas.setFontSize(12);
                canvas.textOut(x, y, Euro + QLatin1Char(' ') + FormatImporto(false, *e.prezzo));
            }
            h = altezzaX(canvas, 8);
            // Worked out from the row number instead of added to y, because labels differ in
            // height with the kind of barcode. With LH 300 and spazioRighe 4, row 2 starts at 600
            // + 5 + 8 = 613.
            y = LH * r + 5 + foglio.spazioRighe * r;
            --restanti;
            if (r >= righe) {
                r = 0;
                y = 5;
                ++c;
                if (c < colonne) {
                    x += LW + 5;
                } else {
                    x = 5;
                    c = 0;
                    // Forty labels from the first place of a 10 by 4 sheet fill it exactly, and no
                    // blank page follows.
                    if (restanti > 0)
                        canvas.newPage();
                }
            }
        }
    }
}

namespace {

// The company name under the barcode, over a thin rule.
void separatore(plat::Canvas &canvas, int d, int y, int H, const QString &ragione)
{
    canvas.setFontSize(8);
    canvas.rectangle(0, y + H + 10, d, y + H + 11);
    canvas.textOut((d - canvas.textWidth(ragione)) / 2, y + H + 13, ragione);
}

// The photo in a framed box `c` high, right of the barcode.
void riquadroFoto(plat::Canvas &canvas, int d, int y, int c, const QImage &foto, const QColor &sfondo)
{
    // The box is 4:3 and keeps c * 4 / 18 free on its right: c 90 gives e 120 and a = d - 140.
    const int e = c * 4 / 3;
    const int a = d - e - c * 4 / 18;
    canvas.rectangle(a - 2, y, a + e + 4, y + c + 4);
    // QRect counts its bottom right corner as part of the area, hence the - 1: the inside is e by
    // c pixels.
    const QRect dentro(QPoint(a + 2, y + 3), QPoint(a + e + 2 - 1, y + c + 3 - 1));
    // Kept and put back after the fill, or later rectangles would be filled with the photo's
    // background colour.
    const plat::CanvasBrush brush = canvas.brush();
    canvas.setBrush(plat::CanvasBrush{sfondo, Qt::SolidPattern});
    canvas.fillRect(dentro);
    canvas.setBrush(brush);
    if (!foto.isNull())
        canvas.stretchDraw(dentro, foto);
}

} // namespace

void StampaEtichettatrice(plat::Canvas &canvas, const Etichettatrice &stampante,
                          const std::vector<Etichetta> &etichette)
{
    const int PW = canvas.pageWidth();
    const int d = PW;
    const int larghezzaBarcode = int(std::lround(0.6 * PW));
    // A page 400 wide gives a barcode 240 wide and 94 high, or 84 high with photos.
    const int H = int(std::lround((stampante.foto ? 0.35 : 0.39) * larghezzaBarcode));
    TPrintBarcode bc = codiceABarre(larghezzaBarcode, H);

    canvas.setFontName(QStringLiteral("Arial"));
    canvas.setFontSize(8);
    const QString ragione = TagliaTesto(canvas, stampante.ragione, d);

    int restanti = TotaleEtichette(etichette);
    for (const Etichetta &e : etichette) {
        for (int k = 0; k < e.copie; ++k) {
            // Measuring sets the 9 point font in which the description is then cut and written.
            const int t = altezzaX(canvas, 9);
            canvas.textOut(0, 0, TagliaTesto(canvas, e.descrizione, d));
            int y = t + 10;
            if (BarcodeNumerico(e.barcode)) {
                disegnaBarcode(canvas, bc, 0, y, e.barcode);
                if (stampante.foto) {
                    riquadroFoto(canvas, d, y, H + t, e.foto, stampante.sfondoFoto);
                    y += H + 10;
                } else {
                    // y stays at the top of the barcode here, since this layout puts the price at
                    // the right; with photos it moves down and the price goes underneath.
                    separatore(canvas, d, y, H, ragione);
                }
            } else {
                canvas.setFontSize(12);
                if (stampante.foto)
                    riquadroFoto(canvas, d, y, H + t, e.foto, stampante.sfondoFoto);
                // Written before separatore, which leaves the font at 8 points.
                canvas.textOut(0, y + t / 2, e.barcode);
                if (stampante.foto)
                    y += 2 * t;
                else
                    separatore(canvas, d, y, H, ragione);
                y += t;
            }
            if (e.prezzo) {
                canvas.setFontSize(13);
                const QString prezzo = FormatImporto(false, *e.prezzo) + QLatin1Char(' ') + Euro;
                // Without photos the price is right-aligned with d / 18 left free: with d 360 it
                // ends at 340.
                if (stampante.foto)
                    canvas.textOut(0, y, prezzo);
                else
                    canvas.textOut(d - canvas.textWidth(prezzo) - d / 18, y + t, prezzo);
            }
            --restanti;
            if (restanti > 0)
                canvas.newPage();
        }
    }
}
