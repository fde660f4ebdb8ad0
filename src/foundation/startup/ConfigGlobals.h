#pragma once

// Process-wide settings of the unit Config. Read from "Dati.ini" at start, rewritten when the
// configuration is saved; every screen and print reads them from here.

#include <QString>

extern QString PathProgramma; // program folder with a trailing separator
extern int DecDet;            // decimals of line prices and line amounts
extern int DecTot;            // decimals of totals
extern int DecQta;            // decimals of quantities
extern int MargSup;           // top margin of printed documents, percent of the page height
extern QString Carattere;     // print font
