// The dBASE file layer: header, rows held in memory as on disk, write-through, memo blocks.
#include "Dbf.h"
#include "FileIo.h"
#include "Journal.h"
#include "NumberText.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

constexpr int kDbtBlock = 512;
constexpr uint32_t kMaxRecords = 0x7FFFFFFF;

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

DbError fileError(const QString &path, const QString &what)
{
    return DbError(QStringLiteral("Tabella %1: %2").arg(QDir::toNativeSeparators(path), what));
}

uint16_t le16(const unsigned char *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void put16(unsigned char *p, uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}
void put32(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (v >> (8 * i)) & 0xFF;
}

// The memo file beside a table, whatever the case of its name.
QString findMemoFile(const QString &dbfPath)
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

QString memoPathFor(const QString &dbfPath)
{
    const QFileInfo fi(dbfPath);
    return fi.dir().filePath(fi.completeBaseName() + (fi.suffix() == QLatin1String("dbf") ? ".dbt" : ".DBT"));
}

void todayYmd(unsigned char *p)
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    p[0] = static_cast<unsigned char>(tm.tm_year % 256); // years since 1900, as dBASE counts
    p[1] = static_cast<unsigned char>(tm.tm_mon + 1);
    p[2] = static_cast<unsigned char>(tm.tm_mday);
}

