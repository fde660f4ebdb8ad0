#pragma once

// The program and archive passwords are kept only as Argon2id strings (libsodium); a check
// compares the whole entry in constant time.

#include <QString>

namespace Passwords {

QString protect(const QString &password);        // a new salted Argon2id string
bool isProtected(const QString &stored);          // already such a string
bool matches(const QString &entry, const QString &stored); // false for an empty stored value

// The installation's master and reset passwords: Argon2id strings in "Accesso.ini" beside the
// program (section ACCESSO, keys MASTER and RESET), absent by default. They live outside
// "Dati.ini" and the backup, so restoring an archive cannot plant one.
QString installationFile(const QString &programFolder);
bool matchesMaster(const QString &entry, const QString &programFolder);
bool matchesReset(const QString &entry, const QString &programFolder);

// The access check ("Controllo accesso") of a stored password, the program's or the archives'
// (`colonna` PASSWD or PASSAR of CONFIG): true when the entry opens. An empty stored value opens
// without asking; the installation's master password always opens. A stored value not in the
// protected form (a damaged cell: stray bytes, plain text) can match no entry: the owner is told
// what is wrong and how to get in, and the installation's reset password opens then.
bool ControlloAccesso(const QString &stored, const QString &colonna, const QString &programFolder);

} // namespace Passwords
