/*
 * Draws two statistics lists, article sales read from a table cursor and category sales from a
 * vector, while StampaLista chooses the printer and runs the drawing function handed to it. Both
 * lists work in two passes: the first measures the texts so that each FittedColumn settles on its
 * type, the second draws. The current height y is shared by reference: the local colonne draws
 * heads and page number and moves y down, and aCapoSe and fineRiga call it after a page change.
 * Since colonne also changes the font, each row sets its own again.
 */
#include "reports/statistiche/StampaStatistiche.h"

#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"
#include "platform/FittedColumn.h"

#include <array>

namespace {

// Sets all three properties at each call, so nothing of the previous text's style carries over.
void font(plat::Canvas &c, int size, bool bold)
{
    c.setFontSize(size);
    c.setBold(bold);
    c.setItalic(false);
}

void centrato(plat::Canvas &c, int W, int y, const QString &t)
{
    c.textOut(W / 2 - c.textWidth(t) / 2, y, t);
}

// The company's two lines centred at y (left on the second); the height of the first line.
int ditta(plat::Canvas &c, int W, int &y, const IntestazioneLista &testa)
{
    font(c, 12, true);
    const int h = c.textHeight(QStringLiteral("X"));
    centrato(c, W, y, testa.ragione);
    y += h;
    font(c, 10, true);
    centrato(c, W, y, testa.ragion2);
    return h;
}

// A new page under its column heads when the row to come would not fit.
void aCapoSe(plat::Canvas &c, bool piena, int &y, const std::function<void()> &colonne)
{
    // `y` must be the very variable that `colonne` captures: it restarts at 50 here, and colonne
    // then moves it below the heads.
    if (!piena)
        return;
    c.newPage();
    y = 50;
    colonne();
}

// Under a row `alto` high: its rule from x0 to x1, and a new page when another row would not fit.
void fineRiga(plat::Canvas &c, int &y, int alto, int x0, int x1, int h, int B, const std::function<void()> &colonne)
{
    // `h` is the height of a plain row, not of the one just drawn. Whether a taller row fits is
    // tested by the caller, once its texts are known.
    y += alto;
    c.line(x0, y, x1, y);
    y += 7;
    aCapoSe(c, y + h >= B, y, colonne);
}

} // namespace

// `testa` is taken by value because its company lines are replaced from FConfig when that exists;
// otherwise those passed in stay. Without a destination nothing is drawn.
void StampaLista(const QString &lavoro, IntestazioneLista testa,
                 const std::function<void(plat::Canvas &, const IntestazioneLista &)> &disegna)
{
    const std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return;
    if (FConfig) {
        testa.ragione = FConfig->Ragione;
        testa.ragion2 = FConfig->Ragion2;
    }
    // The lambda holds `disegna` and `testa` by reference, so the drawing has to take place before
    // this function returns.
    EseguiStampa(*dest, 1, lavoro, [&](plat::Canvas &c) { disegna(c, testa); });
}

