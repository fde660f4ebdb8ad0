#pragma once

// Entry points that the main window and the shared routines call on forms of other units. Each
// unit sets its own when it is built; an unset one means that part of the program is absent.

#include <QString>
#include <functional>
#include <stdexcept>

namespace Services {

// The archive's backup into the given archive file, without dialogs or report.
extern std::function<void(const QString &archivePath)> BackupArchivi;
// The handheld imports: true when the file was opened and read (the caller then deletes it).
// FileRifiutato for a file refused whole, nothing written.
extern std::function<bool(const QString &fileName)> ImportOrdini;
extern std::function<bool(const QString &fileName)> ImportCarichi;

// A handheld file whose documents their editors would not store. The caller tells the owner
// `Messaggio` (it names the file), leaves the file where it is and does not take it again until it
// changes.
class FileRifiutato : public std::runtime_error {
  public:
    explicit FileRifiutato(const QString &messaggio)
        : std::runtime_error(messaggio.toStdString()), Messaggio(messaggio)
    {
    }
    QString Messaggio;
};

} // namespace Services

// Documents completed and articles created by the handheld imports of one poll pass.
extern int NumArrivati;
extern int NumAggiunti;
