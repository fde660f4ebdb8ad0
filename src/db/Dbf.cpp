// The dBASE file layer: rows held in memory as on disk, write-through, memo blocks, rewrites.
#include "DbfImpl.h"

#include <QSet>

#include <atomic>
#include <thread>

namespace db {

const QString &DbfFile::path() const
{
    return d->path;
}
QString DbfFile::tableName() const
{
    return d->name;
}
QString DbfFile::memoPath() const
{
    return d->dbtPath;
}
const std::vector<FieldDef> &DbfFile::fields() const
{
    return d->fields;
}

int DbfFile::fieldIndex(const QString &name) const
{
    auto it = d->byName.constFind(name);
    if (it != d->byName.constEnd())
        return it.value();
    it = d->byName.constFind(name.trimmed().toUpper());
    return it != d->byName.constEnd() ? it.value() : -1;
}

int DbfFile::recordLength() const
{
    return d->recordLength;
}
uint32_t DbfFile::recordCount() const
{
    return d->count;
}
uint32_t DbfFile::deletedCount() const
{
    if (d->deletedRows < 0) {
        uint32_t n = 0;
        for (uint32_t r = 0; r < d->count; ++r)
            n += d->row(r)[0] == '*';
        d->deletedRows = n;
    }
    return uint32_t(d->deletedRows);
}

void DbfFile::noteDeletedCount(uint32_t n) const
{
    d->deletedRows = n;
}
bool DbfFile::hasMemoFile() const
{
    return d->dbtFd >= 0;
}
bool DbfFile::isReadOnly() const
{
    return d->readOnly;
}

const char *DbfFile::record(uint32_t recno) const
{
    Q_ASSERT(recno < d->count);
    return d->row(recno);
}

const char *DbfFile::recordRun(uint32_t recno, uint32_t &first, uint32_t &count) const
{
    Q_ASSERT(recno < d->count);
    first = recno & ~(Impl::kBlockRows - 1);
    count = std::min(Impl::kBlockRows, d->count - first);
    return d->row(first);
}

const char *DbfFile::readRows(uint32_t from, uint32_t count, std::vector<char> &scratch) const
{
    Q_ASSERT(uint64_t(from) + count <= d->count);
    const size_t rl = size_t(d->recordLength);
    if (count == 0)
        return nullptr;
    const uint32_t last = from + count - 1;
    const Impl::Block &b = d->blocks[from >> Impl::kShift];
    if ((from >> Impl::kShift) == (last >> Impl::kShift)) {
        if (b.fileBacked && !b.written) {
            scratch.resize(size_t(count) * rl);
            if (preadAll(d->fd, scratch.data(), scratch.size(),
                         off_t(d->headerLength) + off_t(from) * off_t(rl)))
                return scratch.data();
        }
        return d->row(from);
    }
    scratch.resize(size_t(count) * rl);
    for (uint32_t r = from; r <= last; ++r)
        std::memcpy(scratch.data() + size_t(r - from) * rl, d->row(r), rl);
    return scratch.data();
}

bool DbfFile::isDeleted(uint32_t recno) const
{
    return recno >= d->count || d->row(recno)[0] == '*';
}

void DbfFile::writeRecord(uint32_t recno, const char *data)
{
    d->checkWritable();
    if (recno >= d->count)
        d->fail(QStringLiteral("riga %1 inesistente").arg(recno + 1));
    if (d->journal) {
        d->journal->beforeWrite(*this, recno);
        d->markDirty(recno);
    } else {
        d->syncMemo();
        faults::point();
        const off_t at = off_t(d->headerLength) + off_t(recno) * d->recordLength;
        if (!pwriteAll(d->fd, data, size_t(d->recordLength), at))
            d->fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    }
    if ((d->row(recno)[0] == '*') != (data[0] == '*'))
        d->countDeleted(data[0] == '*' ? 1 : -1);
    d->putRow(recno, data);
    if (!d->journal) // inside a transaction the file is written at commit, which remembers it then
        d->remember();
}

uint32_t DbfFile::appendRecord(const char *data)
{
    d->checkWritable();
    if (d->count >= kMaxRecords)
        d->fail(QStringLiteral("troppe righe"));
    const uint32_t recno = d->count;
    const size_t len = uint16_t(d->recordLength);
    if (d->journal) {
        d->journal->beforeWrite(*this, Journal::kGrow);
        d->appendedFrom = std::min(d->appendedFrom, recno);
    } else {
        // The row and the end-of-file mark in one write, then the count: a reader never sees a
        // count beyond the rows on disk.
        std::vector<char> buf(len + 1);
        std::memcpy(buf.data(), data, len);
        buf[len] = 0x1A;
        d->syncMemo();
        faults::point();
        const off_t at = off_t(d->headerLength) + off_t(recno) * d->recordLength;
        if (!pwriteAll(d->fd, buf.data(), buf.size(), at))
            d->fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    }
    d->makeRoom(recno);
    d->putRow(recno, data);
    d->countDeleted(data[0] == '*' ? 1 : 0);
    ++d->count;
    if (!d->journal) {
        faults::point();
        d->writeHeaderCount();
        d->remember();
    }
    return recno;
}

void DbfFile::appendScratchRows(const char *rows, uint32_t count)
{
    d->checkWritable();
    d->refuseInTransaction();
    if (count == 0)
        return;
    if (count > kMaxRecords - d->count)
        d->fail(QStringLiteral("troppe righe"));
    const size_t len = size_t(d->recordLength);
    static char fineFile = 0x1A;
    faults::point();
    if (!pwritevAll(d->fd, {{const_cast<char *>(rows), len * count}, {&fineFile, 1}},
                    off_t(d->headerLength) + off_t(d->count) * off_t(len)))
        d->fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    uint32_t deleted = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t recno = d->count;
        const char *row = rows + size_t(i) * len;
        d->makeRoom(recno);
        d->putRow(recno, row);
        deleted += row[0] == '*';
        ++d->count;
    }
    d->countDeleted(int(deleted));
    faults::point();
    d->writeHeaderCount();
    d->remember();
}

