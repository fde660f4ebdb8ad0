#pragma once

// What the units of the file layer share: byte helpers, the header's layout and the state of one
// open table.

#include "Dbf.h"
#include "FileIo.h"
#include "Journal.h"
#include "MappedPages.h"
#include "WriteMarks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace dbfio {

inline constexpr int kDbtBlock = 512;
inline constexpr uint32_t kMaxRecords = 0x7FFFFFFF;

// A failed write the shop owner can act on is said in plain words, the others name the file.
inline DbError fileError(const QString &path, const QString &what)
{
    if (what.startsWith(QLatin1String("errore di scrittura")) ||
        what.startsWith(QLatin1String("scrittura su disco")))
        if (auto trouble = writeTrouble())
            return *trouble;
    return DbError(QStringLiteral("Tabella %1: %2").arg(QDir::toNativeSeparators(path), what));
}

inline uint16_t le16(const unsigned char *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void put16(unsigned char *p, uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}
inline void put32(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (v >> (8 * i)) & 0xFF;
}

// The memo file beside a table, whatever the case of its name.
inline QString findMemoFile(const QString &dbfPath)
{
    const QFileInfo fi(dbfPath);
    const QString base = fi.completeBaseName();
    const QString exact = fi.dir().filePath(base + (fi.suffix() == QLatin1String("dbf") ? ".dbt" : ".DBT"));
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = fi.dir().entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : entries) {
        if (e.size() == base.size() + 4 && e.startsWith(base, Qt::CaseInsensitive) &&
            e.endsWith(QLatin1String(".dbt"), Qt::CaseInsensitive))
            return fi.dir().filePath(e);
    }
    return {};
}

inline QString memoPathFor(const QString &dbfPath)
{
    const QFileInfo fi(dbfPath);
    return fi.dir().filePath(fi.completeBaseName() + (fi.suffix() == QLatin1String("dbf") ? ".dbt" : ".DBT"));
}

inline void todayYmd(unsigned char *p)
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    p[0] = static_cast<unsigned char>(tm.tm_year % 256); // years since 1900, as dBASE counts
    p[1] = static_cast<unsigned char>(tm.tm_mon + 1);
    p[2] = static_cast<unsigned char>(tm.tm_mday);
}

inline std::vector<unsigned char> buildHeader(const std::vector<FieldDef> &fields, unsigned char version,
                                       uint32_t count)
{
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    int recordLength = 1;
    for (const FieldDef &f : fields)
        recordLength += f.width;
    std::vector<unsigned char> h(size_t(headerLength), 0);
    h[0] = version;
    todayYmd(&h[1]);
    put32(&h[4], count);
    put16(&h[8], uint32_t(headerLength));
    put16(&h[10], uint32_t(recordLength));
    h[29] = 0x57; // language driver: Windows ANSI (code page 1252)
    for (size_t i = 0; i < fields.size(); ++i) {
        unsigned char *d = &h[32 + 32 * i];
        const QByteArray name = fields[i].name.toUpper().toLatin1().left(10);
        std::memcpy(d, name.constData(), size_t(name.size()));
        d[11] = static_cast<unsigned char>(fields[i].type);
        d[16] = static_cast<unsigned char>(fields[i].width);
        d[17] = static_cast<unsigned char>(fields[i].isNumber() ? fields[i].decimals : 0);
    }
    h[size_t(headerLength) - 1] = 0x0D;
    return h;
}

// The width the format gives a kind whatever a definition says; 0 for C, N and F.
inline int fixedWidth(FieldType t)
{
    switch (t) {
    case FieldType::Logical:
        return 1;
    case FieldType::Date:
        return 8;
    case FieldType::Memo:
    case FieldType::Binary:
        return 10;
    default:
        return 0;
    }
}

inline std::vector<FieldDef> normalised(std::vector<FieldDef> fields, const QString &path)
{
    int offset = 1;
    QSet<QString> seen;
    for (FieldDef &f : fields) {
        f.name = f.name.toUpper();
        if (f.name.isEmpty() || f.name.size() > 10)
            throw fileError(path, QStringLiteral("nome di colonna non valido \"%1\"").arg(f.name));
        if (seen.contains(f.name))
            throw fileError(path, QStringLiteral("colonna \"%1\" ripetuta").arg(f.name));
        seen.insert(f.name);
        if (const int fissa = fixedWidth(f.type))
            f.width = fissa;
        if (!f.isNumber())
            f.decimals = 0;
        else if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
            throw fileError(path, QStringLiteral("decimali non validi per la colonna \"%1\"").arg(f.name));
        if (f.width < 1 || f.width > 254)
            throw fileError(path, QStringLiteral("larghezza non valida per la colonna \"%1\"").arg(f.name));
        f.offset = offset;
        offset += f.width;
    }
    if (fields.empty())
        throw fileError(path, QStringLiteral("una tabella ha almeno una colonna"));
    if (offset > 65535)
        throw fileError(path, QStringLiteral("riga troppo lunga"));
    return fields;
}

