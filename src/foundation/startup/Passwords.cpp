/*
 * Turns passwords into Argon2id strings through libsodium and checks entries against them. protect
 * makes the string, isProtected knows it by its prefix, and matches verifies an entry against it.
 * The master and reset checks read their strings from Accesso.ini and end in the same matches.
 * ControlloAccesso puts these together: it asks once, tries the master password, then the stored
 * one, or the reset one when the stored value is unreadable.
 */
#include "foundation/startup/Passwords.h"

#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include <sodium.h>

#include <stdexcept>

namespace Passwords {

namespace {
void initSodium()
{
    // Runs once, on first use; sodium_init returns 1 when already started, so only a negative
    // result is a failure.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium cannot start");
}
} // namespace

QString protect(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    // The buffer holds the terminated string, which carries its own salt and cost settings, so
    // matches needs nothing else stored.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("memoria insufficiente per proteggere la password");
    return QString::fromLatin1(out);
}

bool isProtected(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool matches(const QString &entry, const QString &stored)
{
    // An absent key of Accesso.ini arrives here as an empty string and so matches nothing.
    if (stored.isEmpty() || !isProtected(stored))
        return false;
    initSodium();
    const QByteArray utf8 = entry.toUtf8();
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

QString installationFile(const QString &programFolder)
{
    // The name is simply appended, so the folder must end with its separator.
    return programFolder + QStringLiteral("Accesso.ini");
}

namespace {
bool matchesInstallation(const QString &entry, const QString &programFolder, const QString &key)
{
    const plat::IniFile ini(installationFile(programFolder));
    return matches(entry, ini.readString(QStringLiteral("ACCESSO"), key, QString()));
}
} // namespace

bool matchesMaster(const QString &entry, const QString &programFolder)
{
    return matchesInstallation(entry, programFolder, QStringLiteral("MASTER"));
}

bool matchesReset(const QString &entry, const QString &programFolder)
{
    return matchesInstallation(entry, programFolder, QStringLiteral("RESET"));
}

bool ControlloAccesso(const QString &stored, const QString &colonna, const QString &programFolder)
{
    if (stored.isEmpty())
        return true;
    const bool programma = colonna == QLatin1String("PASSWD");
    const bool leggibile = isProtected(stored);
    if (!leggibile)
        plat::dialogs().warning(
            QStringLiteral("La password %1 registrata in CONFIG.DBF (colonna %2) è danneggiata: nessuna password "
                           "scritta può corrispondere.\r"
                           "Per entrare scrivere la password di ripristino del file \"Accesso.ini\" accanto al "
                           "programma (sezione [ACCESSO], chiave RESET), poi impostare una nuova password in "
                           "CONFIGURAZIONE → \"%3\".\r"
                           "Se il file non c'è, chi ha installato il programma lo può creare.")
                .arg(programma ? QStringLiteral("del programma") : QStringLiteral("degli archivi"), colonna,
                     programma ? QStringLiteral("Accesso") : QStringLiteral("Archivi")));
    QString entry;
    if (!plat::dialogs().password(QStringLiteral("Controllo accesso"), entry))
        return false;
    // The master password comes first and does not depend on leggibile, so it opens even over a
    // damaged value.
    if (matchesMaster(entry, programFolder) || (leggibile && matches(entry, stored)))
        return true;
    if (leggibile)
        return false; // a wrong password ends without a word, as it always has
    if (matchesReset(entry, programFolder))
        return true;
    plat::dialogs().error(QStringLiteral("Password di ripristino errata!"));
    return false;
}

} // namespace Passwords
