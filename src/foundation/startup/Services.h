#pragma once

// Entry points that the main window and the shared routines call on forms of other units. Each
// unit sets its own when it is built; an unset one means that part of the program is absent.

#include <QString>
#include <functional>

namespace Services {

// The archive's backup into the given archive file, without dialogs or report.
extern std::function<void(const QString &archivePath)> BackupArchivi;
// The handheld imports: true when the file was opened and read (the caller then deletes it).
extern std::function<bool(const QString &fileName)> ImportOrdini;
extern std::function<bool(const QString &fileName)> ImportCarichi;

} // namespace Services

// Documents completed and articles created by the handheld imports of one poll pass.
extern int NumArrivati;
extern int NumAggiunti;
