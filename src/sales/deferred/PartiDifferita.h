#pragma once

// The parts of the deferred invoice's editor that the credit note's editor is built from as
// well: a grid column, the columns of the invoice's grids, the work lines read as the screen
// holds them, the totals written into the header, and the head and lines of the printed page.

#include "platform/ColonnaGriglia.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace db {
class Database;
class Table;
} // namespace db
class TotaliTestata;
struct RigaStampata;
struct TestataStampa;

using plat::ColonnaGriglia;

// The deferred invoice's grids: the customer's notes still to bill, the lines of the note under
// the cursor, the notes gathered into the invoice, and the extra lines with their amount.
std::vector<plat::GridColumn> ColonneBolleDaFatturare();
std::vector<plat::GridColumn> ColonneDettaglioBolla();
std::vector<plat::GridColumn> ColonneBolleInFattura();
std::vector<plat::GridColumn> ColonneVociDifferita();

// Each row of the work table `elementi` in stored order, read by a cursor of its own; the row
// being edited is read from its edit buffer, so the totals follow what is typed.
void PerOgniRigaInCorso(db::Database &db, db::Table &elementi,
                        const std::function<void(db::Table &)> &visita);

// A line of the page from a line row: code (from `colonnaCodice`, none when null), description,
// unit, quantity, price, discount and rate; the amount is the caller's.
RigaStampata RigaStampataDaRiga(db::Table &riga, const char *colonnaCodice);

// The head of the page from the header row and what the editor shows: the customer's text, the
// number, suffix and date as typed, the goods net text and the VAT summary slots as the last
// VAT recomputation left them.
void TestataStampaEditor(TestataStampa &t, db::Table &testata, const QString &cliente, const QString &numero,
                         const QString &suffisso, const QString &data, const QString &netto);
