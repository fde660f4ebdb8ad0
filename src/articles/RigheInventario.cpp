/*
 * Works out the stock figures of each article and feeds them to a screen total, a tab-separated
 * export and a printed list. A single private routine turns a row into figures, so all three
 * outputs agree on the arithmetic. Each walk opens its own read-only cursor and leaves the
 * caller's table on its row. The movement counts come from shared arrays that must be ready
 * beforehand, otherwise the figures of a numbered article stay blank.
 */
#include "RigheInventario.h"

#include "ArchivioArticoli.h"
#include "Campo.h"
#include "ElencoColonne.h"
#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/NumeroArticolo.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/FittedColumn.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

// Takes the index and the filter of the caller's table, so a walk meets the same rows in the same
// order as the list on screen.
std::unique_ptr<db::Table> cursoreArticoli(db::Table &articoli)
{
    auto t =
        std::make_unique<db::Table>(articoli.database(), QStringLiteral("ARTICOLI"), articoli.indexName());
    t->setReadOnly(true);
    t->open();
    if (!articoli.filter().isEmpty())
        t->setFilter(articoli.filter());
    return t;
}

} // namespace

namespace {

// The columns the figures are read from, looked up once for a walk over every row.
struct CampiInventario {
    explicit CampiInventario(db::Table &t)
        : carico(t.fieldByName(campo("CARICO"))), codice(t.fieldByName(campo("CODICE"))),
          prezzo(t.fieldByName(campo("PREZZOACQ"))), sconto(t.fieldByName(campo("SCOACQ")))
    {
    }
    db::Field carico, codice, prezzo, sconto;
};

// The con... flags tell a figure that is known from one that is missing, which a plain 0 could not
// do. A row whose CODICE yields no number has no counts: its load stands as both previous and
// present stock, and conCarico stays false.
RigaInventario rigaInventario(const db::CurrentRow &riga, const CampiInventario &c)
{
    RigaInventario r;
    const double carico = riga.number(c.carico);
    qint64 n = 0;
    if (!NumeroArticolo(riga, c.codice, n)) {
        r.conPrecedente = r.conGiacenza = r.conScarico = true;
        r.precedente = r.giacenza = carico;
        return r;
    }
    // n indexes the three Accum arrays below, so its range is tested before they are read: 29999
    // is the last number accepted, 30000 gives a row with no figures.
    if (n < 0 || n >= 30000 || !GiacenzePronte()) // no count: no figure, never the load alone
        return r;
    r.conPrecedente = r.conCarico = r.conScarico = r.conGiacenza = true;
    // With CARICO 10, Accum3 5, Accum1 20 and Accum2 8, the previous stock is 15 and the present
    // one 15 + 20 - 8 = 27.
    r.precedente = carico + Accum3[n];
    r.carico = Accum1[n];
    r.scarico = Accum2[n];
    r.giacenza = r.precedente + r.carico - r.scarico;
    if (r.giacenza > 0) {
        r.conPrezzo = true;
        // SCOACQ is a percentage: a price of 10 with 20 gives 8, and a stock of 27 is then worth
        // 216. At a stock of 0 or below, price and value stay 0 with conPrezzo false.
        r.prezzo = riga.number(c.prezzo) * (1 - riga.number(c.sconto) * 0.01);
        r.valore = r.giacenza * r.prezzo;
    }
    return r;
}

} // namespace

// Looks the fields up again at each call, which suits a single row; SommaInventario looks them up
// once for its whole walk.
RigaInventario LeggiRigaInventario(db::Table &t)
{
    return rigaInventario(t.row(), CampiInventario(t));
}

// A negative stock lowers the total quantity but not the value: 5 pieces at 2 and a row of -3 give
// a stock of 2 and a value of 10. Rows without figures add 0.
void TotaliInventario::aggiungi(const RigaInventario &r)
{
    carico += r.carico;
    scarico += r.scarico;
    giacenza += r.giacenza;
    if (r.conPrezzo && r.valore > 0)
        valore += r.valore;
}

