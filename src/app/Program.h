#pragma once

// The program entry: application title, start-up forms in order, message loop.

#include <QStringList>

#include <optional>

class QApplication;

namespace db {
class Database;
}

// The application's title, locale and Italian Qt texts.
void prepareApplication(QApplication &app);
// Takes the archive in PathProgramma, builds the start-up forms in their fixed order and shows
// the main window; the exit code when the program ends before its message loop.
std::optional<int> startProgram();
int runProgram(int argc, char **argv);

// What a process ended in the middle left waiting, settled once the tables are open and before any
// screen can use them: a handheld import, conversions whose editor never saved. Returns what to
// tell the user, one message each; std::exception when something cannot be put right.
QStringList SistemaAllAvvio(db::Database &db);

// The formats of numbers, amounts and dates: the Italian ones, whatever the machine's regional
// settings.
void ImpostaLocale();

// The start-up forms that follow the main window, the database module and the configuration, in
// their order, with the services they lend each other.
void CreaForm();
