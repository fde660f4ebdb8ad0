/*
 * Draws the photo catalogue on a canvas, sizing the blocks from the page height and the number of
 * photos asked for. The company heading goes down first, then a loop over the article cursor draws
 * a title at a change of group and a framed block for the article. The shared state is the Blocco:
 * its y is the running position that headings, titles and blocks move down, so the drawing order
 * is also the layout. The block itself starts a new page when it would not fit.
 */
#include "reports/stampe/Catalogo.h"

#include "foundation/printing/Stampa.h"
#include "foundation/shared/Routines.h"
#include "platform/Canvas.h"
#include "platform/ListReport.h"
#include "platform/Pictures.h"
#include "reports/stampe/Listino.h"

int FotoPerPagina(const QString &testo)
{
    // The range is tested on the 64-bit value, before it is narrowed to int: "6" gives 6, "9"
    // gives 0.
    qint64 n = 0;
    if (!LeggiIntero(testo, n) || n < 4 || n > 8)
        return 0;
    return int(n);
}

namespace {

// The geometry of one catalogue: x0 and W place the frame, B is the lowest usable y, H and P are
// the photo's height and width. y is where the next thing is drawn, h the text height used to step
// down.
struct Blocco {
    plat::Canvas &c;
    int x0, W, B, H, P;
    int y = 70;
    int h = 0;

    void font(int points, bool bold)
    {
        c.setFontName(QStringLiteral("arial"));
        c.setFontSize(points);
        c.setBold(bold);
    }

    void articolo(db::Table &t, const SceltaArticoli &s)
    {
        font(14, true);
        h = c.textHeight(QStringLiteral("X"));
        y += 20;
        // Tested before anything of the block is drawn, so a block is not split between two pages.
        if (y + H > B) {
            c.newPage();
            y = 150;
        }
        c.setBrush(plat::CanvasBrush{Qt::white, Qt::NoBrush});
        c.rectangle(x0, y, x0 + W, y + H + 10);
        c.rectangle(x0, y, x0 + P + 4, y + H + 10);
        const QRect foto(x0 + 2, y + 3, P, H);
        // The photo's area is painted white first, so an article without a picture shows an empty
        // box. The brush then goes back to none, as a filled one would stay set for the frames
        // that follow.
        c.setBrush(plat::CanvasBrush{Qt::white, Qt::SolidPattern});
        c.fillRect(foto);
        c.setBrush(plat::CanvasBrush{Qt::white, Qt::NoBrush});
        const QImage immagine = plat::Pictures::fromBytes(t.fieldByName(QStringLiteral("FOTO")).asBytes());
        if (!immagine.isNull() && immagine.width() > 0)
            c.stretchDraw(foto, immagine);

        font(10, false);
        const int V = c.textWidth(QStringLiteral("Descrizione")) + 200;
        const int xc = P + 100;
        // Each value whole inside the frame: a smaller type, then further lines that move the
        // rows under it down.
        const QString valori[] = {CodiceArticolo(t, s.barcode),
                                  t.fieldByName(QStringLiteral("DESCRIZION")).asString(),
                                  t.fieldByName(QStringLiteral("CATEGORIA")).asString(),
                                  FormatImporto(true, PrezzoListino(t, s.listino, s.ivati))};
        // The values start at P + V and must end 10 pixels before the frame's right edge.
        const int spazio = x0 + W - 10 - (P + V);
        int righe[4];
        int oltre = 0;
        font(12, true);
        // The rows are fixed before drawing, so that a label and its value share a y although
        // their types differ. The measuring is done in the values' 12 point bold. With h 100 and a
        // description needing 80 more, the rows fall 100, 200, 380 and 480 below y.
        for (int i = 0; i < 4; ++i) {
            righe[i] = y + (i + 1) * h + oltre;
            oltre += wholeTextExtra(c, valori[i], spazio);
        }
        font(10, false);
        c.textOut(xc, righe[0], QStringLiteral("Codice:"));
        c.textOut(xc, righe[1], QStringLiteral("Descrizione"));
        c.textOut(xc, righe[2], QStringLiteral("Categoria "));
        c.textOut(xc, righe[3], QStringLiteral("Prezzo (€) "));
        font(12, true);
        for (int i = 0; i < 4; ++i)
            wholeText(c, P + V, righe[i], valori[i], spazio, false);
        y += H + h / 2;
    }
};

} // namespace

int DisegnaCatalogo(plat::Canvas &c, db::Database &db, const SceltaArticoli &s, const DittaStampe &ditta,
                    const QDate &oggi, int n)
{
    const int ph = c.pageHeight();
    // A seventh of the page is kept out of the blocks for gaps and margins. With a page 7000 high
    // and 6 photos, H is (7000 - 1000) / 6 = 1000, P is 1333 (four to three) and B is 6790.
    const int H = (ph - ph / 7) / n;
    Blocco b{c, plat::ListPage::X0, c.pageWidth() - 100, ph / 100 * 97, H, H * 4 / 3};
    c.setPen(plat::CanvasPen{});
    c.setBrush(plat::CanvasBrush{Qt::white, Qt::NoBrush});
    c.setFontColor(Qt::black);
    c.setItalic(false);
    c.setUnderline(false);
    PercorsoArticoli articoli(db, s, true);

    auto centrato = [&](const QString &testo) {
        c.textOut(b.W / 2 - c.textWidth(testo) / 2, b.y, testo);
        b.y += c.textHeight(QStringLiteral("X"));
    };
    b.font(14, true);
    centrato(ditta.ragione);
    centrato(ditta.ragion2);
    b.font(10, true);
    centrato(QStringLiteral("Part. IVA ") + ditta.piva);
    const QString indirizzo = ditta.citta + QLatin1Char(' ') + ditta.address;
    c.textOut(b.W / 2 - c.textWidth(indirizzo) / 2, b.y, indirizzo);
    b.y += 3 * c.textHeight(QStringLiteral("X"));
    b.font(14, true);
    const QString catalogo = QStringLiteral("CATALOGO ") + QString::number(oggi.year());
    c.textOut(b.x0 + b.W - 10 - c.textWidth(catalogo), b.y, catalogo);
    b.y += 2 * c.textHeight(QStringLiteral("X"));
    b.font(12, true);
    b.h = c.textHeight(QStringLiteral("X"));
    if (s.unoSolo()) {
        c.textOut(b.x0 + 10, b.y,
                  (s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("Fornitore: ")
                                                         : QStringLiteral("Categoria: ")) +
                      s.nomeScelto);
        b.y += b.h;
    }
    const QString etichetta =
        s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("Fornitore: ") : QStringLiteral("Categoria: ");
    while (articoli.avanti()) {
        // The title must be drawn before the block, which moves y past itself.
        if (articoli.nuovoGruppo()) {
            b.y += b.h / 2;
            c.textOut(b.x0 + 10, b.y, etichetta + articoli.nomeGruppo());
            b.y += b.h + 15;
        }
        b.articolo(articoli.riga(), s);
    }
    return c.pageNumber();
}
