#pragma once

// Brings any older set of tables in DATI to the current layout, one probe-and-upgrade step at a
// time. A step whose probe column exists is skipped, so running it again changes nothing.

#include "db/Table.h"

#include <QStringList>

namespace SchemaUpgrade {

// Runs every step that is needed; returns the statements executed, in order (empty when the
// layout is current). A missing table file throws db::DbError naming it; the later steps do not run.
QStringList run(db::Database &database);

// The columns the steps add to `table` (upper case, without ".DBF"): an older set of tables may
// lack them. Upper-case column names.
QStringList addedColumns(const QString &table);

// Width of the password columns once they hold a one-way protected string.
constexpr int kPasswordWidth = 128;

} // namespace SchemaUpgrade
