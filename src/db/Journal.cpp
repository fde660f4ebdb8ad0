// The undo journal: records written and flushed before each table write, undone on rollback or
// when a database opens after a save that never finished.
#include "Journal.h"
#include "JournalRecords.h"
#include "Dbf.h"
#include "FileIo.h"
#include "WriteMarks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

// ---------------------------------------------------------------------------------------------
// Fault injection

namespace faults {
namespace {
std::atomic<long> g_left{0};
std::atomic<long> g_passed{0};
std::atomic<Mode> g_mode{Mode::Throw};
} // namespace

void arm(long nth, Mode mode)
{
    g_mode = mode;
    g_passed = 0;
    g_left = nth;
}

void disarm()
{
    g_left = 0;
}

long passed()
{
    return g_passed;
}

Mode mode()
{
    return g_mode;
}

bool due()
{
    if (g_left.load(std::memory_order_relaxed) <= 0)
        return false;
    ++g_passed;
    return --g_left == 0;
}

namespace {
std::function<void(const char *)> &momentHook()
{
    static std::function<void(const char *)> hook;
    return hook;
}
} // namespace

void setMoments(std::function<void(const char *moment)> hook)
{
    momentHook() = std::move(hook);
}

void moment(const char *name)
{
    if (momentHook())
        momentHook()(name);
}

void fire()
{
    g_left = 0;
    if (g_mode == Mode::Exit)
        ::_exit(77);
    throw DbError(QStringLiteral("Guasto simulato"));
}
} // namespace faults

using namespace journal;

// ---------------------------------------------------------------------------------------------
// Journal

namespace {
Journal::Committed &lastCommitted()
{
    static Journal::Committed c;
    return c;
}
bool &keepCommitted()
{
    static bool keep = false;
    return keep;
}
} // namespace

QString Journal::fileName()
{
    return QStringLiteral("ZEST.JNL");
}

QString Journal::tempSuffix()
{
    return QStringLiteral(".zest-nuovo");
}

QString Journal::keptSuffix()
{
    return QStringLiteral(".zest-vecchio");
}

QString Journal::waitingFileName()
{
    return QStringLiteral("ZEST-DA-RIMETTERE.JNL");
}

namespace {

// Whole files outside the program's folder that an undone save could not put back, as its
// journal held them, in a file of the journal's form beside it.
std::vector<WholeFile> readWaiting(const QString &folder)
{
    const QString path = QDir(folder).filePath(Journal::waitingFileName());
    QFile f(path);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw journalError(path, QStringLiteral("impossibile leggerlo (%1)").arg(f.errorString()));
    const QByteArray log = f.readAll();
    if (!log.startsWith(QByteArray(kMark, sizeof kMark)))
        throw journalError(path, QStringLiteral("contenuto non riconosciuto"));
    std::vector<WholeFile> out;
    for (auto &[id, w] : parse(log.mid(sizeof kMark)).files)
        out.push_back(std::move(w));
    return out;
}

// Written whole under a temporary name and renamed, as any replaced file; removed when empty.
void writeWaiting(const QString &folder, const std::vector<WholeFile> &files)
{
    const QString path = QDir(folder).filePath(Journal::waitingFileName());
    if (files.empty()) {
        if (::unlink(encoded(path).constData()) == 0)
            syncFolderOrThrow(folder);
        else if (errno != ENOENT)
            throw journalError(path, QStringLiteral("impossibile rimuoverlo (%1)").arg(errnoText()));
        return;
    }
    QByteArray records;
    for (size_t i = 0; i < files.size(); ++i) {
        QByteArray p;
        p.append('F');
        put32(p, uint32_t(i));
        putWhole(p, files[i]);
        records += framed(p);
    }
    QByteArray close;
    close.append('E');
    put32(close, crc32(records.constData(), size_t(records.size())));
    putInPlace(path, QByteArray(kMark, sizeof kMark) + records + framed(close), 0600);
}

QString waitingSentence()
{
    return QStringLiteral("Il programma lo rimetterà com'era al primo avvio in cui la cartella sarà "
                          "raggiungibile; fino ad allora il file che vi si trova non va usato.");
}

// Puts back every file still waiting that can be now; a sentence for the owner on each, put back
// or not, but those `quiet` names (just told).
void putBackWaiting(const QString &folder, QStringList *told, const QStringList &quiet = {})
{
    std::vector<WholeFile> waiting = readWaiting(folder);
    if (waiting.empty())
        return;
    std::vector<WholeFile> still;
    for (WholeFile &w : waiting) {
        const QString target = replacedPath(folder, w.name);
        const QString shown = QDir::toNativeSeparators(target);
        try {
            restoreWhole(folder, w);
            if (told)
                *told << QStringLiteral("Il file \"%1\" è stato rimesso com'era prima del salvataggio non "
                                        "concluso.")
                             .arg(shown);
        } catch (const DbError &e) {
            QString why = outsideWhy(folder, target, e);
            if (why.isEmpty())
                why = e.message();
            if (told && !quiet.contains(shown))
                *told << QStringLiteral("Il file \"%1\" non è stato ancora rimesso com'era prima di un "
                                        "salvataggio non concluso: %2. ")
                                 .arg(shown, why) +
                             waitingSentence();
            still.push_back(std::move(w));
        }
    }
    if (still.size() != waiting.size())
        writeWaiting(folder, still);
}

} // namespace

