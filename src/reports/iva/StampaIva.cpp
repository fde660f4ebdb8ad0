/*
 * Draws two VAT reports onto a canvas from tables the caller hands in: a year as one grid of
 * months, and one month's documents in four sections, one below the other. Both move a running y
 * down the page and read a table twice, first to settle the columns' type sizes, then to draw. The
 * month print also adds up its totals while drawing and breaks pages, repeating the column
 * headings; the year print shows stored figures only.
 */
#include "StampaIva.h"

#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"
#include "platform/FittedColumn.h"

#include <array>
#include <vector>

namespace {

// Measured in the type now set on the canvas, so call it after tipo(); the result does not follow
// a later change of type.
int altezzaX(plat::Canvas &c)
{
    return c.textHeight(QStringLiteral("X"));
}

void tipo(plat::Canvas &c, int punti, bool grassetto, bool corsivo)
{
    c.setFontSize(punti);
    c.setBold(grassetto);
    c.setItalic(corsivo);
}

void centrato(plat::Canvas &c, int centro, int y, const QString &testo)
{
    c.textOut(centro - c.textWidth(testo) / 2, y, testo);
}

// Stops 10 units short of destra, the same inset the left-aligned headings have: edge 1350 and a
// text 120 wide give x 1220.
void aDestra(plat::Canvas &c, int destra, int y, const QString &testo)
{
    c.textOut(destra - c.textWidth(testo) - 10, y, testo);
}

const QString NomiMese[12] = {
    QStringLiteral("Gennaio"), QStringLiteral("Febbraio"), QStringLiteral("Marzo"),
    QStringLiteral("Aprile"),  QStringLiteral("Maggio"),   QStringLiteral("Giugno"),
    QStringLiteral("Luglio"),  QStringLiteral("Agosto"),   QStringLiteral("Settembre"),
    QStringLiteral("Ottobre"), QStringLiteral("Novembre"), QStringLiteral("Dicembre")};

enum class Sezione { Acquisti, Fatture, Banco, Ricevute };

struct Colonne {
    int x[8]; // left edge of column k (1 to 7) in x[k-1]; x[7] the right edge of column 7
};

// Edges are running sums of weight times unit, so a weight of 0 gives a column without width. With
// L 50, unit 100 and weights 7, 2, 1, 1, 2, 2, 2 they are 50, 750, 950, 1050, 1150, 1350, 1550,
// 1750.
Colonne colonne(int L, int unita, const int (&pesi)[7])
{
    Colonne c;
    c.x[0] = L;
    for (int k = 0; k < 7; ++k)
        c.x[k + 1] = c.x[k] + pesi[k] * unita;
    return c;
}

} // namespace

void DisegnaAnnoIva(plat::Canvas &canvas, db::Table &scadivaa, const QString &anno, const QString &ragione,
                    const QString &ragion2)
{
    // Seven equal columns between margins of 50; the integer division can leave up to 6 units
    // unused at the right. A width of 1500 gives c = 200 and a grid from 50 to 1450.
    const int W = canvas.pageWidth(), L = 50, c = (W - 100) / 7;
    canvas.setFontName(Carattere);
    canvas.setBrushStyle(Qt::NoBrush);
    int y = 150;
    tipo(canvas, 12, true, true);
    const int h = altezzaX(canvas);
    const int centro = (W - 100) / 2;
    centrato(canvas, centro, y, ragione);
    y += h;
    tipo(canvas, 10, true, true);
    centrato(canvas, centro, y, ragion2);
    y += h;
    tipo(canvas, 10, false, false);
    centrato(canvas, centro, y, QStringLiteral("Scadenzario IVA"));
    y += h;
    tipo(canvas, 10, false, true);
    centrato(canvas, centro, y, QStringLiteral("anno ") + anno);
    y += 2 * h;

    tipo(canvas, 8, false, true);
    const int hc = altezzaX(canvas);
    const QString titoli[7] = {QStringLiteral("Mese"),
                               QStringLiteral("Imponibile Acquisti"),
                               QStringLiteral("Imposta Acquisti"),
                               QStringLiteral("Imponibile Vendite"),
                               QStringLiteral("Imposta Vendite"),
                               QStringLiteral("Differenza IVA"),
                               QStringLiteral("IVA da versare")};
    for (int k = 0; k < 7; ++k)
        canvas.textOut(L + k * c + 10, y, titoli[k]);
    y += hc + 5;
    canvas.line(L, y, L + 7 * c, y);
    y += 10;
    tipo(canvas, 9, false, false);
    const int r = altezzaX(canvas);
    // In the order of titoli from its second heading on: importi[k] belongs to grid column k + 1,
    // so both lists must change together.
    static const char *importi[6] = {"IMPONIB_A", "IMPOSTA_A", "IMPONIB_V",
                                     "IMPOSTA_V", "IMPOSTA_P", "IMPOSTA_T"};
    // A column too wide for its figures or months takes a smaller type for all of its rows, a
    // month still too wide a second line.
    std::vector<plat::FittedColumn> cifre;
    for (int k = 0; k < 6; ++k)
        cifre.emplace_back(L + (k + 1) * c, L + (k + 2) * c);
    plat::FittedColumn mesi(L, L + c, 10, plat::FittedColumn::Kind::Text);
    // Nothing is drawn in this reading: a size shared by all rows must be known before the first
    // one is drawn. Zeros are skipped because their cells stay blank.
    for (scadivaa.first(); !scadivaa.eof(); scadivaa.next()) {
        for (int k = 0; k < 6; ++k)
            if (const double v = scadivaa[importi[k]].asFloat(); v != 0)
                cifre[size_t(k)].fit(canvas, FormatNumero(v, 2));
        mesi.fit(canvas, scadivaa["MESE"].asString());
    }
    for (scadivaa.first(); !scadivaa.eof(); scadivaa.next()) {
        const QString mese = scadivaa["MESE"].asString();
        mesi.left(canvas, y, mese);
        for (int k = 0; k < 6; ++k) {
            const double v = scadivaa[importi[k]].asFloat();
            if (v != 0)
                cifre[size_t(k)].right(canvas, y, FormatNumero(v, 2));
        }
        // Only a wrapped month makes a row taller. With r 30 and y 400 the rule falls at 430 and
        // the next row starts at 437.
        y += r + mesi.extraHeight(canvas, mese);
        canvas.line(L, y, L + 7 * c, y);
        y += 7;
    }
    scadivaa.first();
}