inline bool hasBlobs(const std::vector<FieldDef> &fields)
{
    return std::any_of(fields.begin(), fields.end(), [](const FieldDef &f) { return f.isBlob(); });
}

inline std::vector<unsigned char> dbtHeader(const QString &dbfPath, uint32_t nextFree)
{
    std::vector<unsigned char> h(kDbtBlock, 0);
    put32(&h[0], nextFree);
    const QByteArray name = QFileInfo(dbfPath).completeBaseName().toUpper().toLatin1().left(8);
    std::memcpy(&h[8], name.constData(), size_t(name.size()));
    put16(&h[20], kDbtBlock);
    return h;
}

inline int openOrThrow(const QString &path, int flags, const QString &what)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        throw fileError(path, what + QStringLiteral(" (") + errnoText() + QLatin1Char(')'));
    return fd;
}

// A fingerprint of one row at its place: the sum of a block's rows says whether the file still
// holds them, where the block's pages follow the file and cannot be compared with it.
inline uint64_t rowPrint(const char *p, size_t n, uint32_t recno)
{
    constexpr uint64_t k[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                               0xD6E8FEB86659FD93ull};
    uint64_t lane[4] = {k[0] ^ recno, k[1] + recno, k[2] ^ (uint64_t(recno) << 32), k[3]};
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int j = 0; j < 4; ++j) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * size_t(j), 8);
            lane[j] = (lane[j] ^ w) * (k[j] | 1);
        }
    uint64_t tail = 0xCBF29CE484222325ull;
    for (; i < n; ++i)
        tail = (tail ^ static_cast<unsigned char>(p[i])) * 0x100000001B3ull;
    uint64_t h = lane[0] ^ (lane[1] << 1 | lane[1] >> 63) ^ (lane[2] << 2 | lane[2] >> 62) ^
                 (lane[3] << 3 | lane[3] >> 61) ^ (tail * k[1]) ^ n;
    h ^= h >> 32;
    h *= k[3];
    h ^= h >> 29;
    h *= k[0];
    return h ^ (h >> 32);
}

inline bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}


} // namespace dbfio

using namespace dbfio;

