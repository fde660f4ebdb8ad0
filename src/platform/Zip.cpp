/*
 * Packs files into a ZIP archive, lists one and unpacks one through libzip, turning failures into
 * Italian messages. Writing checks the whole list of entries first, then queues the files and lets
 * the close compress them. Extraction runs in phases whose order matters: open and read the names,
 * check names and kinds, inflate each chosen entry into a temporary beside its target, rename them
 * all, flush the folders. Up to the renames an early return leaves the targets as they were, since
 * the temporaries and the archive handle clean up after themselves.
 */
#include "Zip.h"

#include "db/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// The library's texts are English; the user reads ours.
QString codeText(int code)
{
    switch (code) {
    case ZIP_ER_MULTIDISK: return QStringLiteral("archivi su più dischi non gestiti");
    case ZIP_ER_RENAME: return QStringLiteral("impossibile rinominare il file temporaneo");
    case ZIP_ER_CLOSE: return QStringLiteral("impossibile chiudere l'archivio");
    case ZIP_ER_SEEK: return QStringLiteral("errore di posizionamento nel file");
    case ZIP_ER_READ: return QStringLiteral("errore di lettura");
    case ZIP_ER_WRITE: return QStringLiteral("errore di scrittura");
    case ZIP_ER_CRC: return QStringLiteral("dati danneggiati (controllo CRC non superato)");
    case ZIP_ER_ZIPCLOSED: return QStringLiteral("l'archivio è stato chiuso");
    case ZIP_ER_NOENT: return QStringLiteral("file inesistente");
    case ZIP_ER_EXISTS: return QStringLiteral("il file esiste già");
    case ZIP_ER_OPEN: return QStringLiteral("impossibile aprire il file");
    case ZIP_ER_TMPOPEN: return QStringLiteral("impossibile creare il file temporaneo");
    case ZIP_ER_ZLIB: return QStringLiteral("errore di compressione");
    case ZIP_ER_MEMORY: return QStringLiteral("memoria insufficiente");
    case ZIP_ER_CHANGED: return QStringLiteral("il file è stato modificato");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("metodo di compressione non gestito");
    case ZIP_ER_EOF: return QStringLiteral("fine del file inattesa");
    case ZIP_ER_INVAL: return QStringLiteral("parametro non valido");
    case ZIP_ER_NOZIP: return QStringLiteral("non è un archivio ZIP");
    case ZIP_ER_INTERNAL: return QStringLiteral("errore interno della libreria ZIP");
    case ZIP_ER_INCONS: return QStringLiteral("archivio incoerente o danneggiato");
    case ZIP_ER_REMOVE: return QStringLiteral("impossibile eliminare il file");
    case ZIP_ER_DELETED: return QStringLiteral("il file è stato eliminato");
    case ZIP_ER_ENCRNOTSUPP: return QStringLiteral("metodo di cifratura non gestito");
    case ZIP_ER_RDONLY: return QStringLiteral("archivio in sola lettura");
    case ZIP_ER_NOPASSWD: return QStringLiteral("archivio protetto da password");
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("password errata");
    case ZIP_ER_OPNOTSUPP: return QStringLiteral("operazione non gestita");
    case ZIP_ER_INUSE: return QStringLiteral("risorsa ancora in uso");
    case ZIP_ER_TELL: return QStringLiteral("errore di posizionamento nel file");
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("dati compressi non validi");
    case ZIP_ER_CANCELLED: return QStringLiteral("operazione annullata");
    // A code with no text of its own still shows its number, so the user can report it.
    default: return QStringLiteral("errore %1 della libreria ZIP").arg(code);
    }
}

