#pragma once

// What the sales editors read from a document header row for printing.

#include "sales/prints/TestataStampa.h"
#include "sales/editor/Totali.h"

namespace db {
class Table;
}

// A header number that cannot be read counts 0.
double ValoreTestata(db::Table &testata, const char *colonna);

// The head discount and the expenses of the current header row into `s`.
void LeggiSpese(SpeseTestata &s, db::Table &testata);

// The customer's address, tax codes and agent of the current header row.
void LeggiDestinatario(DestinatarioStampa &d, db::Table &testata);
// Those, the VAT exemption, head discount and the totals of the current header row; the editor
// adds what comes from its own fields.
void LeggiTestataStampa(TestataStampa &t, db::Table &testata);
