#include "foundation/startup/Passwords.h"

#include "platform/IniFile.h"

#include <sodium.h>

#include <stdexcept>

namespace Passwords {

namespace {
void initSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium cannot start");
}
} // namespace

QString protect(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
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

} // namespace Passwords
