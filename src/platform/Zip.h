#pragma once

// ZIP archives for the backup: files stored under bare names (no folder part) at deflate level 9,
// the list of entries, and extraction with overwrite. An archive is outside input: extraction
// refuses the whole archive, before writing anything, when an entry name is not a bare file name
// ("../x", "a/b", "/etc/x", "a\\b") or an entry is not a plain file (a symbolic link, a folder).
// Extracted files and their folders are flushed to disk. Failures come back as an Italian
// message, never a crash.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace plat {

class Zip {
public:
    struct Entry {
        QString sourcePath; // the file on disk
        QString name;       // its bare name in the archive ("ACCONTI.DBF")
    };

    struct Result {
        bool ok = false;
        int files = 0;  // entries written or extracted
        QString error;  // Italian, for the user, when !ok
        explicit operator bool() const { return ok; }
    };

    // Writes (or replaces) `archivePath` with the entries in order. Every source must exist.
    // The old archive, if any, stays as it was when the write fails. `progress`, when given, is
    // told the percentage done (0 to 100, rising) while the archive is compressed.
    static Result write(const QString &archivePath, const std::vector<Entry> &entries,
                        const std::function<void(int percent)> &progress = {});

    // The entry names in archive order.
    static bool list(const QString &archivePath, QStringList &names, QString *error = nullptr);

    // Extracts every entry into `folder`, overwriting files of the same name.
    static Result extractAll(const QString &archivePath, const QString &folder);
    // The same with the target of each entry chosen by the caller: `target(name)` gives the full
    // path (its folder must exist), or an empty text to leave that entry out. Each file is written
    // beside its target and renamed over it only once every entry has been read, so a damaged
    // archive changes nothing.
    static Result extractAll(const QString &archivePath, const std::function<QString(const QString &)> &target);

    // What an entry may inflate to, judged from its first bytes (kHead of them, fewer when the
    // entry is shorter): the most bytes it may hold, or the Italian reason it is refused.
    struct Limit {
        qint64 bytes = -1; // -1: as many as it holds
        QString refusal;
    };
    static constexpr int kHead = 512;
    using LimitFor = std::function<Limit(const QString &name, const QByteArray &head)>;
    // The same, each entry read only as far as `limit` allows it: an entry that holds more is read
    // no further and the whole archive is refused, nothing written. `progress`, when given, is told
    // the percentage read (0 to 100, rising).
    static Result extractAll(const QString &archivePath, const std::function<QString(const QString &)> &target,
                             const LimitFor &limit, const std::function<void(int percent)> &progress = {});

    // True for a plain file name: not empty, no '/', '\\' or ':', not "." or "..", no control characters.
    static bool isBareName(const QString &name);
};

} // namespace plat