// The table is walked twice and left on its first row, so the caller's position is lost. The
// totals come as finished texts and are not recomputed from the rows.
void StampaStatistiche(plat::Canvas &c, db::Table &t5, const IntestazioneLista &testa,
                       const QString &totIncasso, const QString &totUtile, const QString &totQuantita)
{
    // A page 2000 wide gives W 1900 and u 100: code from 50 to 350, description to 1350, then
    // three figures of 200 each, ending at 1950.
    const int W = c.pageWidth() - 100, B = c.pageHeight() * 97 / 100, x0 = 50, u = W / 19;
    int y = 50, pagina = 1;
    c.setFontName(Carattere);

    // Code 3u, description 10u, revenue, profit and quantity 2u each. Every text whole: a column
    // too narrow for its texts at the rows' type takes a smaller one for all of its rows, a
    // description still too wide a second line.
    const db::Field codice = t5.fieldByName("CODEDUE"), articolo = t5.fieldByName("ARTICOLO"),
                    incasso = t5.fieldByName("INCASSO"), utile = t5.fieldByName("UTILE"),
                    quantita = t5.fieldByName("QUANTITA");
    // The fields are fetched once and follow the cursor, so each call gives the texts of the row
    // it stands on.
    const auto testi = [&] {
        return std::array<QString, 4>{codice.asString(), FormatImporto(false, incasso.asFloat()),
                                      FormatImporto(false, utile.asFloat()),
                                      FormatNumero(quantita.asFloat(), 2)};
    };
    plat::FittedColumn righe[4] = {
        {x0, x0 + 3 * u}, {x0 + 13 * u, x0 + 15 * u}, {x0 + 15 * u, x0 + 17 * u}, {x0 + 17 * u, x0 + 19 * u}};
    // Copied before any fitting, so the bold totals settle on their own type instead of inheriting
    // the rows'. Entry 0 only keeps the indexes in step with `righe`.
    plat::FittedColumn totali[4] = {righe[0], righe[1], righe[2], righe[3]};
    plat::FittedColumn descrizioni(x0 + 3 * u, x0 + 13 * u, 10, plat::FittedColumn::Kind::Text);
    font(c, 9, false);
    // This pass must reach the end before drawing starts, as the widest text may be in the last
    // row.
    for (t5.first(); !t5.eof(); t5.next()) {
        const std::array<QString, 4> t = testi();
        for (int i = 0; i < 4; ++i)
            righe[i].fit(c, t[i]);
        descrizioni.fit(c, articolo.asString());
    }

    int h = ditta(c, W, y, testa);
    y += h;
    centrato(c, W, y, testa.titolo);
    font(c, 9, false);
    y += h;
    centrato(c, W, y, testa.periodo);
    y += 2 * h;
    // The page number goes at B + h8, below the limit the rows respect, and is printed together
    // with the heads, so a page opened without this call would have neither. The first page gets
    // 1.
    auto colonne = [&] {
        font(c, 8, false);
        const int h8 = c.textHeight(QStringLiteral("X"));
        c.textOut(x0 + 10, y, QStringLiteral("Codice"));
        c.textOut(x0 + 10 + 3 * u, y, QStringLiteral("Descrizione"));
        c.textOut(x0 + 10 + 13 * u, y, QStringLiteral("Fatturato"));
        c.textOut(x0 + 10 + 15 * u, y, QStringLiteral("Utile"));
        c.textOut(x0 + 10 + 17 * u, y, QStringLiteral("Quantità"));
        y += h8 + 5;
        c.line(x0, y, x0 + 19 * u, y);
        y += 10;
        font(c, 9, false);
        centrato(c, W, B + h8, QStringLiteral("- %1 -").arg(pagina++));
    };
    colonne();
    for (t5.first(); !t5.eof(); t5.next()) {
        font(c, 9, false);
        const std::array<QString, 4> t = testi();
        h = c.textHeight(QStringLiteral("X"));
        const QString descrizione = articolo.asString();
        int oltre = descrizioni.extraHeight(c, descrizione);
        for (size_t i = 0; i < t.size(); ++i) // a figure too wide even at 6 points takes lines too
            oltre = std::max(oltre, righe[i].extraHeight(c, t[i]));
        // fineRiga has already made room for a plain row, so only extra lines need this test. With
        // y 1000, h 40, oltre 40 and B 1070, 1040 would fit but 1080 does not, and the row moves
        // to a new page before any of it is drawn.
        aCapoSe(c, oltre > 0 && y + h + oltre >= B, y, colonne);
        righe[0].left(c, y, t[0]);
        descrizioni.left(c, y, descrizione);
        for (int i = 1; i < 4; ++i)
            righe[i].right(c, y, t[i]);
        fineRiga(c, y, h + oltre, x0, x0 + 19 * u, h, B, colonne);
    }
    y += h + h / 2;
    c.line(x0, y, x0 + 19 * u, y);
    y += h / 2;
    font(c, 10, true);
    c.textOut(x0 + 10, y, QStringLiteral("TOTALI"));
    // Spaces around a total would count in its width, shrinking the type without need and shifting
    // the right alignment.
    const QString somme[3] = {totIncasso.trimmed(), totUtile.trimmed(), totQuantita.trimmed()};
    for (int i = 0; i < 3; ++i) {
        totali[i + 1].fit(c, somme[i]);
        totali[i + 1].right(c, y, somme[i]);
    }
    t5.first();
}