TotaliInventario SommaInventario(db::Table &articoli)
{
    TotaliInventario s;
    auto t = cursoreArticoli(articoli);
    const CampiInventario campi(*t);
    for (t->first(); !t->eof(); t->next())
        s.aggiungi(rigaInventario(t->row(), campi));
    return s;
}

QStringList RigheExportInventario(db::Table &articoli)
{
    QStringList righe;
    righe << QStringLiteral("INVENTARIO MAGAZZINO - ") + TestoData(plat::Clock::today());
    righe << QStringLiteral(" ");
    // The captions follow the order of the cells built below; a column added or moved here must
    // change there too.
    righe << QStringLiteral(
        "CODICE\tARTICOLO\tU.M.\tGIAC.PREC.\tCARICO\tSCARICO\tDEPOSITO\tPREZZO A.\tVALORE");
    auto t = cursoreArticoli(articoli);
    // A missing figure leaves an empty cell, while a known 0 still goes through NumeroGenerale;
    // the print differs, as it blanks zeros.
    const auto numero = [](bool c, double v) { return c ? NumeroGenerale(v) : QString(); };
    for (t->first(); !t->eof(); t->next()) {
        const RigaInventario r = LeggiRigaInventario(*t);
        righe << RigaExport({QLatin1Char('\'') + t->fieldByName(campo("CODEDUE")).asString(),
                             t->fieldByName(campo("DESCRIZION")).asString(),
                             t->fieldByName(campo("MISURA")).asString(),
                             numero(r.conPrecedente, r.precedente), numero(r.conCarico, r.carico),
                             numero(r.conScarico, r.scarico), numero(r.conGiacenza, r.giacenza),
                             r.conPrezzo ? FormatImporto(true, r.prezzo) : QString(),
                             r.conPrezzo ? FormatImporto(true, r.valore) : QString()},
                            {3, 4, 5, 6, 7, 8});
    }
    return righe;
}

