#pragma once

// What the archives' "Esporta" buttons share: the save dialog, the cells of the tab-separated
// sheet and the writing of the file with its messages.

#include <QString>
#include <QStringList>

#include <initializer_list>

// A text as one cell: a tab, CR or LF inside it becomes a blank, so no value can shift the
// sheet's columns or rows, and a text beginning with "=", "+", "-" or "@" gets a leading
// apostrophe, so a spreadsheet never takes a name or a payment term for a formula.
QString CellaExport(const QString &value);
// A number's text as one cell: only the blanks above; a minus sign stays a minus sign.
QString CellaNumeroExport(const QString &value);

// The cells of one line joined by tabs, each cleaned as above; the cells at the positions in
// `numeri` are numbers, the others texts.
QString RigaExport(const QStringList &cells, std::initializer_list<int> numeri = {});
QString RigaExport(const QStringList &cells, const QList<int> &numeri);

// The save dialog ("XLS Formato EXCEL|*.XLS") proposing prefix + today "ddmmyy" + ".XLS" in the
// folder "archivio" of the program folder (made when missing). Empty when cancelled.
QString ScegliFileExport(const QString &prefix);

// Writes the lines, each ending with CR LF, in the tables' code page, under the hourglass.
// A file that cannot be written gives the plain message "ERRORE creazione file\r" + its name
// and false; success shows "Esportazione dati eseguita con successo.".
bool ScriviExport(const QString &fileName, const QStringList &lines);
