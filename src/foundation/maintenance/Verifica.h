#pragma once

// The verification of the archive ("Verifica"): every table in use packed and reindexed, rows
// without a key and lines without their document removed, and the counters brought up to the
// highest key in use. Each failure is collected and the work goes on with the next step.

#include <QStringList>

#include <functional>

namespace db {
class Database;
}

// Closes every cursor of `database`, reconnects and runs the steps. `progress` is told each step
// done (1, 2, ...) and 100 at the end. Returns the failures, one Italian line each; empty when
// everything went through. The first step mends the memos of every table that has them: a row
// pointing past the end of its memo file, or every row of a table whose memo file is missing or
// without its header, keeps its row with the memo blank; `mended` gets one line per row mended.
QStringList VerificaArchivi(db::Database &database, const std::function<void(int)> &progress = {},
                            QStringList *mended = nullptr);
