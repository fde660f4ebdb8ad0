#pragma once

// "Ri. Ba." of the invoice archive: asks where the bank's file goes, the printer, the first
// invoice date and whether credit notes are netted; then, in one save, puts the file in place
// whole and stores the last receipt number in "Dati.ini" (both or neither), and prints the list
// of the receipts.

#include <QString>

class TFArchivioBrowser;

// The run with the archive's current year and month ("2026", "03") as the proposed start.
// False when abandoned or refused.
bool EseguiRiba(const QString &anno, const QString &mese);

void bribaClick(TFArchivioBrowser &archivio);
