// The journal's records: how they are framed and read back, how a file's state before a save is
// taken and put back, and how a file outside the tables is replaced whole.
#include "JournalRecords.h"
#include "Dbf.h"
#include "FileIo.h"
#include "Journal.h"
#include "WriteMarks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db::journal {

const char kMark[8] = {'Z', 'E', 'S', 'T', 'J', 'N', 'L', '1'};

// CRC-32 of `n` bytes, going on from the sum of what came before (0 for a start).
uint32_t crc32(const char *data, size_t n, uint32_t before)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = before ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put32(QByteArray &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
void put64(QByteArray &out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
void putBytes(QByteArray &out, const QByteArray &bytes)
{
    put32(out, uint32_t(bytes.size()));
    out.append(bytes);
}

QByteArray framed(const QByteArray &payload)
{
    QByteArray out;
    put32(out, uint32_t(payload.size()));
    put32(out, crc32(payload.constData(), size_t(payload.size())));
    out.append(payload);
    return out;
}

// Reads a payload; any read past its end marks it bad.
struct Reader {
    const QByteArray &data;
    qsizetype pos = 0;
    bool ok = true;

    uint64_t number(int bytes)
    {
        if (!ok || pos + bytes > data.size()) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(static_cast<unsigned char>(data[pos + i])) << (8 * i);
        pos += bytes;
        return v;
    }
    QByteArray bytes()
    {
        const uint64_t n = number(4);
        if (!ok || pos + qsizetype(n) > data.size()) {
            ok = false;
            return {};
        }
        QByteArray out = data.mid(pos, qsizetype(n));
        pos += qsizetype(n);
        return out;
    }
};

DbError journalError(const QString &path, const QString &what)
{
    if (what.startsWith(QLatin1String("errore di scrittura")))
        if (auto trouble = writeTrouble())
            return *trouble;
    return DbError(
        QStringLiteral("Giornale dei salvataggi %1: %2").arg(QDir::toNativeSeparators(path), what));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

void syncFolderOrThrow(const QString &folder)
{
    if (!syncFolder(folder))
        throw journalError(folder,
                           QStringLiteral("impossibile registrare la cartella (%1)").arg(errnoText()));
}

namespace {

// The file's size and first `headBytes` bytes, and every byte from where `tailFrom` says (given
// the head read), when it says.
FileState capture(const QString &path, int headBytes,
                  const std::function<std::optional<uint64_t>(const FileState &)> &tailFrom)
{
    FileState s;
    s.name = encoded(QFileInfo(path).fileName());
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw journalError(path, QStringLiteral("impossibile leggere (%1)").arg(errnoText()));
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    s.size = uint64_t(st.st_size);
    s.head.resize(qsizetype(std::min<uint64_t>(s.size, uint64_t(headBytes))));
    ok = ok && preadAll(fd, s.head.data(), size_t(s.head.size()), 0);
    if (const std::optional<uint64_t> from = ok ? tailFrom(s) : std::nullopt) {
        s.tailAt = std::min(s.size, *from);
        s.tail.resize(qsizetype(s.size - s.tailAt));
        ok = preadAll(fd, s.tail.data(), size_t(s.tail.size()), off_t(s.tailAt));
    }
    ::close(fd);
    if (!ok)
        throw journalError(path, QStringLiteral("errore di lettura (%1)").arg(errnoText()));
    return s;
}

} // namespace

FileState captureFile(const QString &path, int headBytes, bool table)
{
    // A table's tail is what lies past its last record (the end-of-file mark, or rows beyond the count).
    return capture(path, headBytes, [table](const FileState &s) -> std::optional<uint64_t> {
        if (!table || s.head.size() < 12)
            return std::nullopt;
        const auto *h = reinterpret_cast<const unsigned char *>(s.head.constData());
        const uint64_t count =
            uint64_t(h[4]) | uint64_t(h[5]) << 8 | uint64_t(h[6]) << 16 | uint64_t(h[7]) << 24;
        const uint64_t headerLength = uint64_t(h[8]) | uint64_t(h[9]) << 8;
        const uint64_t recordLength = uint64_t(h[10]) | uint64_t(h[11]) << 8;
        return headerLength + count * recordLength;
    });
}

// A file as it is now, with every byte from `from` on (a later truncation to `from` loses them).
FileState captureFrom(const QString &path, int headBytes, uint64_t from)
{
    return capture(path, headBytes, [from](const FileState &) { return std::optional<uint64_t>(from); });
}

void putState(QByteArray &out, const FileState &s)
{
    putBytes(out, s.name);
    put64(out, s.size);
    putBytes(out, s.head);
    put64(out, s.tailAt);
    putBytes(out, s.tail);
}

FileState readState(Reader &r)
{
    FileState s;
    s.name = r.bytes();
    s.size = r.number(8);
    s.head = r.bytes();
    s.tailAt = r.number(8);
    s.tail = r.bytes();
    return s;
}

// A replaced file that cannot be read or written. A full disk is told as for the tables; any
// other cause names the file, which may lie outside the archive.
DbError wholeFileError(const QString &path, const QString &action)
{
    if (errno == ENOSPC || errno == EDQUOT)
        if (auto trouble = writeTrouble())
            return *trouble;
    return DbError(QStringLiteral("Impossibile %1 il file \"%2\" (%3).")
                       .arg(action, QDir::toNativeSeparators(path), errnoText()));
}

// Closes a descriptor on every way out.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

WholeFile captureWhole(const QString &path)
{
    WholeFile w;
    Fd f{::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) {
        if (errno == ENOENT)
            return w;
        throw wholeFileError(path, QStringLiteral("leggere"));
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        throw wholeFileError(path, QStringLiteral("leggere"));
    if (!S_ISREG(st.st_mode))
        throw DbError(QStringLiteral("Impossibile scrivere il file \"%1\": al suo posto c'è una cartella.")
                          .arg(QDir::toNativeSeparators(path)));
    w.existed = true;
    w.mode = uint32_t(st.st_mode & 07777);
    w.bytes.resize(qsizetype(st.st_size));
    if (!preadAll(f.fd, w.bytes.data(), size_t(w.bytes.size()), 0))
        throw wholeFileError(path, QStringLiteral("leggere"));
    return w;
}

void putWhole(QByteArray &out, const WholeFile &w)
{
    putBytes(out, w.name);
    out.append(char(w.existed ? 1 : 0));
    put32(out, w.mode);
    putBytes(out, w.bytes);
}

WholeFile readWhole(Reader &r)
{
    WholeFile w;
    w.name = r.bytes();
    w.existed = r.number(1) != 0;
    w.mode = uint32_t(r.number(4));
    w.bytes = r.bytes();
    return w;
}

QString temporaryOf(const QString &path)
{
    return path + Journal::tempSuffix();
}

// Flushes the folder of a replaced file, so that its new name survives a power cut.
void syncPlace(const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!syncFolder(folder))
        throw DbError(QStringLiteral("Impossibile registrare la cartella \"%1\" (%2).")
                          .arg(QDir::toNativeSeparators(folder), errnoText()));
}

// Writes `bytes` beside `target` under the temporary name, flushes them, renames them over the
// target and flushes its folder: whoever reads the name finds the old file or the new one whole.
void putInPlace(const QString &target, const QByteArray &bytes, uint32_t mode)
{
    const QString temp = temporaryOf(target);
    faults::point();
    {
        Fd f{::open(encoded(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
        // A folder that keeps no permissions (a FAT stick for the bank file) refuses the change:
        // that matters only for a file its owner alone may read.
        const bool permessi = f.fd >= 0 && (::fchmod(f.fd, mode_t(mode)) == 0 || (mode & 077) != 0);
        if (f.fd < 0 || !permessi || !pwriteAll(f.fd, bytes.constData(), size_t(bytes.size()), 0) ||
            ::fsync(f.fd) != 0)
            throw wholeFileError(target, QStringLiteral("scrivere"));
    }
    faults::point();
    if (::rename(encoded(temp).constData(), encoded(target).constData()) != 0)
        throw wholeFileError(target, QStringLiteral("scrivere"));
    faults::point();
    syncPlace(target);
}

uint32_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return uint32_t(0666 & ~mask);
}

// The folder's path made absolute, the base of the names of the replaced files.
QString absoluteFolder(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// A replaced file's name from the journal, resolved from the folder.
QString replacedPath(const QString &folder, const QByteArray &name)
{
    const QString file = QFile::decodeName(name);
    if (file.isEmpty() || file.endsWith(QLatin1Char('/')))
        throw journalError(folder, QStringLiteral("nome di file non valido \"%1\"").arg(file));
    return QDir::cleanPath(QDir(absoluteFolder(folder)).absoluteFilePath(file));
}

// Puts a replaced file back as the journal holds it. A file already as it was is left alone (the
// save ended before renaming it); a leftover temporary is removed.
void restoreWhole(const QString &folder, const WholeFile &w)
{
    const QString target = replacedPath(folder, w.name);
    bool same = false;
    try {
        const WholeFile now = captureWhole(target);
        same = now.existed == w.existed && (!w.existed || (now.mode == w.mode && now.bytes == w.bytes));
    } catch (const DbError &) {
        // unreadable: written again below
    }
    if (!same) {
        if (w.existed) {
            putInPlace(target, w.bytes, w.mode);
        } else {
            faults::point();
            if (::unlink(encoded(target).constData()) != 0 && errno != ENOENT)
                throw wholeFileError(target, QStringLiteral("ripristinare"));
            faults::point();
            syncPlace(target);
        }
    }
    ::unlink(encoded(temporaryOf(target)).constData()); // a temporary left by the save, if any
}

// The new content of the files that open saves replace, by absolute path.
std::map<QString, QByteArray> &stagedFiles()
{
    static std::map<QString, QByteArray> files;
    return files;
}

// The records after the mark that a closing record vouches for: each write of the journal ends
// with one holding the checksum of every record before it, and the tables are written only once
// that write is on disk. Records after the last good closing record belong to a write the disk
// never finished (a power cut can lose any of its pages), so no table was touched on their
// account and they are left out.
Plan parse(const QByteArray &log)
{
    struct Record {
        char kind;
        uint32_t id;
        QByteArray payload;
    };
    std::vector<Record> records;
    size_t vouched = 0;
    uint32_t sum = 0; // of the records so far
    qsizetype at = 0;
    while (at + 8 <= log.size()) {
        Reader frame{log, at};
        const uint32_t length = uint32_t(frame.number(4));
        const uint32_t check = uint32_t(frame.number(4));
        if (length < 5 || at + 8 + qsizetype(length) > log.size())
            break;
        const QByteArray payload = log.mid(at + 8, qsizetype(length));
        if (crc32(payload.constData(), size_t(payload.size())) != check)
            break;
        Reader r{payload};
        const auto kind = char(r.number(1));
        const auto id = uint32_t(r.number(4));
        if (kind == 'E') {
            if (id != sum)
                break;
            vouched = records.size();
        }
        records.push_back({kind, id, payload.mid(5)});
        sum = crc32(log.constData() + at, size_t(8 + length), sum);
        at += 8 + qsizetype(length);
    }
    Plan plan;
    for (size_t i = 0; i < vouched; ++i) {
        const Record &rec = records[i];
        Reader r{rec.payload};
        if (rec.kind == 'L') {
            plan.label = QString::fromUtf8(rec.payload);
        } else if (rec.kind == 'T') {
            Plan::Table t;
            t.dbf = readState(r);
            t.hasMemo = r.number(1) != 0;
            if (t.hasMemo)
                t.dbt = readState(r);
            if (r.ok)
                plan.tables.emplace(rec.id, std::move(t));
        } else if (rec.kind == 'R') {
            const auto recno = uint32_t(r.number(4));
            QByteArray row = r.bytes();
            auto it = plan.tables.find(rec.id);
            if (r.ok && it != plan.tables.end())
                it->second.rows.emplace_back(recno, std::move(row));
        } else if (rec.kind == 'K') {
            QByteArray name = r.bytes();
            auto it = plan.tables.find(rec.id);
            if (r.ok && it != plan.tables.end())
                it->second.kept = std::move(name);
        } else if (rec.kind == 'F') {
            WholeFile w = readWhole(r);
            if (r.ok)
                plan.files[rec.id] = std::move(w);
        }
        plan.complete = true;
    }
    return plan;
}

// A file name from the journal, kept inside the folder.
QString inFolder(const QString &folder, const QByteArray &name)
{
    const QString file = QFile::decodeName(name);
    if (file.isEmpty() || file.contains(QLatin1Char('/')) || file == QLatin1String("..") ||
        file == QLatin1String("."))
        throw journalError(folder, QStringLiteral("nome di file non valido \"%1\"").arg(file));
    return QDir(folder).filePath(file);
}

// True when the file already holds every byte the journal would put back: its first write failed
// before changing anything (a table that cannot be written).
bool alreadyAsBefore(const QString &path, const FileState &s,
                     const std::vector<std::pair<uint32_t, QByteArray>> &rows, uint64_t rowsAt,
                     uint64_t rowLength)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto holds = [fd](const QByteArray &bytes, uint64_t at) {
        QByteArray now(bytes.size(), Qt::Uninitialized);
        return preadAll(fd, now.data(), size_t(now.size()), off_t(at)) && now == bytes;
    };
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && uint64_t(st.st_size) == s.size && holds(s.head, 0) &&
                holds(s.tail, s.tailAt);
    for (const auto &[recno, bytes] : rows)
        same = same && holds(bytes, rowsAt + uint64_t(recno) * rowLength);
    ::close(fd);
    return same;
}

void restoreFile(const QString &path, const FileState &s,
                 const std::vector<std::pair<uint32_t, QByteArray>> &rows, uint64_t rowsAt,
                 uint64_t rowLength)
{
    const int fd = ::open(encoded(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // A file that may not be written but was not changed either needs nothing: the rollback
        // goes on and the journal goes, so the next save is not refused.
        const int err = errno;
        if (alreadyAsBefore(path, s, rows, rowsAt, rowLength))
            return;
        errno = err;
        throw journalError(path, QStringLiteral("impossibile ripristinare (%1)").arg(errnoText()));
    }
    bool ok = true;
    for (const auto &[recno, bytes] : rows) {
        if (!ok)
            break;
        faults::point();
        ok = pwriteAll(fd, bytes.constData(), size_t(bytes.size()),
                       off_t(rowsAt + uint64_t(recno) * rowLength));
    }
    if (ok) {
        faults::point();
        ok = ::ftruncate(fd, off_t(s.size)) == 0;
    }
    if (ok && !s.tail.isEmpty()) {
        faults::point();
        ok = pwriteAll(fd, s.tail.constData(), size_t(s.tail.size()), off_t(s.tailAt));
    }
    if (ok && !s.head.isEmpty()) {
        faults::point();
        ok = pwriteAll(fd, s.head.constData(), size_t(s.head.size()), 0);
    }
    if (ok) {
        faults::point();
        ok = ::fsync(fd) == 0;
    }
    const int err = errno;
    struct stat written {};
    if (::fstat(fd, &written) == 0)
        noteFileWrite(written.st_dev, written.st_ino);
    ::close(fd);
    errno = err;
    if (!ok)
        throw journalError(path, QStringLiteral("ripristino non riuscito (%1)").arg(errnoText()));
}

namespace {
bool outsideProgram(const QString &folder, const QString &target)
{
    const QString program = QFileInfo(absoluteFolder(folder)).absolutePath();
    return !target.startsWith(program + QLatin1Char('/'));
}
} // namespace

QString outsideWhy(const QString &folder, const QString &target, const DbError &e)
{
    if (!outsideProgram(folder, target))
        return {};
    const QString where = QFileInfo(target).absolutePath();
    QString why = QStringLiteral("la cartella \"%1\" non è raggiungibile").arg(QDir::toNativeSeparators(where));
    if (QFileInfo(where).isDir()) {
        why = e.message();
        if (why.endsWith(QLatin1Char('.')))
            why.chop(1);
    }
    return why;
}

void undo(const QString &folder, const Plan &plan, std::vector<NotRestored> *outside)
{
    std::exception_ptr failure;
    for (const auto &[id, w] : plan.files) {
        try {
            restoreWhole(folder, w);
        } catch (const DbError &e) {
            const QString target = replacedPath(folder, w.name);
            const QString why = outside ? outsideWhy(folder, target, e) : QString();
            if (!why.isEmpty())
                outside->push_back({QDir::toNativeSeparators(target), why, w});
            else if (!failure)
                failure = std::current_exception();
        }
    }
    // An emptied table's old file, when the commit had renamed it aside, takes its name back
    // (over the new one, or where none is yet); then it is put right as any other.
    bool renamed = false;
    for (const auto &[id, t] : plan.tables) {
        if (t.kept.isEmpty())
            continue;
        const QString kept = inFolder(folder, t.kept);
        faults::point();
        if (::rename(encoded(kept).constData(), encoded(inFolder(folder, t.dbf.name)).constData()) == 0)
            renamed = true;
        else if (errno != ENOENT)
            throw journalError(kept, QStringLiteral("impossibile ripristinare (%1)").arg(errnoText()));
    }
    if (renamed) {
        faults::point();
        syncFolderOrThrow(folder);
    }
    for (const auto &[id, t] : plan.tables) {
        uint64_t headerLength = 0;
        uint64_t recordLength = 0;
        if (t.dbf.head.size() >= 12) {
            const auto *h = reinterpret_cast<const unsigned char *>(t.dbf.head.constData());
            headerLength = uint64_t(h[8]) | uint64_t(h[9]) << 8;
            recordLength = uint64_t(h[10]) | uint64_t(h[11]) << 8;
        }
        if (!t.dbfUntouched)
            restoreFile(inFolder(folder, t.dbf.name), t.dbf, t.rows, headerLength, recordLength);
        if (t.hasMemo)
            restoreFile(inFolder(folder, t.dbt.name), t.dbt, {}, 0, 0);
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace db::journal
