#include "reports/statistiche/StampaStatistiche.h"

#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"

namespace {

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

} // namespace

void StampaStatistiche(plat::Canvas &c, db::Table &t5, const IntestazioneLista &testa,
                       const QString &totIncasso, const QString &totUtile, const QString &totQuantita)
{
    const int W = c.pageWidth() - 100, B = c.pageHeight() * 97 / 100, x0 = 50, u = W / 19;
    int y = 50, pagina = 1;
    c.setFontName(Carattere);
    font(c, 12, true);
    int h = c.textHeight(QStringLiteral("X"));
    centrato(c, W, y, testa.ragione);
    y += h;
    font(c, 10, true);
    centrato(c, W, y, testa.ragion2);
    y += h;
    centrato(c, W, y, testa.titolo);
    font(c, 9, false);
    y += h;
    centrato(c, W, y, testa.periodo);
    y += 2 * h;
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
        c.textOut(x0 + 10, y, t5.fieldByName("CODEDUE").asString());
        c.textOut(x0 + 10 + 3 * u, y, t5.fieldByName("ARTICOLO").asString());
        rightText(c, x0 + 15 * u, y, FormatImporto(false, t5.fieldByName("INCASSO").asFloat()));
        rightText(c, x0 + 17 * u, y, FormatImporto(false, t5.fieldByName("UTILE").asFloat()));
        rightText(c, x0 + 19 * u, y, FormatNumero(t5.fieldByName("QUANTITA").asFloat(), 2));
        h = c.textHeight(QStringLiteral("X"));
        y += h;
        c.line(x0, y, x0 + 19 * u, y);
        y += 7;
        if (y + h >= B) {
            c.newPage();
            y = 50;
            colonne();
        }
    }
    y += h + h / 2;
    c.line(x0, y, x0 + 19 * u, y);
    y += h / 2;
    font(c, 10, true);
    c.textOut(x0 + 10, y, QStringLiteral("TOTALI"));
    rightText(c, x0 + 15 * u, y, totIncasso.trimmed());
    rightText(c, x0 + 17 * u, y, totUtile.trimmed());
    rightText(c, x0 + 19 * u, y, totQuantita.trimmed());
    t5.first();
}

void StampaCategorie(plat::Canvas &c, const std::vector<RigaCategoria> &righe, const IntestazioneLista &testa)
{
    const int W = c.pageWidth() - 100, B = c.pageHeight() * 97 / 100, x0 = 50, u = W / 15;
    int y = 50, pagina = 1;
    c.setFontName(Carattere);
    font(c, 12, true);
    int h = c.textHeight(QStringLiteral("X"));
    centrato(c, W, y, testa.ragione);
    y += h;
    font(c, 10, true);
    centrato(c, W, y, testa.ragion2);
    y += h + h / 2;
    font(c, 10, false);
    centrato(c, W, y, QStringLiteral("VENDITE per CATEGORIA"));
    y += h;
    centrato(c, W, y, testa.periodo);
    y += 2 * h;
    auto colonne = [&] {
        font(c, 7, false);
        const int h7 = c.textHeight(QStringLiteral("X"));
        const std::pair<int, int> col[] = {
            {x0, 9 * u}, {x0 + 9 * u, 2 * u}, {x0 + 11 * u, 2 * u}, {x0 + 13 * u, 2 * u}};
        const QString titoli[] = {QStringLiteral("CATEGORIA"), QStringLiteral("IMPONIBILE"),
                                  QStringLiteral("IMPOSTA"), QStringLiteral("TOTALE")};
        for (int i = 0; i < 4; ++i)
            c.textOut(col[i].first + (col[i].second - c.textWidth(titoli[i])) / 2, y, titoli[i]);
        y += h7 + 5;
        for (int k = 0; k < 5; ++k)
            c.line(x0, y + k, x0 + 15 * u, y + k);
        y = y + 4 + 10;
        font(c, 9, false);
        centrato(c, W, B + h7, QStringLiteral("- %1 -").arg(pagina++));
    };
    colonne();
    for (const RigaCategoria &r : righe) {
        font(c, 9, false);
        c.textOut(x0 + 10, y, r.nome);
        const std::pair<double, int> valori[] = {{r.imponibile, 11}, {r.imposta, 13}, {r.totale, 15}};
        for (const auto &[v, destra] : valori)
            if (v != 0)
                rightText(c, x0 + destra * u, y, FormatImporto(false, v));
        h = c.textHeight(QStringLiteral("X"));
        y += h;
        c.line(x0, y, x0 + 15 * u, y);
        y += 7;
        if (y + h >= B) {
            c.newPage();
            y = 50;
            colonne();
        }
    }
}
