#pragma once

// The pick lists the sales editors fill from the archive: articles by one column, categories,
// document suffixes.

#include <QStringList>

#include <vector>

class QComboBox;

namespace db {
class Database;
class Table;
} // namespace db

// Fills `c` with `colonna` of every row of `t` (in its index order) and `codici` with the article
// code of each entry, nothing chosen.
void RiempiElencoArticoli(QComboBox *c, db::Table &t, const char *colonna, std::vector<int> &codici);

// Fills `c` with an empty entry (data -1) and every category (data its NUMREG), keeping the
// category chosen before when it is still there.
void RiempiElencoCategorie(QComboBox *c, db::Table &categorie);

// The document suffixes for a suffix box: an empty one first, then those of SUFFISSI in order.
QStringList ElencoSuffissi(db::Database &db);
