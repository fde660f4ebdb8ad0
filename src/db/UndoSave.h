#pragma once

// Taking back a committed save, byte for byte: a save committed through commitUndoable() keeps
// what its journal held, and undoSave() puts every table it wrote back as it was before it, as one
// recoverable step, while nothing else has written those tables since.

#include "Table.h"

#include <memory>

namespace db {

struct CommittedSave; // opaque

// Commits the transaction open on `db` (as Database::commit) and keeps what it takes to undo that
// save; null when it wrote nothing. On failure the transaction stays open, as after commit().
std::shared_ptr<const CommittedSave> commitUndoable(Database &db);

// Puts every table the save wrote back byte for byte as before it; a failure or a killed process
// leaves the save in place or undone, never half. False, with nothing done, when that cannot be
// exact: a table or a whole file it wrote has been written since (by this program or another), the tables
// were closed since, or a transaction is open. DbError when the files cannot be written: the save then stays
// in place (or its journal puts it back at the next opening).
bool undoSave(Database &db, const CommittedSave &save);

} // namespace db
