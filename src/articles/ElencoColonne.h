#pragma once

// An article list printed in columns measured in units of the page width: the column titles at
// the top of each page with the page number at its foot, a rule under each row and a new page
// before a row that would reach the foot.

#include <QString>
#include <QStringList>

#include <vector>

namespace plat {
class Canvas;
}

class ElencoColonne {
  public:
    // `inizio`: where each column starts, in units of the width split in `unita` (one more entry:
    // the right edge); `primaY` the first y of each page; `regole` rules one pixel apart under the
    // titles, then `spazio` to the first row.
    ElencoColonne(plat::Canvas &canvas, std::vector<int> inizio, int unita, QStringList titoli, int primaY,
                  int regole, int spazio);

    int W() const { return m_W; } // the width used: the page less its margins
    int L() const { return m_L; } // the left margin
    int x(int colonna) const { return m_L + m_inizio[size_t(colonna)] * m_u; }

    // The titles from `y` and the page number at the foot; `y` then stands at the first row.
    void intestazione(int &y);
    // Before a row `oltre` higher than one line of `hRiga`: a new page with its titles when the
    // row would reach the foot (only for a row of more than one line). True on a new page.
    bool primaDellaRiga(int &y, int hRiga, int oltre);
    // After the row: its rule, and a new page with its titles when the next line would reach the
    // foot.
    void dopoLaRiga(int &y, int hRiga, int oltre);

  private:
    void nuovaPagina(int &y);

    plat::Canvas &m_canvas;
    std::vector<int> m_inizio;
    QStringList m_titoli;
    int m_W, m_L = 50, m_piede, m_u, m_primaY, m_regole, m_spazio, m_hTitoli;
    int m_pagina = 1;
};