// Follows the same course as StampaStatistiche, without a totals block. An empty vector still
// prints the titles and the heads.
void StampaCategorie(plat::Canvas &c, const std::vector<RigaCategoria> &righe, const IntestazioneLista &testa)
{
    // With a page 2000 wide, u is 1900 / 15 = 126: the name runs from 50 to 1184 and the total
    // ends at 1940.
    const int W = c.pageWidth() - 100, B = c.pageHeight() * 97 / 100, x0 = 50, u = W / 15;
    int y = 50, pagina = 1;
    c.setFontName(Carattere);
    // Category 9u; taxable, VAT and total 2u each; every text whole.
    plat::FittedColumn importi[3] = {
        {x0 + 9 * u, x0 + 11 * u}, {x0 + 11 * u, x0 + 13 * u}, {x0 + 13 * u, x0 + 15 * u}};
    plat::FittedColumn nomi(x0, x0 + 9 * u, 10, plat::FittedColumn::Kind::Text);
    font(c, 9, false);
    for (const RigaCategoria &r : righe) {
        // A zero amount leaves its cell blank, so it is skipped alike when measuring, when working
        // out the extra height and when drawing; the three tests must stay the same.
        const double valori[] = {r.imponibile, r.imposta, r.totale};
        for (int i = 0; i < 3; ++i)
            if (valori[i] != 0)
                importi[i].fit(c, FormatImporto(false, valori[i]));
        nomi.fit(c, r.nome);
    }
    int h = ditta(c, W, y, testa);
    y += h + h / 2;
    font(c, 10, false);
    centrato(c, W, y, QStringLiteral("VENDITE per CATEGORIA"));
    y += h;
    centrato(c, W, y, testa.periodo);
    y += 2 * h;
    auto colonne = [&] {
        font(c, 7, false);
        const int h7 = c.textHeight(QStringLiteral("X"));
        // Left edge and width of each column, to centre its head: with u 126 the tax column starts
        // at 1436 and is 252 wide, so a head 100 wide starts at 1512.
        const std::pair<int, int> col[] = {
            {x0, 9 * u}, {x0 + 9 * u, 2 * u}, {x0 + 11 * u, 2 * u}, {x0 + 13 * u, 2 * u}};
        const QString titoli[] = {QStringLiteral("CATEGORIA"), QStringLiteral("IMPONIBILE"),
                                  QStringLiteral("IMPOSTA"), QStringLiteral("TOTALE")};
        for (int i = 0; i < 4; ++i)
            c.textOut(col[i].first + (col[i].second - c.textWidth(titoli[i])) / 2, y, titoli[i]);
        y += h7 + 5;
        // Five lines one unit apart make a single thick rule. The last lies at y + 4, hence the 4
        // added below before the gap of 10.
        for (int k = 0; k < 5; ++k)
            c.line(x0, y + k, x0 + 15 * u, y + k);
        y = y + 4 + 10;
        font(c, 9, false);
        centrato(c, W, B + h7, QStringLiteral("- %1 -").arg(pagina++));
    };
    colonne();
    for (const RigaCategoria &r : righe) {
        font(c, 9, false);
        h = c.textHeight(QStringLiteral("X"));
        int oltre = nomi.extraHeight(c, r.nome);
        {
            const double valori[] = {r.imponibile, r.imposta, r.totale};
            for (int i = 0; i < 3; ++i) // a figure too wide even at 6 points takes lines too
                if (valori[i] != 0)
                    oltre = std::max(oltre, importi[i].extraHeight(c, FormatImporto(false, valori[i])));
        }
        aCapoSe(c, oltre > 0 && y + h + oltre >= B, y, colonne);
        nomi.left(c, y, r.nome);
        const double valori[] = {r.imponibile, r.imposta, r.totale};
        for (int i = 0; i < 3; ++i)
            if (valori[i] != 0)
                importi[i].right(c, y, FormatImporto(false, valori[i]));
        fineRiga(c, y, h + oltre, x0, x0 + 15 * u, h, B, colonne);
    }
}
