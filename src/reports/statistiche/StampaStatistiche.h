#pragma once

// The printed list of the sales statistics by article and of the sales by category.

#include <QString>

#include <functional>
#include <vector>

namespace db {
class Table;
}
namespace plat {
class Canvas;
}

struct IntestazioneLista {
    QString ragione, ragion2, titolo, periodo;
};

// A list printed as the statistics screens print: the printer chosen, then one copy drawn under the
// company's name and the heading given (`titolo`, `periodo`).
void StampaLista(const QString &lavoro, IntestazioneLista testa,
                 const std::function<void(plat::Canvas &, const IntestazioneLista &)> &disegna);

// Every row of `t5` (TABLE5 as the grid shows it: order and filter) and the totals' texts.
void StampaStatistiche(plat::Canvas &c, db::Table &t5, const IntestazioneLista &testa,
                       const QString &totIncasso, const QString &totUtile, const QString &totQuantita);

struct RigaCategoria {
    QString nome;
    double imponibile = 0, imposta = 0, totale = 0;
};
void StampaCategorie(plat::Canvas &c, const std::vector<RigaCategoria> &righe,
                     const IntestazioneLista &testa);
