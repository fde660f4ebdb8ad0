#pragma once

// The archive's backup: every data file of DATI and the settings file in one ZIP archive.

#include <QString>

// Writes the backup archive `archivePath` (its folder is made when missing). The database is
// closed for the copy and reopened with the lookup tables afterwards. With `report` the number
// of files archived is shown. A failure throws std::runtime_error with an Italian text.
int BackupArchivi(const QString &archivePath, bool report);
