#pragma once

// The instalments of the sales invoices (customers) or of the purchase invoices (suppliers), one
// row each in the scratch table TABLE3, rebuilt from the headers whenever the list shows; the
// filter of the list, the instalment plan of one document as the dialog edits it, and the
// printed list. No widget here.

#include "db/Filter.h"
#include "salesarchives/browser/Filtro.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace db {
class Database;
class Table;
} // namespace db
namespace plat {
class Canvas;
}

// Rebuilds TABLE3 from VENDITE (IsCliente) or ACQUISTI in one save. Documents settled against a
// down payment are left out; every instalment whose LRATAk is set gets a row ("k/n", n = 1 + the
// LRATA2..4 set), also when an earlier one is not set. Credit notes and returns count negative.
// Returns the message of each instalment left out for want of a valid due date.
QStringList BuildRate(db::Database &db, bool IsCliente);

struct SelezioneRate {
    Periodo periodo = Periodo::AnnoCorrente;
    QString anno, mese;               // "yyyy", "mm" of the clock
    QString dal, al;                  // "yyyymmdd" keys of "Dal... Al..."
    qint64 codice = 0;                // the counterpart the list was opened for; 0 = all
    qint64 cliente = -1, agente = -1; // the combos (only when codice is 0)
    QString numero;                   // the typed document number
    bool soloNonPagate = false;
};
db::Filter FiltroRate(const SelezioneRate &s);

// The instalments of one document as the dialog shows and stores them.
struct PianoRate {
    bool trovato = false;
    QString nome, data, numero, pagamento;
    double totale = 0;
    bool automatico = false;
    std::array<bool, 4> attiva{}, saldata{};
    std::array<double, 4> importo{};
    std::array<QDate, 4> scadenza;
    std::array<QString, 4> nota;
};
PianoRate LeggiPianoRate(db::Database &db, bool IsCliente, int NumReg);
// Stores dates, amounts, notes and paid flags of the document in one save; the first amount is
// what the others leave of the total. A plan made from the payment term keeps its dates and
// amounts: only paid flags and notes change.
void SalvaPianoRate(db::Database &db, bool IsCliente, int NumReg, const PianoRate &piano);
// The first instalment: the total less the other three.
double PrimaRata(const PianoRate &piano);

// The printed list of the rows in view of `rate` (TABLE3 with its filter and order).
struct IntestazioneRate {
    QString ragione, ragion2;
    QString titolo; // "RATE PAGAMENTI CLIENTI - SCADENZA 2026"
    QString agente; // empty: no agent line
};
void DisegnaRate(plat::Canvas &c, db::Table &rate, const IntestazioneRate &intestazione);
