#include "foundation/startup/ConfigGlobals.h"

// The defaults of "Dati.ini", so that routines called before the settings are read behave.
QString PathProgramma;
int DecDet = 2;
int DecTot = 2;
int DecQta = 2;
int MargSup = 5;
QString Carattere = QStringLiteral("Arial");
