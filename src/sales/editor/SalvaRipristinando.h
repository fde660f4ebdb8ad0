#pragma once

// A document save that, when it fails, puts the editor's header back as the user typed it.

#include <functional>

namespace db {
class Table;
}

// Runs `salva` (which owns its transaction) and returns its result. On a failure the header of
// `testata` is put back in edit or insert and the error goes on; when the header cannot be put
// back, a database error says so after the original message.
int SalvaRipristinando(db::Table &testata, const std::function<int()> &salva);