void DisegnaMeseIva(plat::Canvas &canvas, const MeseIva &mese)
{
    const int Wp = canvas.pageWidth() - 100, H = canvas.pageHeight(), L = 50, B = H * 97 / 100;
    canvas.setFontName(Carattere);
    canvas.setBrushStyle(Qt::NoBrush);
    int y = 70;
    tipo(canvas, 12, true, true);
    int h = altezzaX(canvas);
    centrato(canvas, Wp / 2, y, mese.ragione);
    y += h;
    tipo(canvas, 10, false, false);
    h = altezzaX(canvas);
    y += h;
    // The clamp keeps the index inside the array: month 0 prints as Gennaio, 13 as Dicembre.
    centrato(canvas, Wp / 2, y, NomiMese[std::clamp(mese.mese, 1, 12) - 1] + QLatin1Char(' ') + mese.anno);
    y += 2 * h;

    struct Def {
        Sezione sezione;
        QString titolo;
        db::Table *tabella;
        int divisore;
        int pesi[7];
    };
    // Weights adding up to divisore fill the width, as 17 does for purchases and invoices and 16
    // for receipts. Those of counter sales add up to 10 of 15, so that table takes two thirds. The
    // 0 weights drop the name there and the kind in receipts.
    const Def sezioni[4] = {
        {Sezione::Acquisti, QStringLiteral("ACQUISTI"), mese.acquisti, 17, {7, 2, 1, 1, 2, 2, 2}},
        {Sezione::Fatture, QStringLiteral("FATTURE EMESSE"), mese.vendite, 17, {7, 2, 1, 1, 2, 2, 2}},
        {Sezione::Banco, QStringLiteral("VENDITE AL BANCO"), mese.banco, 15, {0, 2, 1, 1, 2, 2, 2}},
        {Sezione::Ricevute,
         mese.buoniConsegna ? QStringLiteral("BUONI CONSEGNA") : QStringLiteral("RICEVUTE FISCALI"),
         mese.ricevute,
         16,
         {7, 2, 1, 0, 2, 2, 2}},
    };
    for (int s = 0; s < 4; ++s) {
        const Def &d = sezioni[s];
        if (s > 0)
            y += 3 * h;
        const Colonne col = colonne(L, Wp / d.divisore, d.pesi);
        tipo(canvas, 10, false, false);
        centrato(canvas, Wp / 2, y, d.titolo);
        y += 2 * h;
        // Run at the top of a section and again after a page break. It changes the outer y and h:
        // y ends below the rule, h becomes the 8 point height that then spaces rows, totals and
        // the gap before the next section. The rows' 9 point type is left set.
        const auto intestazione = [&] {
            tipo(canvas, 8, false, true);
            h = altezzaX(canvas);
            if (d.sezione != Sezione::Banco)
                canvas.textOut(L + 10, y, QStringLiteral("Nominativo/Ragione Sociale"));
            canvas.textOut(col.x[1] + 10, y, QStringLiteral("Data"));
            canvas.textOut(col.x[2] + 10, y, QStringLiteral("Numero"));
            canvas.textOut(col.x[3] + 10, y,
                           d.sezione == Sezione::Banco ? QStringLiteral("N° Pezzi") : QStringLiteral("Tipo"));
            aDestra(canvas, col.x[5], y, QStringLiteral("Imponibile"));
            aDestra(canvas, col.x[6], y, QStringLiteral("Imposta"));
            aDestra(canvas, col.x[7], y, QStringLiteral("Totale"));
            y += h + 5;
            canvas.line(L, y, col.x[7], y);
            y += 10;
            tipo(canvas, 9, false, false);
        };
        intestazione();
        // The name shortened to its column; the date, the number, the count and the figures stay
        // whole, a column too narrow for them taking a smaller type for all of its rows.
        db::Table *t = d.tabella;
        // Without an open table the section still gets its title, its headings and totals of zero.
        const bool righe = t && t->active();
        // Slot k belongs to column k in each section, so fitting and drawing can loop over them.
        // Both readings call this, so the texts measured are the texts drawn.
        const auto testi = [&] {
            std::array<QString, 7> v; // name, date, number, kind or pieces, the three figures: one a column
            switch (d.sezione) {
            case Sezione::Acquisti:
                v = {(*t)["FORNITORE"].asString(), (*t)["DATAFAT"].asString(), (*t)["NUMERO"].asString(),
                     (*t)["TIPO"].asString()};
                break;
            case Sezione::Fatture:
                v = {(*t)["CLIENTE"].asString(), (*t)["DATAFAT"].asString(),
                     TestoNumero((*t)["NUMFAT"].asFloat()), (*t)["TIPO"].asString()};
                break;
            case Sezione::Banco:
                v = {QString(), (*t)["DATA"].asString(), (*t)["NUMERO"].asString(), (*t)["PEZZI"].asString()};
                break;
            case Sezione::Ricevute:
                v = {(*t)["CLIENTE"].asString(), (*t)["DATA"].asString(), (*t)["NUMERO"].asString()};
                break;
            }
            const char *importi[3] = {"IMPONIBILE", "IMPOSTA", "TOTALE"};
            for (int k = 0; k < 3; ++k)
                v[size_t(4 + k)] = FormatImporto(false, (*t)[importi[k]].asFloat());
            return v;
        };
        std::vector<plat::FittedColumn> righeCol, totaliCol;
        for (int k = 0; k < 7; ++k)
            righeCol.emplace_back(col.x[k], col.x[k + 1], 10,
                                  k == 0 ? plat::FittedColumn::Kind::Text : plat::FittedColumn::Kind::Figure);
        // Copied before any row is fitted, so a total is sized by its own width and not by the
        // rows above it.
        totaliCol = righeCol;
        if (righe)
            for (t->first(); !t->eof(); t->next()) {
                const std::array<QString, 7> v = testi();
                for (size_t k = 0; k < 7; ++k)
                    if (!v[k].isEmpty())
                        righeCol[k].fit(canvas, v[k]);
            }
        double somme[3] = {0, 0, 0};
        if (righe) {
            for (t->first(); !t->eof(); t->next()) {
                const std::array<QString, 7> v = testi();
                int oltre = 0; // a name, or a figure too wide even at 6 points, takes further lines
                for (size_t k = d.sezione != Sezione::Banco ? 0 : 1; k < v.size(); ++k)
                    oltre = std::max(oltre, righeCol[k].extraHeight(canvas, v[k]));
                // Only taller rows are checked here; after the first row, the check at the end of
                // the previous one has left room for a single line. With B 2910, y 2850 and h 30,
                // one line ends at 2880, but 30 more reach 2910 and the row moves to a new page.
                if (oltre > 0 && y + h + oltre >= B) {
                    canvas.newPage();
                    y = 70;
                    intestazione();
                }
                if (d.sezione != Sezione::Banco)
                    righeCol[0].left(canvas, y, v[0]);
                righeCol[1].left(canvas, y, v[1]);
                righeCol[2].right(canvas, y, v[2]);
                if (d.sezione == Sezione::Banco)
                    righeCol[3].right(canvas, y, v[3]);
                else if (!v[3].isEmpty())
                    righeCol[3].left(canvas, y, v[3]);
                // Returned purchases (R) and credit notes (N) print their amounts as stored but
                // are subtracted from the totals: an invoice of 100 and a credit note stored as 30
                // total 70.
                const double segno = (d.sezione == Sezione::Acquisti && v[3] == QLatin1String("R")) ||
                                             (d.sezione == Sezione::Fatture && v[3] == QLatin1String("N"))
                                         ? -1
                                         : 1;
                const char *importi[3] = {"IMPONIBILE", "IMPOSTA", "TOTALE"};
                for (int k = 0; k < 3; ++k) {
                    righeCol[size_t(4 + k)].right(canvas, y, v[size_t(4 + k)]);
                    somme[k] += segno * (*t)[importi[k]].asFloat();
                }
                y += h + oltre;
                // Looks ahead to the next line. It runs after the last row too, so the totals can
                // stand under repeated headings on a new page.
                if (y + h >= B) {
                    canvas.newPage();
                    y = 70;
                    intestazione();
                }
            }
            t->first();
        }
        y += h;
        canvas.line(L, y, col.x[7], y);
        y += 7;
        canvas.textOut(L + 10, y, QStringLiteral("TOTALI"));
        for (int k = 0; k < 3; ++k) {
            const QString somma = FormatImporto(false, somme[k]);
            totaliCol[size_t(4 + k)].fit(canvas, somma);
            totaliCol[size_t(4 + k)].right(canvas, y, somma);
        }
    }
}
