/*
 * Draws address labels on a canvas, either in a grid on sheets or one to a page. IndicePartenza
 * turns a typed position into the index where DisegnaFoglio starts. Both drawing routines measure
 * the line height from the chosen font, and Accorcia cuts texts to the width available.
 */
#include "foundation/accounts/EtichetteClienti.h"

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Routines.h"
#include "platform/Canvas.h"

#include <algorithm>

int IndicePartenza(const QString &testo, int n)
{
    qint64 v = 0;
    if (!LeggiIntero(testo, v))
        return 0;
    // With n = 10, "3" gives 2, "0" gives 0 and "25" gives 9. The inner max keeps the upper limit
    // from falling below zero when n is 0, as clamp needs ordered limits.
    return int(std::clamp<qint64>(v - 1, 0, std::max(0, n - 1)));
}

QString Accorcia(plat::Canvas &canvas, QString testo, int larghezza)
{
    while (!testo.isEmpty() && canvas.textWidth(testo) > larghezza)
        testo.chop(1);
    return testo;
}

void DisegnaFoglio(plat::Canvas &canvas, const FoglioClienti &f,
                   const std::vector<EtichettaCliente> &etichette)
{
    // `righe` and `colonne` are divisors and must be at least 1. A page 2000 wide with 4 columns
    // gives cells of 2060 / 4 = 515 and texts of at most 515 - 34 = 481.
    const int Lw = int(canvas.pageWidth() * 1.03) / f.colonne;
    const int Lh = canvas.pageHeight() / f.righe;
    const int Tw = Lw - Lw / 15;
    plat::CanvasFont font;
    font.name = Carattere;
    font.size = f.dimensione;
    canvas.setFont(font);
    const int h = canvas.textHeight(QStringLiteral("X"));
    int r = f.riga, c = f.colonna;
    size_t restanti = etichette.size();
    for (const EtichettaCliente &e : etichette) {
        const int x = Lw * c + 10;
        int y = Lh * r + 10 + f.interlinea * r;
        // The four lines start one line lower when the cell has height to spare for a fifth.
        if (5 * h < Lh)
            y += h;
        canvas.textOut(x, y, Accorcia(canvas, e.nome, Tw));
        y += h;
        canvas.textOut(x, y, Accorcia(canvas, e.client1, Tw));
        y += h;
        canvas.textOut(x, y, Accorcia(canvas, e.indirizzo, Tw));
        y += h;
        canvas.textOut(x, y, Accorcia(canvas, e.localita, Tw));
        --restanti;
        // The starting cell counts for the first sheet only; later sheets begin at the top left. A
        // last label that fills the sheet brings no blank page after it.
        if (++r >= f.righe) {
            r = 0;
            if (++c >= f.colonne) {
                c = 0;
                if (restanti > 0)
                    canvas.newPage();
            }
        }
    }
}

void DisegnaEtichettatrice(plat::Canvas &canvas, int dimensione,
                           const std::vector<EtichettaCliente> &etichette)
{
    const int larghezza = canvas.pageWidth();
    const int altezza = canvas.pageHeight();
    plat::CanvasFont font;
    font.name = Carattere;
    font.size = dimensione;
    canvas.setFont(font);
    const int h = canvas.textHeight(QStringLiteral("X"));
    size_t restanti = etichette.size();
    for (const EtichettaCliente &e : etichette) {
        int y = 0;
        font.bold = true;
        canvas.setFont(font);
        if (6 * h < altezza)
            y += h;
        // The width is measured after the bold font is set, since bold text is wider.
        canvas.textOut(0, y, Accorcia(canvas, e.nome, larghezza));
        y += h;
        canvas.textOut(0, y, e.client1);
        y += h + h / 4;
        font.bold = false;
        canvas.setFont(font);
        canvas.textOut(0, y, e.indirizzo);
        y += h;
        canvas.textOut(0, y, e.localita);
        if (--restanti > 0)
            canvas.newPage();
    }
}