// The library's error in Italian. A system error that a shop owner can act on (a full disk, a
// file that may not be written) is the cause itself, whatever step of the library met it.
QString errorText(const zip_error_t *e)
{
    QString text = codeText(zip_error_code_zip(e));
    // The second number is an errno only for errors of the system type; for others, such as
    // zlib's, it means something else and must not reach errnoText.
    if (zip_error_system_type(e) != ZIP_ET_SYS || zip_error_code_system(e) == 0)
        return text;
    const int err = zip_error_code_system(e);
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EACCES:
    case EPERM:
    case EIO:
        return db::errnoText(err);
    default:
        // Elsewhere the errno alone would not say what was being done, so it follows the library's
        // text: ZIP_ER_OPEN with ENOENT reads "impossibile aprire il file (...)".
        return text + QStringLiteral(" (%1)").arg(db::errnoText(err));
    }
}

// For a failed zip_open, which leaves a bare code and no archive to ask. For system errors libzip
// takes the current errno here, so call it right after the failure, before anything else can
// change errno.
QString zipMessage(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = errorText(&e);
    zip_error_fini(&e);
    return text;
}

// The error belongs to the archive: read it before `z` is closed or discarded.
QString archiveError(zip_t *z)
{
    return errorText(zip_get_error(z));
}

// Errors met while inflating are kept in the entry's handle, not in the archive's, and go with it:
// call this before zip_fclose.
QString entryError(zip_file_t *f)
{
    return errorText(zip_file_get_error(f));
}

// Makes what was written in `folder` (new names, renames) survive a power cut.
bool syncFolder(const QString &folder)
{
    // O_DIRECTORY makes the open fail when the path is not a folder.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Lets go of an archive by discarding it, not closing it, so a return halfway through Zip::write
// leaves nothing written. A successful write must take the handle out first.
struct ZipCloser {
    void operator()(zip_t *z) const
    {
        if (z)
            zip_discard(z);
    }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// Returns an empty handle, with `error` filled, when the archive cannot be opened. ZIP_CHECKCONS
// adds consistency checks on the archive's structure, so some damage is met here, before any entry
// is read.
ZipHandle openForReading(const QString &archivePath, QString &error)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z)
        error = QStringLiteral("Impossibile aprire l'archivio %1: %2").arg(archivePath, zipMessage(code));
    return ZipHandle(z);
}

// Appends the names in index order without skipping any, so starting from an empty list names[i]
// belongs to entry i. Zip::extractAll relies on this to find entries by index.
bool readNames(zip_t *z, QStringList &names, QString &error, const QString &archivePath)
{
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // With this flag libzip guesses the stored encoding and hands back UTF-8, which is why
        // fromUtf8 fits names from older archives too.
        const char *name = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name) {
            error = QStringLiteral("Archivio %1 danneggiato: %2").arg(archivePath, archiveError(z));
            return false;
        }
        names << QString::fromUtf8(name);
    }
    return true;
}

} // namespace

bool Zip::isBareName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Backslash and colon are ordinary characters in a Unix file name, but they separate folders
    // or drives elsewhere: "a\b" and "C:x" are refused as "a/b" is.
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return false;
    return true;
}

