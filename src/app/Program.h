#pragma once

// The program entry: application title, start-up forms in order, message loop.

#include <optional>

class QApplication;

// The application's title, locale and Italian Qt texts.
void prepareApplication(QApplication &app);
// Takes the archive in PathProgramma, builds the start-up forms in their fixed order and shows
// the main window; the exit code when the program ends before its message loop.
std::optional<int> startProgram();
int runProgram(int argc, char **argv);
