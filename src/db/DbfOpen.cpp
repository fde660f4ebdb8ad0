// Opening a table: its header, its rows, and putting right an end left by a kill or a cut copy.
#include "DbfHeader.h"
#include "DbfImpl.h"

#include <QSet>

#include <atomic>
#include <map>
#include <thread>

namespace db {

namespace {

// Runs work(from, step) on up to four threads when there is enough of it (`many`), else on this one.
template <class Work>
void spreadOverCores(bool many, const Work &work)
{
    const size_t workers = many ? std::min<size_t>(4, std::max(1u, std::thread::hardware_concurrency())) : 1;
    std::vector<std::thread> threads;
    for (size_t w = 1; w < workers; ++w)
        threads.emplace_back(work, w, workers);
    work(0, workers);
    for (auto &t : threads)
        t.join();
}

} // namespace

void DbfFile::Impl::load(const QString &dbfPath, bool ro, Settle settle)
{
    loadHeader(dbfPath, ro, settle);
    loadRows();
}

void DbfFile::Impl::loadHeader(const QString &dbfPath, bool ro, Settle settle)
{
    path = dbfPath;
    nativePath = QFile::encodeName(dbfPath);
    name = QFileInfo(dbfPath).completeBaseName().toUpper();
    readOnly = ro;
    fd = ::open(QFile::encodeName(path).constData(), (ro ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0 && !ro && (errno == EACCES || errno == EROFS)) {
        readOnly = fellBack = true;
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        fail(QStringLiteral("impossibile aprire il file (%1)").arg(errnoText()));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        fail(QStringLiteral("non è un file"));
    const uint64_t fileSize = uint64_t(st.st_size);
    DbfHeader header;
    QString why;
    if (!readDbfHeader(fd, fileSize, header, why))
        fail(why);
    version = header.version;
    count = header.count;
    headerLength = header.headerLength;
    recordLength = header.recordLength;
    fields = std::move(header.fields);
    for (size_t i = 0; i < fields.size(); ++i)
        byName.insert(fields[i].name, int(i));
    if (count > kMaxRecords)
        fail(QStringLiteral("numero di righe non valido (%1)").arg(count));
    head.resize(headerLength);
    if (!preadAll(fd, head.data(), size_t(headerLength), 0))
        fail(QStringLiteral("errore di lettura (%1)").arg(errnoText()));
    settleEnd(st, settle);
}

// The header's row count and the rows in the file can disagree after a kill or a cut copy, or
// while another program writes the file. An append writes its row before the count, so complete
// rows past the count are rows (dBASE readers show them) and are counted, never overwritten: an
// opening puts that right. A file ending inside a row keeps its complete rows; the bytes of the
// cut row go to a side file so that nothing is thrown away. A file shorter than its count is a
// copy under way (a copy writes the header first, and may pause for as long as a slow share
// takes): it is read, never written nor cut, until it agrees with its header or the owner asks
// for it to be mended.
void DbfFile::Impl::settleEnd(const struct stat &st, Settle settle)
{
    const uint64_t fileSize = uint64_t(st.st_size);
    const uint64_t rl = uint64_t(recordLength);
    const uint64_t complete = (fileSize - uint64_t(headerLength)) / rl;
    auto startsRow = [&](uint64_t at) {
        char flag = 0;
        return preadAll(fd, &flag, 1, off_t(at)) && (flag == ' ' || flag == '*');
    };
    uint32_t rows = count;
    if (complete < count) {
        rows = uint32_t(complete);
    } else {
        while (rows < complete && rows < kMaxRecords && startsRow(headerLength + rows * rl))
            ++rows;
    }
    const uint64_t end = uint64_t(headerLength) + rows * rl;
    const uint64_t rest = fileSize - end;
    // What follows the rows: nothing, the end-of-file mark, or (left alone) other programs' junk;
    // a piece shorter than a row that starts as rows do is a row cut short.
    const bool cut = rest > 0 && (rows < count || (rest < rl && startsRow(end)));
    if (rows == count && !cut)
        return;
    // An append between its row and its count is put right at once on opening; anything else
    // only when the owner asks.
    const bool appendUnfinished = rows >= count;
    const bool mend = settle == Settle::Mend || (settle == Settle::Open && appendUnfinished);
    if (readOnly || !mend) {
        count = rows; // put right when the table is next opened for writing, or mended
        beingWritten = !mend;
        return;
    }
    if (cut) {
        QByteArray bytes(qsizetype(rest), Qt::Uninitialized);
        if (!preadAll(fd, bytes.data(), size_t(rest), off_t(end)))
            fail(QStringLiteral("errore di lettura (%1)").arg(errnoText()));
        // The end-of-file mark alone is no piece of a row: nothing to set aside.
        if (bytes != QByteArray(1, '\x1A'))
            cutPath = setAside(bytes);
        const char eof = 0x1A;
        if (::ftruncate(fd, off_t(end)) != 0 || !pwriteAll(fd, &eof, 1, off_t(end)))
            fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    }
    count = rows;
    writeHeaderCount();
    ::fsync(fd);
    repaired = true;
}

// Writes the bytes of a cut row beside the table ("VENDITE.CUT", then "VENDITE-2.CUT", ...).
QString DbfFile::Impl::setAside(const QByteArray &bytes) const
{
    const QFileInfo fi(path);
    for (int n = 1;; ++n) {
        const QString side = fi.dir().filePath(name + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) +
                                               QStringLiteral(".CUT"));
        const int sfd =
            ::open(QFile::encodeName(side).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (sfd < 0 && errno == EEXIST)
            continue;
        if (sfd < 0)
            throw fileError(side, QStringLiteral("impossibile creare il file (%1)").arg(errnoText()));
        // The side file and its name are on disk before the table is cut.
        const bool ok = pwriteAll(sfd, bytes.constData(), size_t(bytes.size()), 0) && ::fsync(sfd) == 0 &&
                        syncFolder(fi.absolutePath());
        ::close(sfd);
        if (!ok)
            throw fileError(side, QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
        return side;
    }
}

void DbfFile::Impl::loadRows()
{
    // A big table is read by a few threads at once: most of the time goes into the kernel
    // preparing and filling pages, which spreads over cores.
    const size_t nBlocks = (size_t(count) + kBlockRows - 1) / kBlockRows;
    blocks.resize(nBlocks);
    std::atomic<bool> readFailed{false};
    std::atomic<int> readErrno{0};
    std::atomic<uint32_t> deleted{0};
    std::atomic<bool> mappedAny{false};
    auto readBlocks = [&](size_t from, size_t step) {
        try {
            for (size_t b = from; b < nBlocks && !readFailed; b += step) {
                const uint32_t first = uint32_t(b) * kBlockRows;
                const uint32_t n = std::min(kBlockRows, count - first);
                const size_t bytes = size_t(n) * size_t(recordLength);
                const size_t rl = size_t(recordLength);
                if (n == kBlockRows) {
                    Block mapped(fd, off_t(headerLength) + off_t(first) * off_t(rl), recordLength);
                    if (mapped.data) {
                        // Its deleted rows are counted when first asked (building a tag counts
                        // them on the way): the rows are not walked just for that. Its pages
                        // follow the file, so its fingerprint is taken now.
                        for (uint32_t r = 0; r < n; ++r)
                            mapped.sum += rowPrint(mapped.data + size_t(r) * rl, rl, first + r);
                        mappedAny = true;
                        blocks[b] = std::move(mapped);
                        continue;
                    }
                }
                Block blk(recordLength, bytes, count >= kBlockRows);
                // Read in pieces that stay in the cache, so the deleted rows are counted on the
                // way: a pack or a scan asks for the count later without walking the rows again.
                const size_t piece = std::max<size_t>(1, (256u << 10) / rl) * rl;
                uint32_t marked = 0;
                for (size_t done = 0; done < bytes && !readFailed; done += piece) {
                    const size_t len = std::min(piece, bytes - done);
                    if (!preadAll(fd, blk.data + done, len,
                                  off_t(headerLength) + off_t(first) * off_t(rl) + off_t(done))) {
                        readErrno = errno;
                        readFailed = true;
                    }
                    for (size_t at = done; at < done + len; at += rl)
                        marked += blk.data[at] == '*';
                }
                deleted += marked;
                blocks[b] = std::move(blk);
            }
        } catch (...) {
            readErrno = ENOMEM;
            readFailed = true;
        }
    };
    spreadOverCores(nBlocks >= 8, readBlocks);
    if (readFailed) {
        errno = readErrno;
        fail(QStringLiteral("errore di lettura (%1)").arg(errnoText()));
    }
    deletedRows = mappedAny ? -1 : int64_t(deleted);

    if (hasBlobs(fields))
        openMemo();
    remember();
}

// The memo file of a table with memo columns. A memo file that is missing or has no header, or a
// row pointing past its end, does not stop the table from being read: those memos read empty and
// the damage is kept for the owner to be told (DbfFile::memoDamage).
void DbfFile::Impl::openMemo()
{
    const QString found = findMemoFile(path);
    memoName = found.isEmpty() ? memoPathFor(path) : found;
    if (found.isEmpty()) {
        memoUnusable = QStringLiteral("file dei memo mancante");
        memoMendable = true;
        return;
    }
    const int mfd = ::open(QFile::encodeName(found).constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (mfd < 0) {
        memoUnusable = QStringLiteral("impossibile aprire il file dei memo (%1)").arg(errnoText());
        return;
    }
    struct stat ms {};
    ::fstat(mfd, &ms);
    unsigned char mh[32];
    const bool dbase3 = version == 0x83;
    uint32_t bs = kDbtBlock;
    const bool headed = ms.st_size >= 24 && preadAll(mfd, mh, sizeof mh, 0);
    if (headed && !dbase3 && le16(mh + 20) >= 64 && le16(mh + 20) % 64 == 0)
        bs = le16(mh + 20);
    const uint64_t dbtSize = uint64_t(ms.st_size);
    if (!headed || (dbtSize < bs && dbtSize < kDbtBlock)) {
        ::close(mfd);
        memoUnusable = QStringLiteral("file dei memo troncato: manca l'intestazione");
        memoMendable = true; // shorter than its header: it holds no memo
        return;
    }
    dbtPath = found;
    dbtFd = mfd;
    nextBlock = le32(mh);
    dbase3Memo = dbase3;
    blockSize = bs;
    const uint64_t blocksInFile = (dbtSize + blockSize - 1) / blockSize;
    // A next free block behind the file's end or far past it (a header claiming 4,294,967,295
    // blocks, which would refuse every new memo) is taken from the file's length.
    if (nextBlock < 1 || nextBlock < blocksInFile || uint64_t(nextBlock) > blocksInFile + 1)
        nextBlock = uint32_t(std::min<uint64_t>(std::max<uint64_t>(blocksInFile, 1), 0xFFFFFFFFu));
    // Every memo a row points at must lie inside the memo file: a dBASE IV memo with its length.
    for (uint32_t r = 0; r < count; ++r) {
        const char *rec = row(r);
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDef &f = fields[i];
            if (!f.isBlob())
                continue;
            const uint32_t b = cell::blockNumber(rec, f);
            if (b == 0)
                continue;
            const uint64_t at = uint64_t(b) * blockSize;
            unsigned char head[8];
            if (at >= dbtSize)
                noteBadMemo(r, int(i), b, false);
            else if (!dbase3Memo && at + 8 <= dbtSize && preadAll(dbtFd, head, 8, off_t(at)) && head[0] == 0xFF &&
                     head[1] == 0xFF && head[2] == 0x08 && head[3] == 0x00 && at + le32(head + 4) > dbtSize)
                noteBadMemo(r, int(i), b, true);
        }
    }
}

void DbfFile::Impl::writeHeaderCount()
{
    unsigned char h[7];
    todayYmd(h);
    put32(h + 3, count);
    if (!pwriteAll(fd, h, sizeof h, 1))
        fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    if (head.size() >= 8)
        std::memcpy(head.data() + 1, h, sizeof h);
}

DbfFile::DbfFile() : d(std::make_unique<Impl>()) {}
DbfFile::~DbfFile() = default;

bool DbfFile::repairEnd(const QString &dbfPath, QString *cutFile, bool mend)
{
    Impl check;
    check.loadHeader(dbfPath, false, mend ? Impl::Settle::Mend : Impl::Settle::Open);
    if (cutFile)
        *cutFile = check.cutPath;
    return check.repaired;
}

bool DbfFile::scanRows(const QString &dbfPath, const RowReader &row)
{
    Impl scan;
    scan.loadHeader(dbfPath, false);
    const size_t rl = size_t(scan.recordLength);
    const size_t perPiece = std::max<size_t>(1, (256u << 10) / rl);
    std::vector<char> buf(perPiece * rl);
    for (uint32_t first = 0; first < scan.count;) {
        const uint32_t n = uint32_t(std::min<size_t>(perPiece, scan.count - first));
        if (!preadAll(scan.fd, buf.data(), n * rl, off_t(scan.headerLength) + off_t(first) * off_t(rl)))
            scan.fail(QStringLiteral("errore di lettura (%1)").arg(errnoText()));
        for (uint32_t i = 0; i < n; ++i)
            if (!row(scan.fields, first + i, buf.data() + i * rl))
                return scan.repaired;
        first += n;
    }
    return scan.repaired;
}

bool DbfFile::anyDeleted(const QString &dbfPath, bool *repaired)
{
    Impl scan;
    scan.loadHeader(dbfPath, false);
    if (repaired)
        *repaired = scan.repaired;
    const size_t rl = size_t(scan.recordLength);
    const size_t perPiece = std::max<size_t>(1, (256u << 10) / rl);
    const size_t pieces = (size_t(scan.count) + perPiece - 1) / perPiece;
    std::atomic<bool> found{false};
    std::atomic<bool> readFailed{false};
    std::atomic<int> readErrno{0};
    auto look = [&](size_t from, size_t step) {
        std::vector<char> buf(perPiece * rl);
        for (size_t p = from; p < pieces && !found && !readFailed; p += step) {
            const size_t first = p * perPiece;
            const size_t n = std::min(perPiece, size_t(scan.count) - first);
            if (!preadAll(scan.fd, buf.data(), n * rl, off_t(scan.headerLength) + off_t(first * rl))) {
                readErrno = errno;
                readFailed = true;
                return;
            }
            for (size_t at = 0; at < n * rl; at += rl)
                if (buf[at] == '*') {
                    found = true;
                    return;
                }
        }
    };
    // Most of the time goes into the kernel copying pages, which spreads over cores.
    spreadOverCores(pieces >= 64, look);
    if (readFailed && !found) {
        errno = readErrno;
        scan.fail(QStringLiteral("errore di lettura (%1)").arg(errnoText()));
    }
    return found;
}

bool DbfFile::repaired() const
{
    return d->repaired;
}

QString DbfFile::cutFile() const
{
    return d->cutPath;
}

std::unique_ptr<DbfFile> DbfFile::open(const QString &dbfPath, bool readOnly)
{
    std::unique_ptr<DbfFile> f(new DbfFile);
    f->d->load(dbfPath, readOnly);
    return f;
}

void DbfFile::create(const QString &dbfPath, const std::vector<FieldDef> &fieldsIn)
{
    const std::vector<FieldDef> fields = normalised(fieldsIn, dbfPath);
    if (QFileInfo::exists(dbfPath))
        throw fileError(dbfPath, QStringLiteral("il file esiste già"));
    const bool memo = hasBlobs(fields);
    std::vector<unsigned char> header = buildHeader(fields, memo ? 0x8B : 0x03, 0);
    header.push_back(0x1A);
    if (memo) {
        const QString dbt = memoPathFor(dbfPath);
        const int mfd = openOrThrow(dbt, O_WRONLY | O_CREAT | O_TRUNC,
                                    QStringLiteral("impossibile creare il file dei memo"));
        const std::vector<unsigned char> mh = dbtHeader(dbfPath, 1);
        const bool ok = pwriteAll(mfd, mh.data(), mh.size(), 0);
        ::close(mfd);
        if (!ok)
            throw fileError(dbt, QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    }
    const int fd =
        openOrThrow(dbfPath, O_WRONLY | O_CREAT | O_EXCL, QStringLiteral("impossibile creare il file"));
    const bool ok = pwriteAll(fd, header.data(), header.size(), 0);
    ::close(fd);
    if (!ok)
        throw fileError(dbfPath, QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
}

} // namespace db