Zip::Result Zip::write(const QString &archivePath, const std::vector<Entry> &entries,
                       const std::function<void(int percent)> &progress)
{
    Result r;
    if (entries.empty()) {
        r.error = QStringLiteral("Nessun file da archiviare.");
        return r;
    }
    // Names are compared in upper case: "acconti.dbf" after "ACCONTI.DBF" counts as a duplicate,
    // because the two would collide where case is ignored.
    QSet<QString> seen;
    for (const Entry &e : entries) {
        if (!isBareName(e.name)) {
            r.error = QStringLiteral("Nome non ammesso nell'archivio: \"%1\".").arg(e.name);
            return r;
        }
        if (seen.contains(e.name.toUpper())) {
            r.error = QStringLiteral("Il file \"%1\" compare due volte nell'archivio.").arg(e.name);
            return r;
        }
        seen.insert(e.name.toUpper());
        // Sources are checked before the archive is opened, so a missing one is reported by its
        // path rather than as a failure of the close.
        const QFileInfo fi(e.sourcePath);
        if (!fi.isFile() || !fi.isReadable()) {
            r.error = QStringLiteral("File da archiviare non trovato o non leggibile: %1").arg(e.sourcePath);
            return r;
        }
    }

    int code = 0;
    // libzip writes a temporary file beside the archive and renames it over the old one on close.
    ZipHandle z(zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!z) {
        r.error = QStringLiteral("Impossibile creare l'archivio %1: %2").arg(archivePath, zipMessage(code));
        return r;
    }
    for (const Entry &e : entries) {
        // Start 0 and length 0 mean the whole file. The contents are read during zip_close, so the
        // sources must stay in place until then.
        zip_source_t *src = zip_source_file(z.get(), QFile::encodeName(e.sourcePath).constData(), 0, 0);
        if (!src) {
            r.error = QStringLiteral("Impossibile leggere %1: %2").arg(e.sourcePath, archiveError(z.get()));
            return r;
        }
        const zip_int64_t index = zip_file_add(z.get(), e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes over the source only when the add succeeds; after a failure it is
            // still ours to free.
            zip_source_free(src);
            r.error = QStringLiteral("Impossibile aggiungere %1 all'archivio: %2")
                          .arg(e.name, archiveError(z.get()));
            return r;
        }
        if (zip_set_file_compression(z.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) != 0) {
            r.error = QStringLiteral("Compressione non disponibile: %1").arg(archiveError(z.get()));
            return r;
        }
    }
    // The compression happens in the close: that is where the time goes.
    struct Avanzamento {
        // State for the callback, which is a plain function pointer and cannot capture. It lives
        // on this stack frame, so it must outlast zip_close. `last` starts at -1 so that 0 percent
        // is reported too.
        const std::function<void(int)> *notify;
        int last = -1;
    } avanzamento{&progress};
    if (progress)
        zip_register_progress_callback_with_state(
            z.get(), 0.01,
            [](zip_t *, double done, void *state) {
                auto *a = static_cast<Avanzamento *>(state);
                // Rounded to the nearest whole: 0.126 gives 12.6 + 0.5, so 13. Repeated or lower
                // values are then dropped, which keeps the reported percentage rising.
                const int percent = std::clamp(int(done * 100.0 + 0.5), 0, 100);
                if (percent > a->last) {
                    a->last = percent;
                    (*a->notify)(percent);
                }
            },
            nullptr, &avanzamento);
    // zip_close frees the archive when it succeeds, so the handle must give it up first or it
    // would be freed twice. On failure the archive is still alive: its error is read, then it is
    // discarded by hand.
    zip_t *raw = z.release();
    if (zip_close(raw) != 0) {
        r.error = QStringLiteral("Impossibile scrivere l'archivio %1: %2")
                      .arg(archivePath, archiveError(raw));
        zip_discard(raw);
        return r;
    }
    // The last callback may fall short of 100; the caller is told of the end only once the archive
    // is in place.
    if (progress && avanzamento.last < 100)
        progress(100);
    r.ok = true;
    r.files = static_cast<int>(entries.size());
    return r;
}

// `names` is emptied first, and after a failure it may hold the names read before the bad entry,
// so look at the result before using it.
bool Zip::list(const QString &archivePath, QStringList &names, QString *error)
{
    names.clear();
    QString message;
    ZipHandle z = openForReading(archivePath, message);
    const bool ok = z && readNames(z.get(), names, message, archivePath);
    if (!ok && error)
        *error = message;
    return ok;
}

Zip::Result Zip::extractAll(const QString &archivePath, const QString &folder)
{
    const QDir dir(folder);
    // Joining the name to the folder is enough because the overload called here refuses names that
    // are not bare before it asks for a target.
    return extractAll(archivePath, [&dir](const QString &name) { return dir.filePath(name); });
}

Zip::Result Zip::extractAll(const QString &archivePath, const std::function<QString(const QString &)> &target)
{
    // An empty `limit` means no cap on any entry, an empty `progress` no reports.
    return extractAll(archivePath, target, {}, {});
}

