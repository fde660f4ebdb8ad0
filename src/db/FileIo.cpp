/*
 * Reads and writes whole ranges of a file at given positions, and turns system errors into Italian
 * text for the user. Reads and writes share two layers, one repeating calls a signal interrupted
 * and one going on after a short transfer, while the gathered write keeps its own loop to move
 * across pieces. Failures come back as false with the cause, if there is one, in errno; the error
 * functions read it from there, so they must be called before anything else changes it.
 */
#include "FileIo.h"

#include <QFile>

#include <cerrno>

#include <algorithm>

#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {

// A call a signal cut short is made again; anything else is its answer.
template <class Call>
ssize_t unlessInterrupted(Call call)
{
    for (;;) {
        const ssize_t r = call();
        if (r >= 0 || errno != EINTR)
            return r;
    }
}

// Calls again for what a short read or write left, until all n bytes went through.
template <class Byte, class Call>
bool allBytes(Byte *p, size_t n, off_t at, Call call)
{
    while (n > 0) {
        // `p`, `n` and `at` are captured by reference and move together: if 60 of 100 bytes at
        // position 50 go through, the next call asks for 40 at 110.
        const ssize_t r = unlessInterrupted([&] { return call(p, n, at); });
        // Zero from a read is the end of the file: the range is not all there, so it counts as
        // failure although errno is not set by it.
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
        at += r;
    }
    return true;
}

} // namespace

// pread leaves the descriptor's own position alone, so several threads can read through one
// descriptor, as the loading of rows does. After false the buffer may be partly filled.
bool preadAll(int fd, void *buf, size_t n, off_t at)
{
    return allBytes(static_cast<char *>(buf), n, at,
                    [fd](char *p, size_t left, off_t pos) { return ::pread(fd, p, left, pos); });
}

// After false, part of the range may already be in the file.
bool pwriteAll(int fd, const void *buf, size_t n, off_t at)
{
    return allBytes(static_cast<const char *>(buf), n, at,
                    [fd](const char *p, size_t left, off_t pos) { return ::pwrite(fd, p, left, pos); });
}

// Writes the pieces one after another from `at`. The list is taken by value because its entries
// are changed on the way; the memory they point at is not copied and must stay valid during the
// call.
bool pwritevAll(int fd, std::vector<iovec> pieces, off_t at)
{
    size_t first = 0;
    while (first < pieces.size()) {
        // The system refuses more than IOV_MAX pieces in one call, so a longer list goes out in
        // several rounds.
        const int n = int(std::min<size_t>(pieces.size() - first, IOV_MAX));
        const ssize_t r = unlessInterrupted([&] { return ::pwritev(fd, pieces.data() + first, n, at); });
        if (r <= 0)
            return false;
        at += r;
        // On past what went out: whole pieces, then the part of the one cut short.
        size_t done = size_t(r);
        // With pieces of 10, 20 and 30 bytes and 25 written, the first is passed and 15 remain;
        // the second then starts 15 bytes further on, with 5 left.
        while (first < pieces.size() && done >= pieces[first].iov_len) {
            done -= pieces[first].iov_len;
            ++first;
        }
        if (first < pieces.size()) {
            pieces[first].iov_base = static_cast<char *>(pieces[first].iov_base) + done;
            pieces[first].iov_len -= done;
        }
    }
    return true;
}

// Codes without a text of their own show their number. On Linux EWOULDBLOCK equals EAGAIN and
// ENOTSUP equals EOPNOTSUPP, so adding them as cases would not compile.
QString errnoText(int err)
{
    switch (err) {
    case ENOSPC:
        return QStringLiteral("disco pieno");
    case EDQUOT:
        return QStringLiteral("spazio su disco esaurito per l'utente");
    case EACCES:
        return QStringLiteral("accesso negato");
    case EPERM:
        return QStringLiteral("operazione non permessa: il file è protetto o di un altro utente");
    case EROFS:
        return QStringLiteral("disco in sola lettura");
    case EIO:
        return QStringLiteral("errore del disco");
    case ENOENT:
        return QStringLiteral("file inesistente");
    case EEXIST:
        return QStringLiteral("il file esiste già");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("file in uso");
    case EISDIR:
        return QStringLiteral("esiste una cartella con quel nome");
    case ENOTDIR:
        return QStringLiteral("una parte del percorso non è una cartella");
    case ENOTEMPTY:
        return QStringLiteral("la cartella non è vuota");
    case EXDEV:
        return QStringLiteral("i file sono su dischi diversi");
    case ENAMETOOLONG:
        return QStringLiteral("nome di file troppo lungo");
    case ELOOP:
        return QStringLiteral("troppi collegamenti simbolici");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("troppi file aperti");
    case EFBIG:
        return QStringLiteral("file troppo grande");
    case ENOMEM:
        return QStringLiteral("memoria insufficiente");
    case EINVAL:
        return QStringLiteral("operazione non valida");
    case EAGAIN:
        return QStringLiteral("risorsa momentaneamente non disponibile");
    case EINTR:
        return QStringLiteral("operazione interrotta");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("dispositivo inesistente");
    case EBADF:
        return QStringLiteral("file non aperto");
    case ESPIPE:
        return QStringLiteral("posizionamento non possibile");
    case ETIMEDOUT:
        return QStringLiteral("tempo scaduto");
    case EOPNOTSUPP:
        return QStringLiteral("operazione non gestita dal disco");
    case ESTALE:
        return QStringLiteral("file di rete non più valido");
    case ENOEXEC:
        return QStringLiteral("file non eseguibile");
    default:
        return QStringLiteral("errore di sistema %1").arg(err);
    }
}

QString errnoText()
{
    return errnoText(errno);
}

// Gives a full explanation for the two causes a user can put right, a full disk or quota and
// missing write permission, each with a Cause that code can test. For other errors it returns
// nothing and the wording is left to the caller.
std::optional<DbError> writeTrouble()
{
    switch (errno) {
    case ENOSPC:
    case EDQUOT:
        return DbError(QStringLiteral("Salvataggio non riuscito: il disco è pieno.\rNulla è stato "
                                      "salvato: liberare spazio sul disco e riprovare."),
                       DbError::Cause::DiskFull);
    case EACCES:
    case EPERM:
    case EROFS:
        return DbError(QStringLiteral("Salvataggio non riuscito: l'archivio è in sola lettura.\rNulla "
                                      "è stato salvato: controllare i permessi della cartella DATI."),
                       DbError::Cause::ReadOnly);
    default:
        return std::nullopt;
    }
}

// Flushing a file does not by itself guarantee that its new name is on disk; for that the folder
// is flushed too.
bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some network and user-space file systems cannot flush a folder; they keep names as they go.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOSYS;
    // close may change errno, so the value left by fsync is put back for a caller that turns false
    // into a message.
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

} // namespace db
