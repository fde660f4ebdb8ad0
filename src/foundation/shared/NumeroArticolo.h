#pragma once

// The article number a row's code column holds, read the same way wherever a screen or a count
// goes through the articles.

#include <QtGlobal>

namespace db {
class CurrentRow;
class Field;
} // namespace db

// LeggiIntero of the cell's text as the cursor reads it (blanks around, an optional sign, at most
// 18 characters); false for anything else. A text or number cell of blanks, a sign and digits is
// read straight from its bytes.
bool NumeroArticolo(const db::CurrentRow &riga, const db::Field &codice, qint64 &n);
