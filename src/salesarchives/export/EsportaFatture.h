#pragma once

// The invoice sheet "FT": title, blank line, captions, then one line per invoice in view.

#include <QString>
#include <QStringList>

namespace db {
class Field;
class Table;
} // namespace db

// A number as the field gives it: the shortest decimal form, the locale's decimal separator, no
// thousands separator; empty for a blank cell.
QString CellaNumero(const db::Field &field);

QStringList RigheExportFatture(db::Table &fatture);