// Walks the rows twice: first to fit each column's type to its widest text, then to draw, so that
// a column has one size on all pages.
void DisegnaInventario(plat::Canvas &canvas, db::Table &articoli, const StampaInventario &opzioni)
{
    // Nine columns need ten edges: column c runs from edge c to edge c + 1, so ARTICOLO, from 3 to
    // 11, takes 8 of the 24 units.
    ElencoColonne elenco(canvas, {0, 3, 11, 12, 14, 16, 18, 20, 22, 24}, 24,
                         {QStringLiteral("CODICE"), QStringLiteral("ARTICOLO"), QStringLiteral("U.M."),
                          QStringLiteral("GIAC.PREC."), QStringLiteral("CARICO"), QStringLiteral("SCARICO"),
                          QStringLiteral("GIACENZA"), QStringLiteral("PREZZO A."), QStringLiteral("VALORE")},
                         50, 5, 14);
    const int W = elenco.W();
    const int L = elenco.L();
    const auto x = [&](int colonna) { return elenco.x(colonna); };
    const int h12 = textHeightAt(canvas, 12);

    int y = 50;
    setPrintFont(canvas, 12, true);
    centredText(canvas, W / 2, y, opzioni.ragione);
    y += h12;
    setPrintFont(canvas, 10, true);
    centredText(canvas, W / 2, y, opzioni.ragion2);
    y += h12;
    centredText(canvas, W / 2, y, QStringLiteral("INVENTARIO"));
    y += h12;
    y += h12;
    setPrintFont(canvas, 10, false);
    centredText(canvas, W / 2, y, TestoData(plat::Clock::today()));
    y += 2 * h12;
    elenco.intestazione(y);

    setPrintFont(canvas, 9, false);
    const int hRiga = textHeightAt(canvas, 9);
    auto t = cursoreArticoli(articoli);
    // Every text whole: a column too narrow for its texts takes a smaller type for all of its
    // rows (measured on a first walk), a description still too wide a second line.
    std::vector<plat::FittedColumn> colonne;
    for (int c = 0; c < 9; ++c)
        colonne.emplace_back(x(c), x(c + 1), 10,
                             c == 1 || c == 2 ? plat::FittedColumn::Kind::Text
                                              : plat::FittedColumn::Kind::Figure);
    // Both walks take their texts from here, so what is measured is what gets drawn. It reads the
    // codes from t, which must still be on the row r was computed from. A negative stock prints
    // blank.
    const auto testi = [&](const RigaInventario &r) {
        const auto cifra = [](bool c, double v) { return c && v != 0 ? FormatNumero(v, 2) : QString(); };
        return std::array<QString, 9>{
            t->fieldByName(opzioni.stampaBarcode ? campo("BARCODE") : campo("CODEDUE")).asString(),
            t->fieldByName(campo("DESCRIZION")).asString(),
            t->fieldByName(campo("MISURA")).asString(),
            cifra(r.conPrecedente, r.precedente),
            cifra(r.conCarico, r.carico),
            cifra(r.conScarico, r.scarico),
            r.conGiacenza && r.giacenza > 0 ? FormatImporto(true, r.giacenza) : QString(),
            r.conPrezzo && r.prezzo != 0 ? FormatImporto(true, r.prezzo) : QString(),
            r.conPrezzo && r.valore != 0 ? FormatImporto(true, r.valore) : QString()};
    };
    for (t->first(); !t->eof(); t->next()) {
        const RigaInventario r = LeggiRigaInventario(*t);
        // The same test as in the drawing walk, so a row left out of the print cannot shrink a
        // column's type.
        if (opzioni.soloConDeposito && r.giacenza == 0)
            continue;
        const std::array<QString, 9> v = testi(r);
        for (size_t c = 0; c < v.size(); ++c)
            colonne[c].fit(canvas, v[c]);
    }
    TotaliInventario totali;
    for (t->first(); !t->eof(); t->next()) {
        const RigaInventario r = LeggiRigaInventario(*t);
        // Added before the skip, so the totals also cover rows that are not printed: an article
        // with 20 in and 20 out has no line but counts in both sums.
        totali.aggiungi(r);
        if (opzioni.soloConDeposito && r.giacenza == 0)
            continue;
        setPrintFont(canvas, 9, false);
        const std::array<QString, 9> v = testi(r);
        int oltre = 0; // a figure too wide even at 6 points takes lines too
        // The tallest cell sets the extra height of the whole row, and it is needed before
        // primaDellaRiga is asked about the row.
        for (size_t c = 0; c < v.size(); ++c)
            oltre = std::max(oltre, colonne[c].extraHeight(canvas, v[c]));
        if (elenco.primaDellaRiga(y, hRiga, oltre))
            setPrintFont(canvas, 9, false);
        colonne[0].left(canvas, y, v[0]);
        colonne[1].left(canvas, y, v[1]);
        colonne[2].centred(canvas, y, v[2]);
        for (size_t c = 3; c < v.size(); ++c)
            colonne[c].right(canvas, y, v[c]);
        elenco.dopoLaRiga(y, hRiga, oltre);
    }
    y += hRiga * 3 / 2;
    canvas.line(L, y, x(9), y);
    y += hRiga / 2;
    // A total too wide for its two units goes smaller, so it never runs into its neighbour.
    const auto scriviTotale = [&](int colonna, double valore) {
        const QString testo = FormatImporto(false, valore);
        setPrintFont(canvas, 10, true);
        plat::FittedColumn totale(x(colonna - 1), x(colonna));
        totale.fit(canvas, testo);
        totale.right(canvas, y, testo);
    };
    // The number is the column's right edge: 5 fills the space between edges 4 and 5, under
    // CARICO. Edge 8, the unit price, gets no total, as a sum of prices means nothing.
    scriviTotale(5, totali.carico);
    scriviTotale(6, totali.scarico);
    scriviTotale(7, totali.giacenza);
    scriviTotale(9, totali.valore);
}