void DbfFile::setDeleted(uint32_t recno, bool deleted)
{
    d->checkWritable();
    if (recno >= d->count)
        d->fail(QStringLiteral("riga %1 inesistente").arg(recno + 1));
    const char flag = deleted ? '*' : ' ';
    if (d->journal) {
        d->journal->beforeWrite(*this, recno);
        d->markDirty(recno);
    } else {
        faults::point();
        const off_t at = off_t(d->headerLength) + off_t(recno) * d->recordLength;
        if (!pwriteAll(d->fd, &flag, 1, at))
            d->fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    }
    if ((d->row(recno)[0] == '*') != deleted)
        d->countDeleted(deleted ? 1 : -1);
    d->putFlag(recno, flag);
    if (!d->journal)
        d->remember();
}

void DbfFile::truncate()
{
    d->checkWritable();
    // Inside a save the journal learns it first, while the blocks still hold the rows: the file
    // itself is kept aside whole at the commit, and the memo file is emptied at once when the
    // journal holds it whole.
    const bool memoToo = d->journal && d->journal->beforeEmpty(*this);
    // Pages of the file are about to go: rows are written from now on into the table's own.
    for (auto &b : d->blocks)
        if (b.fileBacked)
            b = Impl::Block(d->recordLength, 0, d->blocks.size() > 1);
    if (d->journal) {
        // The rows go in memory; the file follows at the commit.
        if (memoToo && d->dbtFd >= 0) {
            unsigned char mh[4];
            put32(mh, 1);
            faults::point();
            if (!pwriteAll(d->dbtFd, mh, 4, 0) || ::ftruncate(d->dbtFd, d->blockSize) != 0)
                d->failMemo(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
            d->nextBlock = 1;
        }
        d->count = 0;
        d->deletedRows = 0;
        d->dirty.clear();
        d->appendedFrom = 0;
        d->emptied = true;
        return;
    }
    d->count = 0;
    d->writeHeaderCount();
    const char eof = 0x1A;
    if (!pwriteAll(d->fd, &eof, 1, d->headerLength) || ::ftruncate(d->fd, d->headerLength + 1) != 0)
        d->fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    // The blocks stay mapped: a work table emptied and filled again (the cash journal at every
    // change of its dates) writes its rows into pages it already has instead of faulting in fresh
    // ones row by row. Rows past the count are never read.
    d->deletedRows = 0;
    if (d->dbtFd >= 0) {
        unsigned char mh[4];
        put32(mh, 1);
        if (!pwriteAll(d->dbtFd, mh, 4, 0) || ::ftruncate(d->dbtFd, d->blockSize) != 0)
            d->failMemo(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
        d->nextBlock = 1;
    }
    d->remember();
}

QByteArray DbfFile::readBlob(uint32_t block) const
{
    if (block == 0 || d->dbtFd < 0)
        return {};
    const off_t at = off_t(block) * off_t(d->blockSize);
    struct stat ms {};
    ::fstat(d->dbtFd, &ms);
    if (at >= ms.st_size) {
        if (d->badBlocks.contains(block))
            return {}; // told when the table was read (memoDamage)
        d->failMemo(QStringLiteral("file dei memo troncato: blocco %1 oltre la fine").arg(block));
    }
    unsigned char head[8] = {};
    const bool haveHead = preadAll(d->dbtFd, head, 8, at);
    if (!d->dbase3Memo && haveHead && head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 &&
        head[3] == 0x00) {
        // dBASE IV: the length counts the eight bytes of this block header.
        const uint32_t len = le32(head + 4);
        if (len < 8)
            return {};
        if (at + off_t(len) > ms.st_size && d->badBlocks.contains(block))
            return {};
        if (at + off_t(len) > ms.st_size)
            d->failMemo(QStringLiteral("file dei memo troncato: il memo al blocco %1 finisce oltre la fine")
                            .arg(block));
        QByteArray out(qsizetype(len - 8), Qt::Uninitialized);
        if (len > 8 && !preadAll(d->dbtFd, out.data(), len - 8, at + 8))
            d->failMemo(QStringLiteral("errore di lettura (%1)").arg(errnoText()));
        return out;
    }
    // dBASE III: text up to the first 0x1A 0x1A (or a lone 0x1A at the end of the file).
    QByteArray out;
    off_t pos = at;
    char buf[kDbtBlock];
    while (pos < ms.st_size) {
        const size_t n = size_t(std::min<off_t>(kDbtBlock, ms.st_size - pos));
        if (!preadAll(d->dbtFd, buf, n, pos))
            d->failMemo(QStringLiteral("errore di lettura (%1)").arg(errnoText()));
        const qsizetype before = out.size();
        out.append(buf, qsizetype(n));
        const qsizetype from = std::max<qsizetype>(0, before - 1);
        const qsizetype end = out.indexOf("\x1A\x1A", from);
        if (end >= 0) {
            out.truncate(end);
            return out;
        }
        pos += off_t(n);
    }
    if (out.endsWith('\x1A'))
        out.chop(1);
    return out;
}

uint32_t DbfFile::writeBlob(const QByteArray &data)
{
    d->checkWritable();
    if (data.isEmpty())
        return 0;
    if (!d->memoUnusable.isEmpty())
        d->failMemo(d->memoUnusable + (d->memoMendable ? QStringLiteral(": i memo non si possono salvare finché "
                                                                        "\"Verifica\" non ne crea uno nuovo")
                                                       : QStringLiteral(": i memo non si possono salvare")));
    if (d->dbtFd < 0)
        d->fail(QStringLiteral("la tabella non ha il file dei memo"));
    QByteArray out;
    if (d->dbase3Memo) {
        out = data;
        out.append("\x1A\x1A", 2);
    } else {
        out.resize(8);
        auto *h = reinterpret_cast<unsigned char *>(out.data());
        h[0] = 0xFF;
        h[1] = 0xFF;
        h[2] = 0x08;
        h[3] = 0x00;
        put32(h + 4, uint32_t(data.size() + 8));
        out.append(data);
        // Readers that ignore the length stop at 0x1F.
        out.append("\x1F\x1F", 2);
    }
    const uint64_t blocks = (uint64_t(out.size()) + d->blockSize - 1) / d->blockSize;
    if (uint64_t(d->nextBlock) + blocks > 0xFFFFFFFFu)
        d->failMemo(QStringLiteral("file dei memo pieno"));
    out.append(QByteArray(qsizetype(blocks * d->blockSize - uint64_t(out.size())), '\0'));
    const uint32_t first = d->nextBlock;
    // Memo blocks go to disk at once (rows read them back from there), their undo first.
    if (d->journal)
        d->journal->beforeDiskWrite(*this);
    faults::point();
    if (!pwriteAll(d->dbtFd, out.constData(), size_t(out.size()), off_t(first) * off_t(d->blockSize)))
        d->failMemo(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    d->nextBlock = first + uint32_t(blocks);
    unsigned char mh[4];
    put32(mh, d->nextBlock);
    faults::point();
    if (!pwriteAll(d->dbtFd, mh, 4, 0))
        d->failMemo(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    d->memoUnsynced = !d->journal; // a transaction flushes at its commit, its journal undoing first
    return first;
}

void DbfFile::rewrite(const std::vector<FieldDef> &newFieldsIn, bool pack)
{
    d->checkWritable();
    d->refuseInTransaction();
    const std::vector<FieldDef> newFields = normalised(newFieldsIn, d->path);
    const bool newBlobs = hasBlobs(newFields);
    const QString folder = QFileInfo(d->path).absolutePath();

    // Where each new column comes from.
    struct Source {
        int index = -1;
        bool same = false;
    };
    std::vector<Source> sources(newFields.size());
    for (size_t i = 0; i < newFields.size(); ++i) {
        const int old = fieldIndex(newFields[i].name);
        if (old < 0)
            continue;
        const FieldDef &o = d->fields[size_t(old)];
        const FieldDef &n = newFields[i];
        if (o.type != n.type && !(o.isNumber() && n.isNumber()) && !(o.isBlob() && n.isBlob()))
            continue;
        sources[i].index = old;
        sources[i].same = o.type == n.type && o.width == n.width && o.decimals == n.decimals;
    }

    // The memo file stays as it is (block numbers are kept); a table that gains its first memo
    // column gets a fresh one, put in place before the table that refers to it.
    QString newDbt;
    // A fresh memo file where there was none goes again when the table cannot follow it (a full
    // disk): no new empty file is left behind a rewrite that did not happen.
    struct NewMemo {
        QByteArray path;
        ~NewMemo()
        {
            if (!path.isEmpty())
                ::unlink(path.constData());
        }
    } dropNewMemo;
    if (newBlobs && d->dbtFd < 0 && (d->memoUnusable.isEmpty() || (d->blankBadMemos && d->memoMendable))) {
        newDbt = memoPathFor(d->path);
        const bool wasThere = QFileInfo::exists(newDbt);
        const QString tmp = newDbt + QStringLiteral(".tmp");
        const int mfd = openOrThrow(tmp, O_WRONLY | O_CREAT | O_TRUNC,
                                    QStringLiteral("impossibile creare il file dei memo"));
        const std::vector<unsigned char> mh = dbtHeader(d->path, 1);
        const bool ok = pwriteAll(mfd, mh.data(), mh.size(), 0) && ::fsync(mfd) == 0;
        ::close(mfd);
        if (!ok || ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(newDbt).constData()) != 0 ||
            !syncFolder(folder)) {
            ::unlink(QFile::encodeName(tmp).constData());
            throw fileError(newDbt, QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
        }
        if (!wasThere)
            dropNewMemo.path = QFile::encodeName(newDbt);
    }
    unsigned char version = d->version;
    if (newBlobs && version != 0x83 && version != 0x8B)
        version = 0x8B;
    if (!newBlobs)
        version = 0x03;

    int recordLength = 1;
    for (const FieldDef &f : newFields)
        recordLength += f.width;
    std::vector<char> out;
    uint32_t kept = 0;
    std::vector<char> rec(static_cast<size_t>(recordLength));
    for (uint32_t r = 0; r < d->count; ++r) {
        const char *src = record(r);
        if (pack && src[0] == '*')
            continue;
        std::memset(rec.data(), ' ', rec.size());
        rec[0] = src[0];
        for (size_t i = 0; i < newFields.size(); ++i) {
            const FieldDef &n = newFields[i];
            if (sources[i].index < 0)
                continue;
            if (d->blankBadMemos && n.isBlob() && d->memoBad(r, sources[i].index))
                continue; // a memo that could not be read: mended blank
            const FieldDef &o = d->fields[size_t(sources[i].index)];
            if (sources[i].same) {
                std::memcpy(rec.data() + n.offset, src + o.offset, size_t(n.width));
            } else if (cell::isBlank(src, o)) {
                // stays blank
            } else if (n.isNumber()) {
                cell::setNumber(rec.data(), n, cell::number(src, o), d->name);
            } else if (n.isBlob()) {
                cell::setBlockNumber(rec.data(), n, cell::blockNumber(src, o));
            } else {
                const int w = std::min(n.width, o.width);
                std::memcpy(rec.data() + n.offset, src + o.offset, size_t(w));
            }
        }
        out.insert(out.end(), rec.begin(), rec.end());
        ++kept;
    }
    std::vector<unsigned char> header = buildHeader(newFields, version, kept);

    QByteArray tmpl = QFile::encodeName(folder + QStringLiteral("/.") + d->name + QStringLiteral(".XXXXXX"));
    const int tfd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (tfd < 0)
        d->fail(QStringLiteral("impossibile creare il file temporaneo (%1)").arg(errnoText()));
    const char eof = 0x1A;
    bool ok = pwriteAll(tfd, header.data(), header.size(), 0) &&
              (out.empty() || pwriteAll(tfd, out.data(), out.size(), off_t(header.size()))) &&
              pwriteAll(tfd, &eof, 1, off_t(header.size() + out.size()));
    struct stat st {};
    if (ok && ::fstat(d->fd, &st) == 0)
        ::fchmod(tfd, st.st_mode & 07777);
    ok = ok && ::fsync(tfd) == 0;
    ::close(tfd);
    if (!ok || ::rename(tmpl.constData(), QFile::encodeName(d->path).constData()) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        errno = err;
        d->fail(QStringLiteral("errore di scrittura: riscrittura non riuscita (%1)").arg(errnoText()));
    }
    dropNewMemo.path.clear(); // the table in place uses it now
    // The new name must survive a power cut as the new bytes do.
    if (!syncFolder(folder))
        d->fail(QStringLiteral("errore di scrittura: cartella non registrata (%1)").arg(errnoText()));
    const QString path = d->path;
    const bool ro = d->readOnly;
    auto fresh = std::make_unique<Impl>();
    fresh->load(path, ro);
    d = std::move(fresh);
}

QString DbfFile::memoDamage() const
{
    QStringList columns;
    for (const FieldDef &f : d->fields)
        if (f.isBlob())
            columns << f.name;
    const QString where = QDir::toNativeSeparators(d->memoName);
    if (!d->memoUnusable.isEmpty())
        return QStringLiteral("Tabella %1: %2.\rI memo della tabella %3 (%4) si leggono vuoti e non si possono "
                              "salvare%5.")
            .arg(where, d->memoUnusable, d->name, columns.join(QStringLiteral(", ")),
                 d->memoMendable ? QStringLiteral(" finché \"Verifica\" non crea un nuovo file dei memo")
                                 : QString());
    if (d->badMemos.empty())
        return {};
    QStringList rows;
    const size_t shown = std::min<size_t>(d->badMemos.size(), 10);
    for (size_t i = 0; i < shown; ++i) {
        const Impl::BadMemo &b = d->badMemos[i];
        rows << (b.runsPast ? QStringLiteral("il memo della riga %1 (%2), al blocco %3, finisce oltre la fine")
                            : QStringLiteral("la riga %1 (%2) punta al blocco %3 oltre la fine"))
                    .arg(b.row + 1)
                    .arg(d->fields[size_t(b.field)].name)
                    .arg(b.block);
    }
    if (d->badMemos.size() > shown)
        rows << QStringLiteral("e altre %1 righe").arg(d->badMemos.size() - shown);
    return QStringLiteral("Tabella %1: file dei memo danneggiato: %2.\rI memo di %3 si leggono vuoti; "
                          "\"Verifica\" li ripara.")
        .arg(where, rows.join(QStringLiteral(", ")),
             d->badMemos.size() == 1 ? QStringLiteral("questa riga") : QStringLiteral("queste righe"));
}

QStringList DbfFile::mendMemos()
{
    if (d->memoUnusable.isEmpty() && d->badMemos.empty())
        return {};
    // A memo file that is there but cannot be opened may hold every memo: it is never replaced.
    if (!d->memoUnusable.isEmpty() && !d->memoMendable)
        d->failMemo(d->memoUnusable);
    QStringList mended;
    if (!d->memoUnusable.isEmpty()) {
        mended << QStringLiteral("%1: nuovo file dei memo (%2)").arg(d->name, d->memoUnusable);
        for (uint32_t r = 0; r < d->count; ++r) {
            QStringList cols;
            for (const FieldDef &f : d->fields)
                if (f.isBlob() && cell::blockNumber(d->row(r), f) != 0)
                    cols << f.name;
            if (!cols.isEmpty() && !isDeleted(r))
                mended << QStringLiteral("%1: riga %2 (%3) senza memo").arg(d->name).arg(r + 1).arg(cols.join(QStringLiteral(", ")));
        }
    } else {
        for (const Impl::BadMemo &b : d->badMemos)
            if (!isDeleted(b.row))
                mended << QStringLiteral("%1: riga %2 (%3) senza memo")
                              .arg(d->name)
                              .arg(b.row + 1)
                              .arg(d->fields[size_t(b.field)].name);
    }
    d->blankBadMemos = true;
    try {
        rewrite(d->fields, false);
    } catch (...) {
        d->blankBadMemos = false;
        throw;
    }
    return mended;
}

void DbfFile::flush()
{
    if (d->fd >= 0 && !d->readOnly && ::fsync(d->fd) != 0)
        d->fail(QStringLiteral("scrittura su disco non riuscita (%1)").arg(errnoText()));
    if (d->dbtFd >= 0 && !d->readOnly && ::fsync(d->dbtFd) != 0)
        d->failMemo(QStringLiteral("scrittura su disco non riuscita (%1)").arg(errnoText()));
}

void DbfFile::writePending()
{
    std::sort(d->dirty.begin(), d->dirty.end());
    d->dirty.erase(std::unique(d->dirty.begin(), d->dirty.end()), d->dirty.end());
    const size_t len = size_t(d->recordLength);
    if (d->emptied) {
        d->writeEmptied();
    } else {
        for (const uint32_t r : d->dirty) {
            if (r >= d->appendedFrom || r >= d->count)
                continue;
            faults::point();
            if (!pwriteAll(d->fd, d->row(r), len, off_t(d->headerLength) + off_t(r) * off_t(len)))
                d->fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
        }
    }
    if (!d->emptied && d->appendedFrom < d->count) {
        // The new rows and the end mark in one write, then the count. The rows are written from
        // where they lie, a run of whole blocks at a time, without gathering them first.
        const uint32_t from = d->appendedFrom;
        std::vector<iovec> pieces = d->rowPieces(from);
        faults::point();
        if (!pwritevAll(d->fd, pieces, off_t(d->headerLength) + off_t(from) * off_t(len)))
            d->fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
        faults::point();
        d->writeHeaderCount();
    }
    d->dirty.clear();
    d->appendedFrom = UINT32_MAX;
    d->emptied = false;
    d->remember();
}

std::vector<iovec> DbfFile::Impl::rowPieces(uint32_t from)
{
    const size_t len = size_t(recordLength);
    std::vector<iovec> pieces;
    for (uint32_t r = from; r < count;) {
        const uint32_t fine = std::min(count, (r / kBlockRows + 1) * kBlockRows);
        pieces.push_back({row(r), size_t(fine - r) * len});
        r = fine;
    }
    static char fineFile = 0x1A;
    pieces.push_back({&fineFile, 1});
    return pieces;
}

// An emptied table's rows are all new: the old file is renamed aside whole (the journal says
// where, and puts it back on a rollback) and the table written afresh under its name, its header
// as it was but for the count. Nothing of the old rows is copied.
void DbfFile::Impl::writeEmptied()
{
    const QString kept = path + Journal::keptSuffix();
    std::vector<unsigned char> head(static_cast<size_t>(headerLength));
    struct stat st {};
    if (!preadAll(fd, head.data(), head.size(), 0) || ::fstat(fd, &st) != 0)
        fail(QStringLiteral("errore di lettura (%1)").arg(errnoText()));
    todayYmd(&head[1]);
    put32(&head[4], count);
    faults::point();
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) != 0)
        fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    faults::point();
    const int fresh = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                             st.st_mode & 07777);
    if (fresh < 0)
        fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    ::close(fd);
    fd = fresh;
    ::fchmod(fd, st.st_mode & 07777); // as the old file, whatever the mask
    std::vector<iovec> pieces = rowPieces(0);
    pieces.insert(pieces.begin(), iovec{head.data(), head.size()});
    faults::point();
    if (!pwritevAll(fd, pieces, 0))
        fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    this->head = QByteArray(reinterpret_cast<const char *>(head.data()), qsizetype(head.size()));
}

QByteArray DbfFile::memoContents(const char *record) const
{
    QByteArray all;
    for (const FieldDef &f : d->fields) {
        if (!f.isBlob())
            continue;
        const uint32_t block = cell::blockNumber(record, f);
        if (block == 0)
            continue;
        try {
            const QByteArray blob = readBlob(block);
            all += QByteArray::number(blob.size()) + ':' + blob;
        } catch (const DbError &) {
            all += '?';
        }
    }
    return all;
}

bool DbfFile::inSave() const
{
    return d->journal != nullptr;
}

bool DbfFile::writtenInSave(uint32_t recno) const
{
    return d->journal && d->journal->wrote(*this, recno);
}

void DbfFile::setJournal(Journal *journal)
{
    d->journal = journal;
    d->verifiedInSave = false;
}

void DbfFile::restoreRow(uint32_t recno, const char *data)
{
    if (recno >= d->count)
        return;
    if ((d->row(recno)[0] == '*') != (data[0] == '*'))
        d->countDeleted(data[0] == '*' ? 1 : -1);
    d->putRow(recno, data);
}

void DbfFile::dropRowsFrom(uint32_t count)
{
    for (uint32_t r = count; r < d->count; ++r)
        if (d->row(r)[0] == '*')
            d->countDeleted(-1);
    d->count = std::min(d->count, count);
    d->dirty.clear();
    d->appendedFrom = UINT32_MAX;
    d->emptied = false;
    d->remember();
}

bool DbfFile::reopenForWriting()
{
    if (!d->readOnly)
        return true;
    if (!d->fellBack)
        return false;
    auto fresh = std::make_unique<Impl>();
    fresh->load(d->path, false);
    if (fresh->readOnly)
        return false;
    fresh->journal = d->journal;
    d = std::move(fresh);
    return true;
}

void DbfFile::reload()
{
    auto fresh = std::make_unique<Impl>();
    fresh->load(d->path, d->readOnly && !d->fellBack, Impl::Settle::Running);
    fresh->journal = d->journal;
    d = std::move(fresh);
}

// The size, then the times: a time of last write moved with the size kept is a write in place or
// a touch that wrote nothing; the change time moved alone is a write that kept the other two (or
// a tool that set the time back) or a change of owner, permissions, links or attributes, which is
// none: the rows tell them apart.
bool DbfFile::Impl::changedSince(const struct stat &now, const Journal::TableUndo *undo) const
{
    if (now.st_size != seen.st_size)
        return true;
    if (sameTime(now.st_mtim, seen.st_mtim) && sameTime(now.st_ctim, seen.st_ctim))
        return false;
    if (!holdsFileRows(undo))
        return true;
    seen = now;
    return false;
}

bool DbfFile::changedBehind(Look look) const
{
    if (d->changedNoted || d->cutUnder())
        return true;
    if (look == Look::Walk)
        return false;
    // One look at the name: a new file under it means what is read and written here is the old
    // one; the same file gives its size and times as the open one has them.
    struct stat named {};
    return ::stat(d->nativePath.constData(), &named) != 0 || named.st_ino != d->seen.st_ino ||
           named.st_dev != d->seen.st_dev || d->changedSince(named, d->journal ? d->journal->undoFor(*this) : nullptr);
}

bool DbfFile::Impl::holdsFileRows(const Journal::TableUndo *undo) const
{
    // A save's rows waiting in memory for its commit are not in the file yet: an emptied table
    // has nothing to compare, the others leave out the rows they changed or added.
    if (emptied)
        return false;
    QByteArray now(head.size(), Qt::Uninitialized);
    if (!preadAll(fd, now.data(), size_t(now.size()), 0) || now.size() < 8)
        return false;
    // The date of the last write aside, the header as the engine left it.
    if (now.mid(4) != head.mid(4) || now.left(1) != head.left(1))
        return false;
    const uint32_t inFile = le32(reinterpret_cast<const unsigned char *>(head.constData()) + 4);
    const uint32_t rows = std::min({count, inFile, appendedFrom});
    std::vector<uint32_t> pending(dirty);
    std::sort(pending.begin(), pending.end());
    const size_t rl = size_t(recordLength);
    // A row waiting for the commit is in the file as it was before the save changed it.
    QHash<uint32_t, const QByteArray *> before;
    if (undo)
        for (const auto &[recno, image] : undo->images)
            before.insert(recno, &image);
    const auto asBefore = [&](uint32_t recno, const char *inFileNow) {
        const QByteArray *image = before.value(recno);
        return image && size_t(image->size()) == rl && std::memcmp(image->constData(), inFileNow, rl) == 0;
    };
    std::vector<char> file(size_t(std::min(rows, kBlockRows)) * rl);
    for (uint32_t first = 0; first < rows; first += kBlockRows) {
        const uint32_t n = std::min(kBlockRows, rows - first);
        if (!preadAll(fd, file.data(), size_t(n) * rl, off_t(headerLength) + off_t(first) * off_t(rl)))
            return false;
        const Block &b = blocks[first >> kShift];
        auto p = std::lower_bound(pending.begin(), pending.end(), first);
        if (b.fileBacked) {
            // Its pages follow the file: their fingerprint against the one taken when it was
            // mapped and kept since, the rows waiting for a commit left out of both.
            uint64_t sum = b.sum;
            uint64_t fromFile = 0;
            for (uint32_t r = 0; r < n; ++r) {
                const char *f = file.data() + size_t(r) * rl;
                if (p != pending.end() && *p == first + r) {
                    if (!asBefore(first + r, f))
                        return false;
                    sum -= rowPrint(row(first + r), rl, first + r);
                    while (p != pending.end() && *p == first + r)
                        ++p;
                    continue;
                }
                fromFile += rowPrint(f, rl, first + r);
            }
            if (sum != fromFile)
                return false;
            continue;
        }
        for (uint32_t r = 0; r < n; ++r) {
            if (p != pending.end() && *p == first + r) {
                if (!asBefore(first + r, file.data() + size_t(r) * rl))
                    return false;
                while (p != pending.end() && *p == first + r)
                    ++p;
                continue;
            }
            if (std::memcmp(file.data() + size_t(r) * rl, row(first + r), rl) != 0)
                return false;
        }
    }
    return true;
}

bool DbfFile::beingWritten() const
{
    return d->beingWritten;
}


void DbfFile::noteChangedBehind()
{
    d->changedNoted = true;
    mapped::mark(); // a walk looks again
}

bool DbfFile::changedNoted() const
{
    return d->changedNoted;
}

bool DbfFile::touchedInSave() const
{
    return d->journal && d->journal->undoFor(*this);
}

bool DbfFile::verifiedInSave() const
{
    return d->verifiedInSave;
}

void DbfFile::setVerifiedInSave()
{
    d->verifiedInSave = d->journal != nullptr;
}

bool DbfFile::reloadChanged()
{
    auto fresh = std::make_unique<Impl>();
    fresh->load(d->path, d->readOnly && !d->fellBack, Impl::Settle::Running);
    if (fresh->headerLength != d->headerLength || fresh->recordLength != d->recordLength ||
        fresh->fields.size() != d->fields.size())
        return false;
    for (size_t i = 0; i < d->fields.size(); ++i) {
        const FieldDef &a = fresh->fields[i], &b = d->fields[i];
        if (a.name != b.name || a.type != b.type || a.width != b.width || a.decimals != b.decimals)
            return false;
    }
    fresh->fellBack = d->fellBack;
    fresh->journal = d->journal;
    d = std::move(fresh);
    return true;
}

DbError DbfFile::changedError(const QString &path, const QString &detail)
{
    return DbError(
        QStringLiteral("%1 è stato cambiato da un altro programma: %2").arg(QFileInfo(path).fileName(), detail),
        DbError::Cause::Changed);
}

DbError DbfFile::beingWrittenError(const QString &path, const QString &detail)
{
    return DbError(QStringLiteral("%1 è ancora in scrittura da parte di un altro programma: %2")
                       .arg(QFileInfo(path).fileName(), detail));
}

bool DbfFile::changedOnDisk() const
{
    struct stat now {};
    if (::stat(d->nativePath.constData(), &now) != 0)
        return true;
    return now.st_ino != d->seen.st_ino || now.st_dev != d->seen.st_dev ||
           d->changedSince(now, d->journal ? d->journal->undoFor(*this) : nullptr);
}

} // namespace db
