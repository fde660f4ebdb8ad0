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

// One value of a stored document: in `tabella`, the `riga`-th row (from 1, in stored order) of those
// with that NUMREG; its header is its only row there.
inline void poniValore(db::Database &db, const char *tabella, int numReg, int riga, const char *colonna,
                       const QVariant &valore)
{
    db::Table t(&db, QLatin1String(tabella), QStringLiteral("NUMREG"));
    t.open();
    t.setRange(numReg, numReg);
    for (int i = 1; i < riga; ++i)
        t.next();
    t.edit();
    t[QLatin1String(colonna)].setValue(valore);
    t.post();
}
