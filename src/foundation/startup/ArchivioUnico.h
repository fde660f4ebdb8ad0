#pragma once

// One program per archive: the copy that starts first holds its DATI folder until it ends, so a
// second window opened on the same folder by mistake cannot write over its documents.

#include <QString>

// Takes the hold on `PathProgramma` + "DATI" for the rest of the run. When another copy of the
// program holds it, tells the user that the archive is already open and returns false: the
// caller ends without opening a table. A folder that cannot be opened is left to the database
// module to report (true).
bool PrendiArchivio();

// Lets the folder go (the end of the run does it by itself).
void RilasciaArchivio();
