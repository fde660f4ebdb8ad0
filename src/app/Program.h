#pragma once

#include <QLocale>

// The program entry: application title, start-up forms in order, message loop.
int runProgram(int argc, char **argv);

// The formats of numbers, amounts and dates: the machine's regional settings, and the Italian
// ones where none are set (the C or POSIX locale).
void ImpostaLocale(const QLocale &sistema = QLocale::system());

// The start-up forms that follow the main window, the database module and the configuration, in
// their order, with the services they lend each other.
void CreaForm();
