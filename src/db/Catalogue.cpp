// TEMPORARY stand-in until the catalogue lands: an empty catalogue.
#include "Catalogue.h"

namespace db {
bool TableDef::hasMemo() const
{
    for (const FieldDef &f : fields)
        if (f.isBlob())
            return true;
    return false;
}
const std::vector<TableDef> &catalogue()
{
    static const std::vector<TableDef> none;
    return none;
}
const TableDef *findTableDef(const QString &) { return nullptr; }
QStringList lineTables() { return {}; }
} // namespace db
