#pragma once

// What the customer and supplier archives share: the balances of their last computation, the
// filter of their two search edits, the walk over the rows in view and the list print.
//
// The balance routine fills arrays that the stock and statistics routines refill with meanings
// of their own; an archive keeps a copy of what it computed, so its columns stay right while
// another screen runs such a routine.

#include "db/Table.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace plat {
class Canvas;
}

class SaldiConti {
  public:
    // Runs the balance routine for customers or suppliers and keeps its result. False (after the
    // standard error box) when a table cannot be read; the balances are then all 0.
    bool calcola(db::Database &db, bool IsCliente);

    // The balances of a row with columns CODICE and `apertura` (DARE or AVERE, the opening
    // balance): billed = the opening balance + what was billed, paid = what was collected or
    // paid. False for a code of 30000 or more (no values); a code that is not a whole number
    // gives 0 and 0.
    bool saldo(db::Table &riga, const QString &apertura, double &fatturato, double &pagato) const;

  private:
    std::vector<double> m_fatturato; // Accum2
    std::vector<double> m_pagato;    // Accum1
};

// The filter of the name and code search edits: names from the typed text on (prefix), and the
// code equal to the typed text read as a whole number (a text that is no number selects
// nothing). An empty filter when both are empty.
db::Filter FiltroConti(const QString &nome, const QString &codice);

// Calls `fai` on every row in view, in view order, behind the back of the bound controls; the
// cursor is back on its row afterwards.
void PerOgniRigaInVista(db::Table &tabella, const std::function<void(db::Table &)> &fai);

// The sums of `saldi.saldo` over the rows in view (rows without values left out).
void TotaliInVista(db::Table &tabella, const SaldiConti &saldi, const QString &apertura, double &fatturato,
                   double &pagato);

// One row of the list print.
struct RigaElenco {
    QString nome;
    QString colonna; // zone or town
    double dare = 0;
    double avere = 0;
};

// The list print of an archive, drawn on the printer canvas in the print font.
struct ElencoConti {
    QString titolo;             // "- ARCHIVIO CLIENTI -"
    int unita = 19;             // the usable width is cut in this many units
    int larghezza = 1;          // units of the second column
    QString colonna;            // its heading: "Zona" or "Città"
    QString differenza;         // heading of the third amount: "Credito" or "Debito"
    bool avereMenoDare = false; // the third amount is Avere - Dare (suppliers), else Dare - Avere
    QString ragione, ragion2;
    std::vector<RigaElenco> righe;
};
void DisegnaElencoConti(plat::Canvas &canvas, const ElencoConti &elenco);
