#pragma once

// What the archives' "Esporta" buttons share: the save dialog, the cells of the tab-separated
// sheet and the writing of the file with its messages.

#include <QString>
#include <QStringList>

// A value as one cell: a tab, CR or LF inside it becomes a blank, so no value can shift the
// sheet's columns or rows.
QString CellaExport(const QString &value);

// The cells of one line joined by tabs, each cleaned as above.
QString RigaExport(const QStringList &cells);

// The save dialog ("XLS Formato EXCEL|*.XLS") proposing prefix + today "ddmmyy" + ".XLS" in the
// folder "archivio" of the program folder (made when missing). Empty when cancelled.
QString ScegliFileExport(const QString &prefix);

// Writes the lines, each ending with CR LF, in the tables' code page, under the hourglass.
// A file that cannot be written gives the plain message "ERRORE creazione file\r" + its name
// and false; success shows "Esportazione dati eseguita con successo.".
bool ScriviExport(const QString &fileName, const QStringList &lines);
