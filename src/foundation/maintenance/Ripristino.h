#pragma once

// A restore as one recoverable step. The archive is read into a work folder beside DATI
// ("DATI.ripristino"), every file flushed to disk and every table checked; only then a list of
// the files to put in place is written there, and from that moment the restore is decided. Every
// old file is first moved aside into the work folder (which proves it can be replaced), then
// every new file goes into its place, and the old ones are thrown away only after the last. When
// a file cannot be moved, everything goes back: the new files leave, the old ones return, and the
// program starts on the archive it had. A process ended at any point leaves either the work
// folder without its list (nothing in DATI was touched: the next start throws the folder away)
// or the list (the next start finishes the moves, or undoes them when they cannot be finished or
// going back had begun). Either way the next start tells the user which.

#include <QString>
#include <QStringList>

#include <functional>

namespace Ripristino {

// Empty when `dbfPath` is a table that the program can read as the table `name` ("CLIENTI"):
// a dBASE header whose columns are those of that table (an older layout may lack the columns
// the schema upgrade adds), every row the header counts inside the file, and, when the table
// has memo columns, its memo file beside it with every block a row points at inside it.
// Otherwise the reason, in Italian.
QString controllaTabella(const QString &dbfPath, const QString &name);

// Puts the entries `names` of the backup archive `archivePath` in place as one step: table files
// into DATI (over a file of the same name in any case), "DATI.INI" as "Dati.ini" in the program
// folder. `names` are bare backup names, each once. Returns the Italian reason the archive was
// refused or could not be put in place (empty when restored), with DATI and the settings left as
// they were; `files` gets the number of files put in place. std::runtime_error when even going
// back failed: the next start goes on with it (inSospeso() is then true).
// Each entry is read only as far as its own header says it holds (limiteVoce), so a small archive
// cannot fill the disk; `progress`, when given, is told the percentage of the archive read.
QString esegui(const QString &archivePath, const QStringList &names, int &files,
               const std::function<void(int percent)> &progress = {});

// How many bytes the backup entry `name` ("CLIENTI.DBF") may hold, from its first bytes `head`:
// a table its header's rows (and one row more, the one a save was writing), a memo file its
// header's blocks and one more, an index file its header's pages and one more block, the
// settings file 1 MiB. -1 for a name of no such kind.
qint64 limiteVoce(const QString &name, const QByteArray &head);

// True while a decided restore waits to be finished (by recupera()).
bool inSospeso();

enum class Esito { Nessuno, Completato, Annullato };

// Run at start, before the tables are opened: finishes a restore that was decided (or undoes it
// when it cannot be finished) or throws away one that was not. std::runtime_error with an
// Italian text when the folders cannot be put right.
Esito recupera();
// What to tell the user about a recovery (empty for Nessuno).
QString messaggio(Esito esito);

} // namespace Ripristino