std::vector<unsigned char> buildHeader(const std::vector<FieldDef> &fields, unsigned char version,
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

std::vector<FieldDef> normalised(std::vector<FieldDef> fields, const QString &path)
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
        switch (f.type) {
        case FieldType::Logical:
            f.width = 1;
            f.decimals = 0;
            break;
        case FieldType::Date:
            f.width = 8;
            f.decimals = 0;
            break;
        case FieldType::Memo:
        case FieldType::Binary:
            f.width = 10;
            f.decimals = 0;
            break;
        case FieldType::Character:
            f.decimals = 0;
            break;
        case FieldType::Numeric:
        case FieldType::Float:
            if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
                throw fileError(path,
                                QStringLiteral("decimali non validi per la colonna \"%1\"").arg(f.name));
            break;
        }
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

bool hasBlobs(const std::vector<FieldDef> &fields)
{
    return std::any_of(fields.begin(), fields.end(), [](const FieldDef &f) { return f.isBlob(); });
}

std::vector<unsigned char> dbtHeader(const QString &dbfPath, uint32_t nextFree)
{
    std::vector<unsigned char> h(kDbtBlock, 0);
    put32(&h[0], nextFree);
    const QByteArray name = QFileInfo(dbfPath).completeBaseName().toUpper().toLatin1().left(8);
    std::memcpy(&h[8], name.constData(), size_t(name.size()));
    put16(&h[20], kDbtBlock);
    return h;
}

int openOrThrow(const QString &path, int flags, const QString &what)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        throw fileError(path, what + QStringLiteral(" (") + errnoText() + QLatin1Char(')'));
    return fd;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Cells

namespace cell {

bool isBlank(const char *record, const FieldDef &f)
{
    const char *p = record + f.offset;
    for (int i = 0; i < f.width; ++i)
        if (p[i] != ' ' && p[i] != '\0')
            return false;
    return true;
}

QString text(const char *record, const FieldDef &f)
{
    const char *p = record + f.offset;
    int end = f.width;
    while (end > 0 && (p[end - 1] == ' ' || p[end - 1] == '\0'))
        --end;
    int begin = 0;
    if (f.type != FieldType::Character)
        while (begin < end && p[begin] == ' ')
            ++begin;
    return fromCodepage(p + begin, end - begin);
}

double number(const char *record, const FieldDef &f)
{
    return numtext::parse(record + f.offset, f.width);
}

bool logical(const char *record, const FieldDef &f)
{
    const char c = record[f.offset];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

QDate date(const char *record, const FieldDef &f)
{
    const char *p = record + f.offset;
    if (f.width < 8)
        return {};
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return {};
        v[i] = p[i] - '0';
    }
    const QDate d(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
    return d.isValid() ? d : QDate();
}

uint32_t blockNumber(const char *record, const FieldDef &f)
{
    // Only blanks around plain digits point at a block: "-1" or stray text would otherwise read as
    // some other row's memo.
    const char *p = record + f.offset;
    int i = 0, end = f.width;
    while (i < end && (p[i] == ' ' || p[i] == '\0'))
        ++i;
    while (end > i && (p[end - 1] == ' ' || p[end - 1] == '\0'))
        --end;
    uint64_t v = 0;
    for (; i < end; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return 0;
        v = v * 10 + uint64_t(p[i] - '0');
        if (v > 0xFFFFFFFFu)
            return 0;
    }
    return uint32_t(v);
}

void setBlank(char *record, const FieldDef &f)
{
    std::memset(record + f.offset, ' ', size_t(f.width));
}

void setText(char *record, const FieldDef &f, const QString &value)
{
    const QByteArray bytes = toCodepage(value);
    const int n = std::min<int>(int(bytes.size()), f.width);
    std::memcpy(record + f.offset, bytes.constData(), size_t(n));
    std::memset(record + f.offset + n, ' ', size_t(f.width - n));
}

void setNumber(char *record, const FieldDef &f, double value, const QString &table)
{
    if (!std::isfinite(value))
        throw DbError(QStringLiteral("Tabella %1: valore non numerico per la colonna %2").arg(table, f.name));
    char buf[numtext::kBufferSize];
    const int n = numtext::formatFixed(value, f.width, f.decimals, buf);
    if (n < 0) {
        throw DbError(QStringLiteral("Tabella %1: il valore %2 non entra nella colonna %3 (%4,%5)")
                          .arg(table, numtext::shortest(value, QLatin1Char('.')), f.name)
                          .arg(f.width)
                          .arg(f.decimals));
    }
    std::memset(record + f.offset, ' ', size_t(f.width - n));
    std::memcpy(record + f.offset + f.width - n, buf, size_t(n));
}

void setLogical(char *record, const FieldDef &f, bool value)
{
    record[f.offset] = value ? 'T' : 'F';
}

void setDate(char *record, const FieldDef &f, const QDate &value)
{
    if (!value.isValid() || value.year() < 1 || value.year() > 9999) {
        setBlank(record, f);
        return;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", value.year(), value.month(), value.day());
    std::memcpy(record + f.offset, buf, 8);
}

void setBlockNumber(char *record, const FieldDef &f, uint32_t block)
{
    if (block == 0) {
        setBlank(record, f);
        return;
    }
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%*u", f.width, block);
    std::memcpy(record + f.offset, buf + (n - f.width), size_t(f.width));
}

} // namespace cell

// ---------------------------------------------------------------------------------------------
// DbfFile

struct DbfFile::Impl {
    QString path;
    QString dbtPath;
    QString name;
    int fd = -1;
    int dbtFd = -1;
    bool readOnly = false;
    unsigned char version = 0x03;
    int headerLength = 0;
    int recordLength = 0;
    uint32_t count = 0;
    std::vector<FieldDef> fields;
    QHash<QString, int> byName;
    // The rows as on disk, in blocks of 16384 rows, each a private mapping of its full size whose
    // pages appear as rows are read or appended: growing never copies rows, and a big table gets
    // its pages in place (huge ones where the kernel offers them) before it is read.
    static constexpr uint32_t kShift = 14;
    static constexpr uint32_t kBlockRows = 1u << kShift;
    struct Block {
        char *data = nullptr;
        size_t bytes = 0;
        Block() = default;
        Block(int recordLength, size_t filled, bool large) : bytes(size_t(kBlockRows) * size_t(recordLength))
        {
            void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            data = static_cast<char *>(p);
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
        Block(Block &&o) noexcept
        {
            *this = std::move(o);
        }
        Block &operator=(Block &&o) noexcept
        {
            std::swap(data, o.data);
            std::swap(bytes, o.bytes);
            return *this;
        }
        ~Block()
        {
            if (data)
                ::munmap(data, bytes);
        }
    };
    std::vector<Block> blocks;
    char *row(uint32_t r) const
    {
        return blocks[r >> kShift].data + size_t(r & (kBlockRows - 1)) * size_t(recordLength);
    }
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
    bool dbase3Memo = false;
    uint32_t blockSize = kDbtBlock;
    uint32_t nextBlock = 1;
    // What the file looked like after our last write, to notice outside changes.
    struct stat seen {};
    Journal *journal = nullptr;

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
        throw fileError(dbtPath, what);
    }
    void checkWritable() const
    {
        if (readOnly)
            fail(QStringLiteral("file in sola lettura"));
    }
    // Inside a transaction, row writes wait in memory for the commit, when the journal that undoes
    // them is already on disk: rows changed in place, and every row from `appendedFrom` on.
    std::vector<uint32_t> dirty;
    uint32_t appendedFrom = UINT32_MAX;
    void markDirty(uint32_t recno)
    {
        if (recno < appendedFrom)
            dirty.push_back(recno);
    }
    void refuseInTransaction() const
    {
        if (journal)
            fail(QStringLiteral("operazione non consentita durante un salvataggio"));
    }
    void remember()
    {
        ::fstat(fd, &seen);
    }
    // Set when opening put the end of the file right; cutPath names the side file of cut bytes.
    bool repaired = false;
    QString cutPath;

    void load(const QString &dbfPath, bool ro);
    void loadHeader(const QString &dbfPath, bool ro);
    void loadRows();
    void settleEnd(uint64_t fileSize);
    QString setAside(const QByteArray &bytes) const;
    void writeHeaderCount();
};

void DbfFile::Impl::load(const QString &dbfPath, bool ro)
{
    loadHeader(dbfPath, ro);
    loadRows();
}

void DbfFile::Impl::loadHeader(const QString &dbfPath, bool ro)
{
    path = dbfPath;
    name = QFileInfo(dbfPath).completeBaseName().toUpper();
    readOnly = ro;
    fd = ::open(QFile::encodeName(path).constData(), (ro ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0 && !ro && (errno == EACCES || errno == EROFS)) {
        readOnly = true;
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        fail(QStringLiteral("impossibile aprire il file (%1)").arg(errnoText()));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        fail(QStringLiteral("non è un file"));
    const uint64_t fileSize = uint64_t(st.st_size);
    unsigned char h[32];
    if (fileSize < 32 || !preadAll(fd, h, 32, 0))
        fail(QStringLiteral("file troncato: manca l'intestazione"));
    version = h[0];
    count = le32(h + 4);
    headerLength = le16(h + 8);
    recordLength = le16(h + 10);
    if (headerLength < 33 || uint64_t(headerLength) > fileSize)
        fail(QStringLiteral("lunghezza dell'intestazione (%1) non valida per un file di %2 byte")
                 .arg(headerLength)
                 .arg(fileSize));
    if (recordLength < 2)
        fail(QStringLiteral("lunghezza della riga (%1) non valida").arg(recordLength));
    std::vector<unsigned char> desc(size_t(headerLength - 32));
    if (!preadAll(fd, desc.data(), desc.size(), 32))
        fail(QStringLiteral("file troncato nell'intestazione"));
    int offset = 1;
    for (size_t at = 0; at + 32 <= desc.size() && desc[at] != 0x0D; at += 32) {
        const unsigned char *d = &desc[at];
        FieldDef f;
        int nameLen = 0;
        while (nameLen < 11 && d[nameLen] != 0)
            ++nameLen;
        f.name = QString::fromLatin1(reinterpret_cast<const char *>(d), nameLen).trimmed().toUpper();
        const char kind = char(d[11]);
        f.width = d[16];
        f.decimals = d[17];
        switch (kind) {
        case 'C':
            f.type = FieldType::Character;
            f.width = d[16] | (d[17] << 8); // Clipper and BDE keep long text widths in both bytes
            f.decimals = 0;
            break;
        case 'N':
            f.type = FieldType::Numeric;
            break;
        case 'F':
            f.type = FieldType::Float;
            break;
        case 'L':
            f.type = FieldType::Logical;
            break;
        case 'D':
            f.type = FieldType::Date;
            break;
        case 'M':
            f.type = FieldType::Memo;
            break;
        case 'B':
            f.type = FieldType::Binary;
            break;
        default:
            fail(QStringLiteral("colonna \"%1\" di tipo sconosciuto '%2'")
                     .arg(f.name, QString::fromLatin1(QByteArray(1, kind).toHex())));
        }
        if (!f.isNumber())
            f.decimals = 0;
        if (f.width < 1 || (f.type == FieldType::Date && f.width != 8) || (f.isBlob() && f.width != 10))
            fail(QStringLiteral("colonna \"%1\" di larghezza non valida (%2)").arg(f.name).arg(f.width));
        if (f.name.isEmpty() || byName.contains(f.name))
            fail(QStringLiteral("nome di colonna vuoto o ripetuto \"%1\"").arg(f.name));
        f.offset = offset;
        offset += f.width;
        byName.insert(f.name, int(fields.size()));
        fields.push_back(f);
    }
    if (fields.empty())
        fail(QStringLiteral("intestazione senza colonne"));
    if (offset != recordLength)
        fail(QStringLiteral("la lunghezza della riga (%1) non corrisponde alle colonne (%2)")
                 .arg(recordLength)
                 .arg(offset));
    if (count > kMaxRecords)
        fail(QStringLiteral("numero di righe non valido (%1)").arg(count));
    settleEnd(fileSize);
}

// The header's row count and the rows in the file can disagree after a kill or a cut copy. An
// append writes its row before the count, so complete rows past the count are rows (dBASE readers
// show them) and are counted, never overwritten. A file ending inside a row keeps its complete
// rows; the bytes of the cut row go to a side file so that nothing is thrown away.
void DbfFile::Impl::settleEnd(uint64_t fileSize)
{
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
    if (readOnly) {
        count = rows; // put right when the table is next opened for writing
        return;
    }
    if (cut) {
        QByteArray bytes(qsizetype(rest), Qt::Uninitialized);
        if (!preadAll(fd, bytes.data(), size_t(rest), off_t(end)))
            fail(QStringLiteral("errore di lettura (%1)").arg(errnoText()));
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
        const bool ok = pwriteAll(sfd, bytes.constData(), size_t(bytes.size()), 0) && ::fsync(sfd) == 0;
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
    auto readBlocks = [&](size_t from, size_t step) {
        try {
            for (size_t b = from; b < nBlocks && !readFailed; b += step) {
                const uint32_t first = uint32_t(b) * kBlockRows;
                const uint32_t n = std::min(kBlockRows, count - first);
                const size_t bytes = size_t(n) * size_t(recordLength);
                Block blk(recordLength, bytes, count >= kBlockRows);
                // Read in pieces that stay in the cache, so the deleted rows are counted on the
                // way: a pack or a scan asks for the count later without walking the rows again.
                const size_t rl = size_t(recordLength);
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
    const size_t workers =
        nBlocks >= 8 ? std::min<size_t>(4, std::max(1u, std::thread::hardware_concurrency())) : 1;
    std::vector<std::thread> threads;
    for (size_t w = 1; w < workers; ++w)
        threads.emplace_back(readBlocks, w, workers);
    readBlocks(0, workers);
    for (auto &t : threads)
        t.join();
    if (readFailed) {
        errno = readErrno;
        fail(QStringLiteral("errore di lettura (%1)").arg(errnoText()));
    }
    deletedRows = deleted;

    if (hasBlobs(fields)) {
        dbtPath = findMemoFile(path);
        if (dbtPath.isEmpty()) {
            dbtPath = memoPathFor(path);
            failMemo(QStringLiteral("file dei memo mancante"));
        }
        dbtFd = ::open(QFile::encodeName(dbtPath).constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        if (dbtFd < 0)
            failMemo(QStringLiteral("impossibile aprire il file dei memo (%1)").arg(errnoText()));
        struct stat ms {};
        ::fstat(dbtFd, &ms);
        unsigned char mh[32];
        if (ms.st_size < 24 || !preadAll(dbtFd, mh, sizeof mh, 0))
            failMemo(QStringLiteral("file dei memo troncato: manca l'intestazione"));
        nextBlock = le32(mh);
        dbase3Memo = version == 0x83;
        blockSize = kDbtBlock;
        if (!dbase3Memo) {
            const uint32_t bs = le16(mh + 20);
            if (bs >= 64 && bs % 64 == 0)
                blockSize = bs;
        }
        const uint64_t dbtSize = uint64_t(ms.st_size);
        if (dbtSize < blockSize && dbtSize < kDbtBlock)
            failMemo(QStringLiteral("file dei memo troncato: manca l'intestazione"));
        const uint64_t blocksInFile = (dbtSize + blockSize - 1) / blockSize;
        if (nextBlock < 1 || nextBlock < blocksInFile)
            nextBlock = uint32_t(std::min<uint64_t>(std::max<uint64_t>(blocksInFile, 1), 0xFFFFFFFFu));
        // Every block a row points at must be inside the memo file.
        for (uint32_t r = 0; r < count; ++r) {
            const char *rec = row(r);
            for (const FieldDef &f : fields) {
                if (!f.isBlob())
                    continue;
                const uint32_t b = cell::blockNumber(rec, f);
                if (b != 0 && uint64_t(b) * blockSize >= dbtSize)
                    failMemo(
                        QStringLiteral("file dei memo troncato: la riga %1 punta al blocco %2 oltre la fine")
                            .arg(r + 1)
                            .arg(b));
            }
        }
    }
    remember();
}

void DbfFile::Impl::writeHeaderCount()
{
    unsigned char h[7];
    todayYmd(h);
    put32(h + 3, count);
    if (!pwriteAll(fd, h, sizeof h, 1))
        fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
}

DbfFile::DbfFile() : d(std::make_unique<Impl>()) {}
DbfFile::~DbfFile() = default;

bool DbfFile::repairEnd(const QString &dbfPath, QString *cutFile)
{
    Impl check;
    check.loadHeader(dbfPath, false);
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
    const size_t workers =
        pieces >= 64 ? std::min<size_t>(4, std::max(1u, std::thread::hardware_concurrency())) : 1;
    std::vector<std::thread> threads;
    for (size_t w = 1; w < workers; ++w)
        threads.emplace_back(look, w, workers);
    look(0, workers);
    for (auto &t : threads)
        t.join();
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
        faults::point();
        const off_t at = off_t(d->headerLength) + off_t(recno) * d->recordLength;
        if (!pwriteAll(d->fd, data, size_t(d->recordLength), at))
            d->fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    }
    char *row = d->row(recno);
    if ((row[0] == '*') != (data[0] == '*'))
        d->countDeleted(data[0] == '*' ? 1 : -1);
    std::memcpy(row, data, size_t(d->recordLength));
    d->remember();
}

uint32_t DbfFile::appendRecord(const char *data)
{
    d->checkWritable();
    if (d->count >= kMaxRecords)
        d->fail(QStringLiteral("troppe righe"));
    const uint32_t recno = d->count;
    const size_t len = uint16_t(d->recordLength);
    // The row and the end-of-file mark in one write, then the count: a reader never sees a count
    // beyond the rows on disk.
    std::vector<char> buf(len + 1);
    std::memcpy(buf.data(), data, len);
    buf[len] = 0x1A;
    if (d->journal) {
        d->journal->beforeWrite(*this, Journal::kGrow);
        d->appendedFrom = std::min(d->appendedFrom, recno);
    } else {
        faults::point();
        const off_t at = off_t(d->headerLength) + off_t(recno) * d->recordLength;
        if (!pwriteAll(d->fd, buf.data(), buf.size(), at))
            d->fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    }
    d->makeRoom(recno);
    std::memcpy(d->row(recno), data, len);
    d->countDeleted(data[0] == '*' ? 1 : 0);
    ++d->count;
    if (!d->journal) {
        faults::point();
        d->writeHeaderCount();
    }
    d->remember();
    return recno;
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
    char &old = d->row(recno)[0];
    if ((old == '*') != deleted)
        d->countDeleted(deleted ? 1 : -1);
    old = flag;
    d->remember();
}

void DbfFile::truncate()
{
    d->checkWritable();
    d->refuseInTransaction();
    d->count = 0;
    d->writeHeaderCount();
    const char eof = 0x1A;
    if (!pwriteAll(d->fd, &eof, 1, d->headerLength) || ::ftruncate(d->fd, d->headerLength + 1) != 0)
        d->fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    d->blocks.clear();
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
    if (at >= ms.st_size)
        d->failMemo(QStringLiteral("file dei memo troncato: blocco %1 oltre la fine").arg(block));
    unsigned char head[8] = {};
    const bool haveHead = preadAll(d->dbtFd, head, 8, at);
    if (!d->dbase3Memo && haveHead && head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 &&
        head[3] == 0x00) {
        // dBASE IV: the length counts the eight bytes of this block header.
        const uint32_t len = le32(head + 4);
        if (len < 8)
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
    if (newBlobs && d->dbtFd < 0) {
        newDbt = memoPathFor(d->path);
        const QString tmp = newDbt + QStringLiteral(".tmp");
        const int mfd = openOrThrow(tmp, O_WRONLY | O_CREAT | O_TRUNC,
                                    QStringLiteral("impossibile creare il file dei memo"));
        const std::vector<unsigned char> mh = dbtHeader(d->path, 1);
        const bool ok = pwriteAll(mfd, mh.data(), mh.size(), 0) && ::fsync(mfd) == 0;
        ::close(mfd);
        if (!ok || ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(newDbt).constData()) != 0) {
            ::unlink(QFile::encodeName(tmp).constData());
            throw fileError(newDbt, QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
        }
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
        const QString why = errnoText();
        ::unlink(tmpl.constData());
        d->fail(QStringLiteral("riscrittura non riuscita (%1)").arg(why));
    }
    const QString path = d->path;
    const bool ro = d->readOnly;
    auto fresh = std::make_unique<Impl>();
    fresh->load(path, ro);
    d = std::move(fresh);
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
    for (const uint32_t r : d->dirty) {
        if (r >= d->appendedFrom || r >= d->count)
            continue;
        faults::point();
        if (!pwriteAll(d->fd, d->row(r), len, off_t(d->headerLength) + off_t(r) * off_t(len)))
            d->fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
    }
    if (d->appendedFrom < d->count) {
        // The new rows and the end mark in one write, then the count.
        std::vector<char> buf;
        buf.reserve(size_t(d->count - d->appendedFrom) * len + 1);
        for (uint32_t r = d->appendedFrom; r < d->count; ++r)
            buf.insert(buf.end(), d->row(r), d->row(r) + len);
        buf.push_back(0x1A);
        faults::point();
        if (!pwriteAll(d->fd, buf.data(), buf.size(),
                       off_t(d->headerLength) + off_t(d->appendedFrom) * off_t(len)))
            d->fail(QStringLiteral("errore di scrittura (%1)").arg(errnoText()));
        faults::point();
        d->writeHeaderCount();
    }
    d->dirty.clear();
    d->appendedFrom = UINT32_MAX;
    d->remember();
}

void DbfFile::setJournal(Journal *journal)
{
    d->journal = journal;
}

void DbfFile::restoreRow(uint32_t recno, const char *data)
{
    if (recno >= d->count)
        return;
    char *row = d->row(recno);
    if ((row[0] == '*') != (data[0] == '*'))
        d->countDeleted(data[0] == '*' ? 1 : -1);
    std::memcpy(row, data, size_t(d->recordLength));
}

void DbfFile::dropRowsFrom(uint32_t count)
{
    for (uint32_t r = count; r < d->count; ++r)
        if (d->row(r)[0] == '*')
            d->countDeleted(-1);
    d->count = std::min(d->count, count);
    d->dirty.clear();
    d->appendedFrom = UINT32_MAX;
    d->remember();
}

void DbfFile::reload()
{
    auto fresh = std::make_unique<Impl>();
    fresh->load(d->path, d->readOnly);
    fresh->journal = d->journal;
    d = std::move(fresh);
}

bool DbfFile::changedOnDisk() const
{
    struct stat now {};
    if (::stat(QFile::encodeName(d->path).constData(), &now) != 0)
        return true;
    return now.st_ino != d->seen.st_ino || now.st_dev != d->seen.st_dev || now.st_size != d->seen.st_size ||
           now.st_mtim.tv_sec != d->seen.st_mtim.tv_sec || now.st_mtim.tv_nsec != d->seen.st_mtim.tv_nsec;
}

} // namespace db
