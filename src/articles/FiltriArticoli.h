#pragma once

// What the article archive, the inventory and the under-stock list share in their filter bars:
// the name combos of suppliers and categories and the filter built from the typed prefixes.

#include "db/Filter.h"

#include <QString>

namespace db {
class Database;
}
class QComboBox;

// Fills the combo with the NOME of each row of the table in name order, the key column as the
// item's data; the choice made before stays chosen when it is still there, otherwise none.
void CaricaComboNomi(db::Database &db, QComboBox *combo, const QString &tabella, const QString &chiave);

// The key of the combo's choice; -1 when none is chosen.
int SceltaCombo(const QComboBox *combo);

// The prefix searches on BARCODE, CODEDUE and DESCRIZION (each only when typed), NUMFOR and
// NUMCAT (each only when >= 0), all of them together.
db::Filter FiltroArticoli(const QString &barcode, const QString &codice, const QString &descrizione,
                          int fornitore, int categoria);

