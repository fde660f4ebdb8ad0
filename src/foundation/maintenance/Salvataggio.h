#pragma once

// The archive's backup, its restore and the yearly restart of the numbers kept in the settings.
// The backup is one ZIP archive of every data file of DATI and the settings file, stored under
// bare upper-case names ("ACCONTI.DBF", ..., "DATI.INI").

#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Database;
}

// The names a backup holds, in archive order (the table files, then "DATI.INI").
QStringList BackupFileNames();

// Writes the backup archive `archivePath` (its folder is made when missing). The database is
// closed for the copy and reopened with the lookup tables afterwards, also when the copy fails.
// With `report` the number of files archived is shown. A failure throws std::runtime_error
// with an Italian text; an archive of that name written before stays as it was. `progress`,
// when given, is told the percentage written (0 to 100) while the archive is compressed.
int BackupArchivi(const QString &archivePath, bool report, const std::function<void(int percent)> &progress = {});

// The archive name from the one chosen in the save dialog: the file name (never its folder)
// upper-cased, ".QVK" appended unless the name holds it already.
QString NomeArchivioBackup(const QString &chosen);

struct RestoreResult {
    enum Status { Restored, Empty, Refused, Incomplete };
    Status status = Refused;
    int files = 0;
    QString error; // Italian, when Refused or Incomplete
};

// Puts the files of a backup archive in place: table files into DATI (replacing a file of the
// same name in any case), "DATI.INI" as "Dati.ini" beside it. The archive is refused when an
// entry is not one of BackupFileNames() (compared without regard to case), appears twice, is
// not a plain file, or is a table file that is not a readable table of its name (with its memo
// file), or when a file in DATI cannot be replaced; a refusal leaves DATI and the settings as they
// were. The restore is one recoverable step (see Ripristino.h): Incomplete only when the old
// files could not even be put back, and the next start does it. The database is closed first;
// unless the restore went through (or is to be finished at the next start) it is opened again
// with the lookup tables. An entry holding more than its own header says refuses the archive as
// soon as it is read that far. `progress`, when given, is told the percentage of the archive read.
RestoreResult RipristinaArchivio(const QString &archivePath, const std::function<void(int percent)> &progress = {});

// The numbers that restart with the year: "0" into their keys of "Dati.ini", all in one save.
// db::DbError when the file could not be written: then every key is as it was.
void InizioAnno(db::Database &db);