struct DbfFile::Impl {
    QString path;
    QString dbtPath;
    QString name;
    int fd = -1;
    int dbtFd = -1;
    bool readOnly = false;
    bool fellBack = false; // read-only because the system refused writing, not asked
    unsigned char version = 0x03;
    int headerLength = 0;
    int recordLength = 0;
    uint32_t count = 0;
    std::vector<FieldDef> fields;
    QHash<QString, int> byName;
    // The rows as on disk, in blocks of 16384 rows. A block whose rows are all in the file when
    // it is opened maps the file's pages privately in place: they are shared with the system's
    // cache of the file, and a page becomes the table's own copy only when a row on it is written,
    // so opening a table of a million lines neither copies nor clears its hundreds of megabytes.
    // The other blocks (the last, partly filled one, and those added by appends) are private
    // mappings of their full size whose pages appear as rows are read or appended: growing never
    // copies rows, and a big table gets its pages in place (huge ones where the kernel offers
    // them). A file-backed block never holds rows past the end of the file: emptying the table
    // lets go of it first.
    static constexpr uint32_t kShift = 14;
    static constexpr uint32_t kBlockRows = 1u << kShift;
    struct Block {
        char *data = nullptr;
        size_t bytes = 0;
        void *base = nullptr; // the mapping, page aligned
        size_t mapped = 0;
        bool fileBacked = false;
        bool written = false; // some row changed in memory since the mapping (file-backed blocks)
        int slot = -1;        // watched for reads past a cut end (file-backed blocks)
        uint64_t sum = 0;     // file-backed blocks: the sum of rowPrint over the rows held
        Block() = default;
        Block(int recordLength, size_t filled, bool large) : bytes(size_t(kBlockRows) * size_t(recordLength))
        {
            void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            data = static_cast<char *>(p);
            base = p;
            mapped = bytes;
#ifdef MADV_HUGEPAGE
            if (large)
                ::madvise(data, bytes, MADV_HUGEPAGE);
#endif
            if (filled > 0) {
                constexpr int kPopulateWrite = 23; // MADV_POPULATE_WRITE, Linux 5.14
                const size_t page = size_t(::sysconf(_SC_PAGESIZE));
                ::madvise(data, (filled + page - 1) / page * page, kPopulateWrite);
            }
        }
        // The block of rows starting `at` bytes into the file `fd`, every one of them in the file.
        // `data` stays null when the system refuses the mapping.
        Block(int fd, off_t at, int recordLength) : bytes(size_t(kBlockRows) * size_t(recordLength))
        {
            const off_t page = off_t(::sysconf(_SC_PAGESIZE));
            const off_t start = at / page * page;
            mapped = size_t(at - start) + bytes;
            void *p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, start);
            if (p == MAP_FAILED) {
                mapped = 0;
                return;
            }
            slot = mapped::watch(p, mapped);
            if (slot < 0) {
                ::munmap(p, mapped);
                mapped = 0;
                return;
            }
            // The pages are mapped for reading at once (a populate for writing would copy them
            // all); a page is copied when a row on it is first written.
            constexpr int kPopulateRead = 22; // MADV_POPULATE_READ, Linux 5.14
            ::madvise(p, mapped, kPopulateRead);
            base = p;
            data = static_cast<char *>(p) + (at - start);
            fileBacked = true;
        }
        Block(Block &&o) noexcept
        {
            *this = std::move(o);
        }
        Block &operator=(Block &&o) noexcept
        {
            std::swap(data, o.data);
            std::swap(bytes, o.bytes);
            std::swap(base, o.base);
            std::swap(mapped, o.mapped);
            std::swap(fileBacked, o.fileBacked);
            std::swap(written, o.written);
            std::swap(slot, o.slot);
            std::swap(sum, o.sum);
            return *this;
        }
        ~Block()
        {
            mapped::unwatch(slot);
            if (base)
                ::munmap(base, mapped);
        }
    };
    std::vector<Block> blocks;
    char *row(uint32_t r) const
    {
        return blocks[r >> kShift].data + size_t(r & (kBlockRows - 1)) * size_t(recordLength);
    }
    // A row changes in memory: its block no longer holds what the file holds, and a block whose
    // pages follow the file keeps its fingerprint.
    void putRow(uint32_t r, const char *data)
    {
        Block &b = blocks[r >> kShift];
        char *at = row(r);
        if (b.fileBacked)
            b.sum += rowPrint(data, size_t(recordLength), r) - rowPrint(at, size_t(recordLength), r);
        b.written = true;
        std::memcpy(at, data, size_t(recordLength));
    }
    void putFlag(uint32_t r, char flag)
    {
        std::vector<char> changed(row(r), row(r) + recordLength);
        changed[0] = flag;
        putRow(r, changed.data());
    }
    // Whether the file still holds the header and the rows the engine left in it (rows a save
    // keeps in memory until its commit aside): asked when the file's change time moved and its
    // size and time of last write did not.
    // `undo`: the open save's before-images of the table's rows (nullptr when it wrote none): a
    // row the save changed in memory must still be in the file as it was before.
    bool holdsFileRows(const Journal::TableUndo *undo) const;
    // The file as `now` shows it is no longer the one the engine left (its identity aside).
    bool changedSince(const struct stat &now, const Journal::TableUndo *undo) const;
    void makeRoom(uint32_t r)
    {
        while ((r >> kShift) >= blocks.size())
            blocks.emplace_back(recordLength, 0, count >= kBlockRows);
    }
    // Rows marked deleted; counted when first asked (or told by a pass that reads every row).
    mutable int64_t deletedRows = -1;
    void countDeleted(int delta)
    {
        if (deletedRows >= 0)
            deletedRows += delta;
    }
    // Memo file.
    QString memoName; // as messages name it, also when it cannot be used
    // The memo file cannot be used (missing, no header, not to be opened): why. Every memo reads
    // empty and none is written; a missing or headerless one (`memoMendable`) is replaced by a
    // fresh one when the memos are mended.
    QString memoUnusable;
    bool memoMendable = false;
    // Memos the rows point at that lie past the end of the memo file (or run past it), found when
    // the rows were read: each reads empty.
    struct BadMemo {
        uint32_t row;
        int field;
        uint32_t block;
        bool runsPast; // the block is in the file, the memo's length goes past its end
    };
    std::vector<BadMemo> badMemos;
    QSet<uint32_t> badBlocks;
    QSet<quint64> badCells; // row << 16 | field
    void noteBadMemo(uint32_t row, int field, uint32_t block, bool runsPast)
    {
        badMemos.push_back({row, field, block, runsPast});
        badBlocks.insert(block);
        badCells.insert(quint64(row) << 16 | quint64(field));
    }
    bool memoBad(uint32_t row, int field) const
    {
        return !memoUnusable.isEmpty() || badCells.contains(quint64(row) << 16 | quint64(field));
    }
    bool blankBadMemos = false; // the rewrite under way leaves those pointers blank
    void openMemo();
    bool dbase3Memo = false;
    uint32_t blockSize = kDbtBlock;
    uint32_t nextBlock = 1;
    // What the file looked like after our last write, to notice outside changes.
    mutable struct stat seen {};
    // The header as the file holds it since the engine last read or wrote it.
    QByteArray head;
    // The end of the file disagrees with the header's count: another program is still writing
    // it (a copy under way), or left it so. Read as far as it holds complete rows, never written.
    bool beingWritten = false;
    QByteArray nativePath; // the path as the system takes it, looked at on every read
    Journal *journal = nullptr;
    // Changed behind the program's back, found in a save that had written the table: kept until
    // the table is read again.
    bool changedNoted = false;
    bool verifiedInSave = false; // looked at since the save began, before its first write
    // A read of a mapped page of this table met the end of a file cut short.
    mutable uint64_t cutsSeen = 0;
    bool cutUnder() const
    {
        const uint64_t now = mapped::cuts();
        if (now == cutsSeen)
            return false;
        for (const Block &b : blocks)
            if (b.fileBacked && mapped::cut(b.slot))
                return true;
        cutsSeen = now;
        return false;
    }

    ~Impl()
    {
        closeFiles();
    }
    void closeFiles()
    {
        if (fd >= 0)
            ::close(fd);
        if (dbtFd >= 0)
            ::close(dbtFd);
        fd = dbtFd = -1;
    }
    [[noreturn]] void fail(const QString &what) const
    {
        throw fileError(path, what);
    }
    [[noreturn]] void failMemo(const QString &what) const
    {
        throw fileError(dbtPath.isEmpty() ? memoName : dbtPath, what);
    }
    void checkWritable() const
    {
        if (readOnly)
            fail(QStringLiteral("file in sola lettura"));
        if (beingWritten)
            throw beingWrittenError(
                path, QStringLiteral("nulla è stato scritto; ripetere l'operazione tra qualche istante."));
    }
    // Inside a transaction, row writes wait in memory for the commit, when the journal that undoes
    // them is already on disk: rows changed in place, and every row from `appendedFrom` on.
    std::vector<uint32_t> dirty;
    uint32_t appendedFrom = UINT32_MAX;
    bool emptied = false; // the file is written afresh at the commit
    void markDirty(uint32_t recno)
    {
        if (recno < appendedFrom)
            dirty.push_back(recno);
    }
    // Outside a transaction a row that points at new memo blocks reaches the file only once
    // those blocks are on disk: a power cut never leaves a row pointing past the memo file.
    bool memoUnsynced = false;
    void syncMemo()
    {
        if (!memoUnsynced)
            return;
        faults::point();
        if (::fdatasync(dbtFd) != 0)
            failMemo(QStringLiteral("scrittura su disco non riuscita (%1)").arg(errnoText()));
        memoUnsynced = false;
    }
    void refuseInTransaction() const
    {
        if (journal)
            fail(QStringLiteral("operazione non consentita durante un salvataggio"));
    }
    void remember()
    {
        if (::fstat(fd, &seen) == 0)
            noteFileWrite(seen.st_dev, seen.st_ino); // readers keeping an index of the rows drop it
    }
    // Set when opening put the end of the file right; cutPath names the side file of cut bytes.
    bool repaired = false;
    QString cutPath;

    // When an end that disagrees with the header's count is put right (see settleEnd).
    enum class Settle {
        Open,    // opening: an append left unfinished; a file shorter than its header is left so
        Running, // reading again while the program runs: nothing
        Mend,    // the owner asks for it ("Verifica"): every end
    };
    void load(const QString &dbfPath, bool ro, Settle settle = Settle::Open);
    void loadHeader(const QString &dbfPath, bool ro, Settle settle = Settle::Open);
    void loadRows();
    void settleEnd(const struct stat &st, Settle settle);
    QString setAside(const QByteArray &bytes) const;
    void writeHeaderCount();
    // The rows from `from` to the end, where they lie, and the end-of-file mark.
    std::vector<iovec> rowPieces(uint32_t from);
    void writeEmptied();
};

} // namespace db
