#pragma once

// Rows laid out straight into a table by their columns' names and values, each value written as
// its column takes it: text, number, flag or date by the value's own type.

#include "db/Table.h"

#include <QVariant>

#include <utility>
#include <vector>

using CampiProva = std::vector<std::pair<const char *, QVariant>>;

// The columns of the row `t` is on (appended or in edit).
inline void scriviColonne(db::Table &t, const CampiProva &colonne)
{
    for (const auto &[nome, valore] : colonne)
        t[nome].setValue(valore);
}

// A new row of `t` with `colonne`, then `suoi`, posted.
inline void aggiungiRiga(db::Table &t, const CampiProva &colonne, const CampiProva &suoi = {})
{
    t.append();
    scriviColonne(t, colonne);
    scriviColonne(t, suoi);
    t.post();
}
