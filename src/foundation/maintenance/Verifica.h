#pragma once

// The verification of the archive ("Verifica"): every table in use packed and reindexed, rows
// without a key and lines without their document removed, and the counters brought up to the
// highest key in use. Each failure is collected and the work goes on with the next step.

#include <QString>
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
// Every table of the catalogue is looked at last, and its failure is one of those returned.
QStringList VerificaArchivi(db::Database &database, const std::function<void(int)> &progress = {},
                            QStringList *mended = nullptr);

// Why `table` cannot be read whole as its file is now (missing, its header damaged, shorter than
// its header says, its memo file unusable), naming the file; empty when it can.
QString TabellaIntegra(db::Database &database, const QString &table);