Zip::Result Zip::extractAll(const QString &archivePath, const std::function<QString(const QString &)> &target,
                            const LimitFor &limit, const std::function<void(int percent)> &progress)
{
    Result r;
    ZipHandle z = openForReading(archivePath, r.error);
    if (!z)
        return r;
    QStringList names;
    if (!readNames(z.get(), names, r.error, archivePath))
        return r;

    // Every name and kind is checked before anything is written.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        if (!isBareName(name)) {
            r.error = QStringLiteral("L'archivio contiene un nome di file non ammesso: \"%1\".\r"
                                     "Nessun file è stato estratto.")
                          .arg(name);
            return r;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(z.get(), zip_uint64_t(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // Archives made on Unix keep the file mode in the upper 16 bits: 0xA1FF0000 gives
            // 0xA1FF, octal 120777, a symbolic link.
            const mode_t mode = mode_t(attributes >> 16);
            // A mode without type bits is accepted, since some archivers store just the
            // permissions. Entries marked as coming from another system skip this test.
            if (S_ISLNK(mode) || S_ISDIR(mode) || ((mode & S_IFMT) != 0 && !S_ISREG(mode))) {
                r.error = QStringLiteral("L'archivio contiene \"%1\", che non è un file ma %2.\r"
                                         "Nessun file è stato estratto.")
                              .arg(name, S_ISLNK(mode)  ? QStringLiteral("un collegamento simbolico")
                                         : S_ISDIR(mode) ? QStringLiteral("una cartella")
                                                         : QStringLiteral("un file speciale"));
                return r;
            }
        }
    }

    // An entry fully inflated and waiting for its rename. The temporary deletes its file when
    // destroyed, so dropping the list undoes the work; it is held by pointer because a
    // QTemporaryFile cannot be moved.
    struct Pending {
        std::unique_ptr<QTemporaryFile> temp;
        QString target;
    };
    std::vector<Pending> pending;
    // What the entries say they hold, for the progress only: the bytes read are what count.
    quint64 total = 0, read = 0;
    int shown = -1;
    // Counts entries that `target` will leave out as well, so the percentage may stop below 100
    // before the final report.
    for (qsizetype i = 0; progress && i < names.size(); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            total += st.size;
    }
    auto advance = [&](quint64 bytes) {
        read += bytes;
        if (!progress)
            return;
        // With 2000 bytes declared and 500 read this gives 25. The cap at 100 covers entries that
        // hold more than they declare; a total of 0 counts as done, avoiding a division by zero.
        const int percent = total == 0 ? 100 : int(std::min<quint64>(100, read * 100 / total));
        if (percent > shown) {
            shown = percent;
            progress(percent);
        }
    };
    advance(0);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString dest = target(names[i]);
        if (dest.isEmpty())
            continue;
        const QFileInfo destInfo(dest);
        // Made in the target's own folder so that the later rename stays within one file system,
        // where it replaces the target in one step.
        auto temp = std::make_unique<QTemporaryFile>(destInfo.absolutePath() + QStringLiteral("/.zest-XXXXXX"));
        if (!temp->open()) {
            r.error = QStringLiteral("Impossibile scrivere nella cartella %1.").arg(destInfo.absolutePath());
            return r; // the temporaries made so far remove themselves
        }
        zip_file_t *f = zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0);
        if (!f) {
            r.error = QStringLiteral("Impossibile leggere \"%1\" dall'archivio: %2")
                          .arg(names[i], archiveError(z.get()));
            return r;
        }
        char buffer[65536];
        bool ok = true;
        off_t written = 0;
        // The entry's first bytes say how much it may hold; until they are read, nothing is judged.
        QByteArray head;
        // Without a `limit` the entry counts as judged from the start and `most` stays -1, which
        // switches off both size checks.
        bool judged = !limit;
        qint64 most = -1;
        auto judge = [&]() {
            judged = true;
            const Limit l = limit(names[i], head);
            if (!l.refusal.isEmpty()) {
                r.error = QStringLiteral("Il file \"%1\" dell'archivio non è valido: %2.").arg(names[i], l.refusal);
                return false;
            }
            most = l.bytes;
            return true;
        };
        auto tooBig = [&] {
            r.error = QStringLiteral("Il file \"%1\" dell'archivio contiene più di quanto dice la sua "
                                     "intestazione (%2 byte al massimo).")
                          .arg(names[i])
                          .arg(most);
        };
        for (;;) {
            // Read until 0 comes back rather than up to the declared size: libzip reports a CRC
            // mismatch only on reaching the end of the data.
            const zip_int64_t got = zip_fread(f, buffer, sizeof buffer);
            if (got < 0) {
                r.error = QStringLiteral("Impossibile leggere \"%1\" dall'archivio: %2")
                              .arg(names[i], entryError(f));
                ok = false;
                break;
            }
            if (got == 0)
                break;
            if (!judged) {
                // Takes no more than is still missing from kHead: reads of 300 and 400 bytes add
                // 300 and then 212.
                head.append(buffer, std::min<qsizetype>(qsizetype(got), kHead - head.size()));
                if (head.size() >= kHead && !judge()) {
                    ok = false;
                    break;
                }
            }
            // Checked before the write, so the excess does not reach the disk: with `most` 1000
            // and 900 written, a read of 200 is refused.
            if (most >= 0 && qint64(written) + got > most) {
                tooBig();
                ok = false;
                break;
            }
            if (!db::pwriteAll(temp->handle(), buffer, size_t(got), written)) {
                r.error = QStringLiteral("Impossibile scrivere %1: %2").arg(dest, db::errnoText());
                ok = false;
                break;
            }
            written += off_t(got);
            advance(quint64(got));
        }
        if (ok && !judged && !judge())
            ok = false; // an entry shorter than the bytes looked at
        // An entry shorter than kHead is judged after its bytes were written, so the check in the
        // loop had no limit to go by: 300 bytes against a limit of 200 are caught here.
        if (ok && most >= 0 && qint64(written) > most) {
            tooBig();
            ok = false;
        }
        zip_fclose(f);
        // Flushed before the rename, so that after a power cut the target's name does not point to
        // contents that were never stored.
        if (ok && ::fsync(temp->handle()) != 0) {
            r.error = QStringLiteral("Impossibile scrivere %1: %2").arg(dest, db::errnoText());
            ok = false;
        }
        if (!ok)
            return r;
        temp->close();
        // An existing file keeps its permissions; a new one gets the usual ones.
        const QFileDevice::Permissions perms =
            destInfo.exists() ? QFile::permissions(dest)
                              : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther;
        // QTemporaryFile creates its file for the owner alone; without this the target would
        // become unreadable to others after the rename.
        temp->setPermissions(perms);
        pending.push_back({std::move(temp), dest});
    }

    for (Pending &p : pending) {
        // std::rename replaces an existing target, which QFile::rename refuses to do. If one
        // fails, those already done stay, r.files tells how many, and the remaining temporaries
        // are removed.
        if (std::rename(QFile::encodeName(p.temp->fileName()).constData(), QFile::encodeName(p.target).constData()) !=
            0) {
            r.error = QStringLiteral("Impossibile sostituire %1 (%2 file già estratti).").arg(p.target).arg(r.files);
            return r;
        }
        // The file now lives under the target's name and is no longer the temporary's to delete.
        p.temp->setAutoRemove(false);
        ++r.files;
    }
    // A rename is recorded in the folder, so the folder needs its own flush; the set makes it one
    // for each folder, however many files went there.
    QSet<QString> folders;
    for (const Pending &p : pending)
        folders.insert(QFileInfo(p.target).absolutePath());
    for (const QString &folder : folders) {
        // By now the files are in place: a failure here returns !ok with r.files already counting
        // them.
        if (!syncFolder(folder)) {
            r.error = QStringLiteral("Impossibile registrare su disco la cartella %1.").arg(folder);
            return r;
        }
    }
    if (progress && shown < 100)
        progress(100);
    r.ok = true;
    return r;
}

} // namespace plat