std::optional<QByteArray> Journal::staged(const QString &path)
{
    const auto &files = stagedFiles();
    const auto it = files.find(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (it == files.end())
        return std::nullopt;
    return it->second;
}

void Journal::replaceFile(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (Replaced &f : m_files) {
        if (f.path == target) {
            f.bytes = bytes;
            f.ownerOnly = ownerOnly;
            stagedFiles()[target] = bytes;
            return;
        }
    }
    // What an undone save left to put back there goes back first: the save's own undo holds it
    // from then on.
    std::vector<WholeFile> waiting = readWaiting(m_folder);
    for (auto w = waiting.begin(); w != waiting.end(); ++w) {
        if (replacedPath(m_folder, w->name) != target)
            continue;
        restoreWhole(m_folder, *w);
        waiting.erase(w);
        writeWaiting(m_folder, waiting);
        break;
    }
    WholeFile before = captureWhole(target);
    before.name = encoded(QDir(absoluteFolder(m_folder)).relativeFilePath(target));
    QByteArray p;
    p.append('F');
    put32(p, uint32_t(m_files.size()));
    putWhole(p, before);
    m_pending += framed(p);
    m_files.push_back({target, bytes, ownerOnly, before.existed, before.mode});
    stagedFiles()[target] = bytes;
}

void Journal::placeFiles()
{
    for (const Replaced &f : m_files)
        putInPlace(f.path, f.bytes, f.ownerOnly ? 0600 : f.existed ? f.mode : newFileMode());
}

void Journal::unstage()
{
    for (const Replaced &f : m_files)
        stagedFiles().erase(f.path);
    m_files.clear();
}

Journal::Journal(const QString &folder, const QString &label)
    : m_folder(folder), m_path(QDir(folder).filePath(fileName())), m_label(label)
{
}

Journal::~Journal()
{
    for (const Replaced &f : m_files)
        stagedFiles().erase(f.path);
    if (m_fd >= 0)
        ::close(m_fd); // the file stays: whoever opens the folder next rolls it back
}

const Journal::TableUndo *Journal::undoFor(const DbfFile &file) const
{
    const auto it = m_touched.find(&file);
    return it == m_touched.end() ? nullptr : &it->second.undo;
}

bool Journal::wrote(const DbfFile &file, uint32_t recno) const
{
    const auto it = m_touched.find(&file);
    if (it == m_touched.end())
        return false;
    const Touched &t = it->second;
    return t.undo.emptied || recno >= t.undo.rowsBefore || t.saved.count(recno) > 0;
}

void Journal::beforeWrite(DbfFile &file, int64_t recno)
{
    auto it = m_touched.find(&file);
    const bool first = it == m_touched.end();
    Touched fresh;
    Touched &t = first ? fresh : it->second;
    QByteArray records;
    if (first)
        records = touch(file, t, false);
    // Once emptied, every row is a new one: the old file is kept whole instead.
    const bool image = recno >= 0 && uint64_t(recno) < t.undo.rowsBefore && !t.undo.emptied &&
                       !t.saved.count(uint32_t(recno));
    QByteArray before;
    if (image) {
        before = QByteArray(file.record(uint32_t(recno)), file.recordLength());
        QByteArray p;
        p.append('R');
        put32(p, t.id);
        put32(p, uint32_t(recno));
        putBytes(p, before);
        records += framed(p);
    }
    if (records.isEmpty())
        return;
    m_pending += records;
    if (image) {
        t.saved.insert(uint32_t(recno));
        t.undo.images.emplace_back(uint32_t(recno), before);
    }
    if (first) {
        m_touched.emplace(&file, std::move(fresh));
        m_order.push_back(&file);
    }
}

// The record of a table's first write in the save: how its files looked before. The memo file
// is kept whole when asked (it is about to be emptied), else its size and first block.
QByteArray Journal::touch(DbfFile &file, Touched &t, bool wholeMemo)
{
    t.id = uint32_t(m_order.size());
    t.undo.rowsBefore = file.recordCount();
    QByteArray p;
    p.append('T');
    put32(p, t.id);
    putState(p, captureFile(file.path(), 32, true));
    const QString memo = file.memoPath();
    p.append(char(memo.isEmpty() ? 0 : 1));
    if (!memo.isEmpty())
        putState(p, wholeMemo ? captureFrom(memo, 512, 512) : captureFile(memo, 512, false));
    return framed(p);
}

bool Journal::beforeEmpty(DbfFile &file)
{
    const bool first = m_touched.find(&file) == m_touched.end();
    if (first) {
        Touched fresh;
        m_pending += touch(file, fresh, true);
        m_touched.emplace(&file, std::move(fresh));
        m_order.push_back(&file);
    }
    Touched &t = m_touched[&file];
    if (!t.undo.emptied) {
        // A kept file left by an earlier save that ended between its journal's removal and the
        // kept file's must be gone before this journal can name one: it is not this save's.
        const QString kept = file.path() + keptSuffix();
        if (::unlink(encoded(kept).constData()) == 0)
            syncFolderOrThrow(m_folder);
        else if (errno != ENOENT)
            throw journalError(kept, QStringLiteral("impossibile rimuoverlo (%1)").arg(errnoText()));
        QByteArray p;
        p.append('K');
        put32(p, t.id);
        putBytes(p, encoded(QFileInfo(kept).fileName()));
        m_pending += framed(p);
        t.undo.emptied = true;
    }
    if (file.memoPath().isEmpty())
        return true;
    if (!first)
        return false;
    makeDurable();
    t.undo.memoWritten = true;
    return true;
}

void Journal::beforeDiskWrite(DbfFile &file)
{
    beforeWrite(file, kGrow);
    makeDurable();
    m_touched[&file].undo.memoWritten = true;
}

void Journal::makeDurable()
{
    if (m_pending.isEmpty())
        return;
    append(m_pending);
    m_pending.clear();
}

void Journal::append(const QByteArray &records)
{
    const bool creating = m_fd < 0;
    if (creating) {
        // Never over another journal: one left by a save that did not finish is rolled back
        // when the folder is next opened, and it must still be there then.
        m_fd = ::open(encoded(m_path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_fd < 0 && errno == EEXIST)
            throw journalError(m_path,
                               QStringLiteral("un salvataggio precedente non si è concluso: chiudere e "
                                              "riaprire il programma per ripristinare gli archivi"));
        if (m_fd < 0)
            throw journalError(m_path, QStringLiteral("impossibile crearlo (%1)").arg(errnoText()));
        ::flock(m_fd, LOCK_EX | LOCK_NB); // tells another program opening the folder that this save is alive
    }
    // Until something is on disk, the write starts the file (a first attempt may have failed),
    // with the name of the save. Every write ends with its closing record.
    const bool fresh = m_log.isEmpty();
    QByteArray body;
    if (fresh) {
        QString label = m_label;
        if (label.isEmpty()) {
            QStringList tables, files;
            for (const DbfFile *f : m_order)
                tables << f->tableName();
            for (const Replaced &f : m_files)
                files << QFileInfo(f.path).fileName();
            QStringList parts;
            if (!tables.isEmpty())
                parts << QStringLiteral("tabelle %1").arg(tables.join(QStringLiteral(", ")));
            if (!files.isEmpty())
                parts << files.join(QStringLiteral(", "));
            label = parts.join(QStringLiteral(", "));
        }
        QByteArray p;
        p.append('L');
        put32(p, 0);
        p.append(label.toUtf8());
        body = framed(p);
    }
    body += records;
    const uint32_t sum = crc32(body.constData(), size_t(body.size()), m_sum);
    QByteArray close;
    close.append('E');
    put32(close, sum);
    body += framed(close);
    const QByteArray data = fresh ? QByteArray(kMark, sizeof kMark) + body : body;
    if (faults::due()) {
        if (faults::mode() == faults::Mode::Exit) // killed in the middle of the journal write
            pwriteAll(m_fd, data.constData(), size_t(data.size() / 2), off_t(m_log.size()));
        faults::fire();
    }
    // A new journal's name must be on disk as well as its bytes: both flushes at once.
    std::exception_ptr folderFailure;
    std::thread folder;
    if (fresh) {
        folder = std::thread([&] {
            try {
                syncFolderOrThrow(m_folder);
            } catch (...) {
                folderFailure = std::current_exception();
            }
        });
    }
    const bool ok =
        pwriteAll(m_fd, data.constData(), size_t(data.size()), off_t(m_log.size())) && ::fdatasync(m_fd) == 0;
    const int err = errno;
    const QString why = errnoText();
    if (folder.joinable())
        folder.join();
    errno = err;
    if (!ok)
        throw journalError(m_path, QStringLiteral("errore di scrittura (%1)").arg(why));
    if (folderFailure)
        std::rethrow_exception(folderFailure);
    m_log += data;
    m_sum = crc32(body.constData(), size_t(body.size()), m_sum);
}

void Journal::removeFile()
{
    faults::point();
    if (::unlink(encoded(m_path).constData()) != 0 && errno != ENOENT)
        throw journalError(m_path, QStringLiteral("impossibile rimuoverlo (%1)").arg(errnoText()));
    faults::point();
    syncFolderOrThrow(m_folder);
    ::close(m_fd);
    m_fd = -1;
    m_log.clear();
    m_sum = 0;
    m_pending.clear();
    m_touched.clear();
    m_order.clear();
    m_written.clear();
    unstage();
}

void Journal::commit(const std::function<void()> &lastLook)
{
    if (m_order.empty() && m_files.empty())
        return; // nothing was written
    makeDurable();
    faults::moment("journal on disk");
    if (lastLook)
        lastLook();
    placeFiles();
    QStringList kept; // old files of emptied tables, renamed aside as they are written afresh
    for (DbfFile *f : m_order) {
        // The last look, after the journal's flush and just before the file's own writes: what
        // another program writes unseen can only land while they run.
        if (f->changedBehind(DbfFile::Look::Write)) {
            f->noteChangedBehind();
            throw DbfFile::changedError(f->path(), QStringLiteral("nulla è stato salvato, ripetere il salvataggio."));
        }
        if (f->beingWritten())
            throw DbfFile::beingWrittenError(f->path(), QStringLiteral("nulla è stato salvato; ripetere il "
                                                                       "salvataggio tra qualche istante."));
        if (m_touched[f].undo.emptied)
            kept << f->path() + keptSuffix();
        m_written.insert(f);
        f->writePending();
    }
    // The files flushed side by side, and the folder where a table was written afresh: the disk
    // takes them in one go.
    if (!m_order.empty())
        faults::point();
    std::vector<std::exception_ptr> failures(m_order.size() + 1);
    std::vector<std::thread> threads;
    auto flushOne = [&](size_t i) {
        try {
            if (i < m_order.size())
                m_order[i]->flush();
            else
                syncFolderOrThrow(m_folder);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    for (size_t i = 1; i < m_order.size() + (kept.isEmpty() ? 0 : 1); ++i)
        threads.emplace_back(flushOne, i);
    if (!m_order.empty())
        flushOne(0);
    for (auto &t : threads)
        t.join();
    for (const auto &f : failures)
        if (f)
            std::rethrow_exception(f);
    Committed done;
    if (keepCommitted()) {
        done.folder = m_folder;
        done.log = m_log;
        for (DbfFile *f : m_order)
            done.tables.push_back({f, f->tableName(), m_touched[f].undo});
        for (const Replaced &f : m_files)
            done.files.push_back(f.path);
    }
    removeFile();
    // The save is over: the old files kept aside go. One left by a kill here goes at the next
    // opening of the folder.
    for (const QString &k : kept)
        ::unlink(encoded(k).constData());
    if (keepCommitted())
        lastCommitted() = std::move(done);
}

void Journal::keepNextCommitted(bool keep)
{
    keepCommitted() = keep;
    lastCommitted() = {};
}

Journal::Committed Journal::takeLastCommitted()
{
    keepCommitted() = false;
    return std::exchange(lastCommitted(), Committed{});
}

void Journal::rollback()
{
    m_pending.clear(); // those changes never left memory
    if (m_fd < 0) {
        unstage(); // no file was replaced before the journal was on disk
        return;
    }
    if (m_log.size() > qsizetype(sizeof kMark)) {
        Plan plan = parse(m_log.mid(sizeof kMark));
        for (const auto &[file, t] : m_touched)
            if (!m_written.count(file) && plan.tables.count(t.id))
                plan.tables[t.id].dbfUntouched = true;
        undo(m_folder, plan);
    }
    removeFile();
}

void Journal::revertCommitted(const QString &folder, const QByteArray &log, const QString &label)
{
    if (log.size() <= qsizetype(sizeof kMark) || !log.startsWith(QByteArray(kMark, sizeof kMark)))
        return;
    const Plan before = parse(log.mid(sizeof kMark));
    if (!before.complete)
        return;
    // This revert's own undo: every byte it is about to change, as it is now.
    QByteArray records;
    for (const auto &[id, w] : before.files) {
        WholeFile now = captureWhole(replacedPath(folder, w.name));
        now.name = w.name;
        QByteArray p;
        p.append('F');
        put32(p, id);
        putWhole(p, now);
        records += framed(p);
    }
    for (const auto &[id, t] : before.tables) {
        const QString dbf = inFolder(folder, t.dbf.name);
        uint64_t rowsAt = 0;
        uint64_t rowLength = 0;
        uint64_t rowsEnd = t.dbf.size;
        if (t.dbf.head.size() >= 12) {
            const auto *h = reinterpret_cast<const unsigned char *>(t.dbf.head.constData());
            const uint64_t count =
                uint64_t(h[4]) | uint64_t(h[5]) << 8 | uint64_t(h[6]) << 16 | uint64_t(h[7]) << 24;
            rowsAt = uint64_t(h[8]) | uint64_t(h[9]) << 8;
            rowLength = uint64_t(h[10]) | uint64_t(h[11]) << 8;
            rowsEnd = std::min(t.dbf.tailAt, rowsAt + count * rowLength);
        }
        QByteArray p;
        p.append('T');
        put32(p, id);
        putState(p, captureFrom(dbf, int(std::max<qsizetype>(32, t.dbf.head.size())), rowsEnd));
        p.append(char(t.hasMemo ? 1 : 0));
        if (t.hasMemo)
            putState(p, captureFrom(inFolder(folder, t.dbt.name),
                                    int(std::max<qsizetype>(512, t.dbt.head.size())), t.dbt.size));
        records += framed(p);
        if (t.rows.empty())
            continue;
        const int fd = ::open(encoded(dbf).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw journalError(dbf, QStringLiteral("impossibile leggere (%1)").arg(errnoText()));
        bool ok = true;
        for (const auto &[recno, image] : t.rows) {
            QByteArray now(image.size(), Qt::Uninitialized);
            ok = preadAll(fd, now.data(), size_t(now.size()), off_t(rowsAt + uint64_t(recno) * rowLength));
            if (!ok)
                break;
            QByteArray r;
            r.append('R');
            put32(r, id);
            put32(r, recno);
            putBytes(r, now);
            records += framed(r);
        }
        ::close(fd);
        if (!ok)
            throw journalError(dbf, QStringLiteral("errore di lettura (%1)").arg(errnoText()));
    }
    Journal j(folder, label.isEmpty() ? QStringLiteral("annullamento di %1").arg(before.label) : label);
    j.m_pending = records;
    try {
        j.makeDurable();
        undo(folder, before);
        j.removeFile();
    } catch (...) {
        try {
            j.rollback(); // back to the files as they were before the revert
        } catch (...) {
            // the journal stays: the next opening puts them back
        }
        throw;
    }
}

namespace {
// The old files of emptied tables a save kept aside and a kill left once its journal had gone:
// that save is whole, they are nobody's.
void removeKept(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QLatin1Char('*') + Journal::keptSuffix()}, QDir::Files | QDir::Hidden))
        ::unlink(encoded(dir.filePath(name)).constData());
}
} // namespace

bool Journal::recover(const QString &folder, QString *undone, QStringList *notRestored)
{
    if (undone)
        undone->clear();
    if (notRestored)
        notRestored->clear();
    const QString path = QDir(folder).filePath(fileName());
    const int fd = ::open(encoded(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            removeKept(folder);
            putBackWaiting(folder, notRestored);
            return false;
        }
        throw journalError(path, QStringLiteral("impossibile aprirlo (%1)").arg(errnoText()));
    }
    QStringList just; // files this rollback could not put back, told already
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd); // a save in progress, in this program or another
        return false;
    }
    struct stat st {};
    QByteArray log;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        log.resize(qsizetype(st.st_size));
        ok = preadAll(fd, log.data(), size_t(log.size()), 0);
    }
    try {
        if (!ok)
            throw journalError(path, QStringLiteral("errore di lettura (%1)").arg(errnoText()));
        // A first page that never reached the disk reads as zeros (or nothing): that write was not
        // finished, so no table was touched yet.
        const QByteArray mark(kMark, sizeof kMark);
        const QByteArray start = log.left(mark.size());
        const bool unwritten = start.count('\0') == start.size();
        const bool cutInMark = log.size() < mark.size() && mark.startsWith(log);
        if (!unwritten && !cutInMark && !log.startsWith(mark))
            throw journalError(path, QStringLiteral("contenuto non riconosciuto"));
        if (!unwritten && !cutInMark) {
            const Plan plan = parse(log.mid(mark.size()));
            if (plan.complete) {
                std::vector<NotRestored> outside;
                undo(folder, plan, &outside);
                // Kept until they can be put back, before the journal that holds them goes; a file
                // already waiting keeps its older content, the one before every undone save.
                if (!outside.empty()) {
                    std::vector<WholeFile> waiting = readWaiting(folder);
                    for (const NotRestored &n : outside) {
                        const bool known = std::any_of(waiting.begin(), waiting.end(), [&](const WholeFile &w) {
                            return replacedPath(folder, w.name) == replacedPath(folder, n.whole.name);
                        });
                        if (!known)
                            waiting.push_back(n.whole);
                    }
                    writeWaiting(folder, waiting);
                }
                for (const NotRestored &n : outside) {
                    just << n.path;
                    if (notRestored)
                        *notRestored << QStringLiteral("Il file \"%1\" non è stato rimesso com'era prima di "
                                                       "quel salvataggio: %2. ")
                                                .arg(n.path, n.why) +
                                            waitingSentence();
                }
                if (undone)
                    *undone = plan.label.isEmpty() ? QStringLiteral("salvataggio") : plan.label;
            }
        }
        faults::point();
        if (::unlink(encoded(path).constData()) != 0 && errno != ENOENT)
            throw journalError(path, QStringLiteral("impossibile rimuoverlo (%1)").arg(errnoText()));
        faults::point();
        syncFolderOrThrow(folder);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    removeKept(folder);
    putBackWaiting(folder, notRestored, just);
    return true;
}

} // namespace db
