#pragma once

// Every write of the program goes through a save: the program's connection refuses a row written
// outside one. The tests lay their rows out straight into the tables, outside any save; those
// writes are let through, and only those: a write outside a save is looked up in the call stack,
// and the first frame that is not the engine's decides. A frame of the tests' own sources lets it
// through; a frame of the program's sources refuses it, as the program would, and prints where it
// came from.
//
// With ZEST_SAVES_AUDIT set to a file name, the program's writes outside a save are written there
// with their stacks and let through, to find them all in one run of the suite.

#include <QString>

// The check installed for the whole test program (see db::Database::setOutsideSaveCheck).
bool ScritturaDiProva(const QString &tabella);
