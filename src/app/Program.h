#pragma once

// The program entry: application title, start-up forms in order, message loop.

#include <QStringList>

namespace db {
class Database;
}

int runProgram(int argc, char **argv);

// What a process ended in the middle left waiting, settled once the tables are open and before any
// screen can use them: a handheld import, conversions whose editor never saved. Returns what to
// tell the user, one message each; std::exception when something cannot be put right.
QStringList SistemaAllAvvio(db::Database &db);
