#pragma once

// The shipped layout: every table the program knows, its columns in order and its index tags.
// Tags are built in memory from here when a table is first opened (.MDX files are not used).

#include "Dbf.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

struct TagDef {
    QString name;   // as the forms name it ("NUMANNO")
    QString column; // the one column it orders by
    bool descending = false;
};

struct TableDef {
    QString name;                 // upper case, no extension ("VENDITE")
    std::vector<FieldDef> fields; // in file order
    std::vector<TagDef> tags;
    bool hasMemo() const;                            // an M or B column: the table has a .DBT
    int fieldIndex(const QString &column) const;     // case-insensitive; -1 when absent
    const TagDef *findTag(const QString &tag) const; // case-insensitive; nullptr when absent
};

// All 53 tables.
const std::vector<TableDef> &catalogue();
// Case-insensitive, with or without ".DBF"; nullptr when unknown.
const TableDef *findTableDef(const QString &name);
// The eleven line tables, in the order of the catalogue.
QStringList lineTables();
bool isLineTable(const QString &name); // as findTableDef matches names

} // namespace db
