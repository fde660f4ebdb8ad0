// Reader: the rows a screen read, checked at its saves and followed when another program changes
// them.
#include "Reader.h"

#include "DbfImpl.h"
#include "Journal.h"
#include "SharedTable.h"
#include "Table.h"

#include <QHash>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace db {

namespace {

std::vector<Reader *> &allReaders()
{
    static std::vector<Reader *> all;
    return all;
}

uint64_t nextGeneration()
{
    static uint64_t generations = 0;
    return ++generations;
}

uint64_t heldPrint(const DbfFile &file, uint32_t recno)
{
    return rowPrint(file.record(recno), size_t(file.recordLength()), recno);
}

// The row's memo and picture contents; never 0, so that 0 says none was read.
uint64_t heldMemoPrint(const DbfFile &file, const char *rec, uint32_t recno)
{
    const QByteArray all = file.memoContents(rec);
    return rowPrint(all.constData(), size_t(all.size()), recno) | 1;
}

bool liveHeld(const DbfFile &file, uint32_t recno)
{
    return recno < file.recordCount() && !file.isDeleted(recno);
}

} // namespace

Reader::Reader(QObject *parent) : QObject(parent), m_generation(nextGeneration())
{
    allReaders().push_back(this);
}

Reader::~Reader()
{
    std::erase(allReaders(), this);
    if (s_current == this)
        s_current = nullptr;
}

Reader::Scope::Scope(Reader *reader) : m_before(s_current)
{
    s_current = reader;
}

Reader::Scope::~Scope()
{
    // The one before may have gone meanwhile (a screen closed by what ran in this scope).
    s_current = std::find(allReaders().begin(), allReaders().end(), m_before) != allReaders().end() ? m_before : nullptr;
}

Reader::Renewing::Renewing(Reader *reader) : m_reader(reader)
{
    if (m_reader)
        ++m_reader->m_renewing;
}

Reader::Renewing::~Renewing()
{
    if (m_reader && std::find(allReaders().begin(), allReaders().end(), m_reader) != allReaders().end())
        --m_reader->m_renewing;
}

void Reader::clear()
{
    m_tables.clear();
    m_generation = nextGeneration();
}

size_t Reader::rowCount() const
{
    size_t n = 0;
    for (const auto &h : m_tables)
        n += h->whole ? 1 : h->rows.size();
    return n;
}

Reader::Held &Reader::held(const std::shared_ptr<SharedTable> &st)
{
    const QString &path = st->file().path();
    for (auto &h : m_tables)
        if (h->path == path) {
            h->table = st;
            return *h;
        }
    auto h = std::make_unique<Held>();
    h->path = path;
    h->table = st;
    m_tables.push_back(std::move(h));
    return *m_tables.back();
}

void Reader::noteRow(Held &h, const SharedTable &st, uint32_t recno)
{
    const DbfFile &file = st.file();
    if (h.whole) {
        if (renewing()) {
            h.seenSerial = st.serial();
            h.seenReloads = st.outsideReloads();
        }
        return;
    }
    // A row the open save has written is the save's own, not what the screen was shown.
    if (recno >= file.recordCount() || (file.inSave() && file.writtenInSave(recno)))
        return;
    const auto [at, fresh] = h.rows.try_emplace(recno);
    if (!fresh && !renewing())
        return;
    at->second.print = heldPrint(file, recno);
    if (!fresh && at->second.memo)
        at->second.memo = heldMemoPrint(file, file.record(recno), recno);
    if (fresh && h.rows.size() > kRowsHeld) {
        // Too many rows to keep one by one: the table as a whole, as it is now.
        h.rows.clear();
        h.whole = true;
        h.seenSerial = st.serial();
        h.seenReloads = st.outsideReloads();
    }
}

void Reader::noteMemo(Held &h, const SharedTable &st, uint32_t recno)
{
    if (h.whole || (st.file().inSave() && st.file().writtenInSave(recno)))
        return;
    noteRow(h, st, recno);
    const auto at = h.rows.find(recno);
    if (at != h.rows.end() && (at->second.memo == 0 || renewing()))
        at->second.memo = heldMemoPrint(st.file(), st.file().record(recno), recno);
}

void Reader::noteAll(Held &h, const SharedTable &st)
{
    const DbfFile &file = st.file();
    if (h.whole) {
        noteRow(h, st, 0); // held whole already: taken as it is now when renewing
        return;
    }
    if (!renewing() && st.liveCount() > kRowsHeld) {
        // A walk would pass the limit and end holding the table whole, as it is now.
        h.rows.clear();
        h.whole = true;
        h.seenSerial = st.serial();
        h.seenReloads = st.outsideReloads();
        return;
    }
    for (uint32_t recno = 0; recno < file.recordCount(); ++recno)
        if (!file.isDeleted(recno))
            noteRow(h, st, recno);
}

Reader::Stamp Reader::stampOf(const Table &t)
{
    const std::shared_ptr<SharedTable> st =
        t.active() && t.database() ? t.database()->tableAt(t.file().path()) : nullptr;
    if (!st)
        return {};
    return {st->serial(), st->changes(), st->outsideReloads()};
}

void Reader::noteAllRead(const Table &t)
{
    Reader *r = current();
    if (!r)
        return;
    if (!t.active() || !t.database())
        return;
    if (const std::shared_ptr<SharedTable> st = t.database()->tableAt(t.file().path()))
        r->noteAll(r->held(st), *st);
}

bool Reader::sameAsRead(const Held &h, const SharedTable &st, const Journal *journal) const
{
    const DbfFile &file = st.file();
    if (h.whole)
        return h.seenSerial == st.serial() && h.seenReloads == st.outsideReloads();
    const Journal::TableUndo *undo = journal ? journal->undoFor(file) : nullptr;
    QHash<uint32_t, const QByteArray *> written;
    if (undo)
        for (const auto &[recno, image] : undo->images)
            written.insert(recno, &image);
    for (const auto &[recno, row] : h.rows) {
        if (undo && (undo->emptied || recno >= undo->rowsBefore))
            continue; // rows the save puts there
        // A row the save writes over: as it was when the save first wrote it.
        if (const QByteArray *before = written.value(recno)) {
            if (before->startsWith('*') || rowPrint(before->constData(), size_t(before->size()), recno) != row.print)
                return false;
            continue;
        }
        if (!liveHeld(file, recno) || heldPrint(file, recno) != row.print)
            return false;
        if (row.memo && heldMemoPrint(file, file.record(recno), recno) != row.memo)
            return false;
    }
    return true;
}

void Reader::takeAsNow(Held &h, const SharedTable &st)
{
    const DbfFile &file = st.file();
    if (h.whole) {
        h.seenSerial = st.serial();
        h.seenReloads = st.outsideReloads();
        return;
    }
    for (auto it = h.rows.begin(); it != h.rows.end();) {
        const uint32_t recno = it->first;
        if (!liveHeld(file, recno)) {
            it = h.rows.erase(it);
            continue;
        }
        Row &row = it->second;
        row.print = heldPrint(file, recno);
        if (row.memo)
            row.memo = heldMemoPrint(file, file.record(recno), recno);
        ++it;
    }
}

void Reader::tell()
{
    if (m_telling || !QCoreApplication::instance())
        return;
    m_telling = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_telling = false;
            const Scope scope(this);
            const Renewing renewing(this);
            emit readAgain();
        },
        Qt::QueuedConnection);
}

void Reader::lookAtTables()
{
    // A table object let go is read afresh, and compared, when it is next opened.
    std::vector<std::shared_ptr<SharedTable>> tables;
    for (const auto &h : m_tables)
        if (auto st = h->table.lock())
            tables.push_back(std::move(st));
    for (const auto &st : tables) {
        try {
            st->lookNow();
        } catch (const DbError &) {
            // A read's look: told through the notice, the reads that follow fail on their own.
        }
    }
}

void Reader::tableReadAgain(SharedTable &st)
{
    const QString &path = st.file().path();
    for (Reader *r : allReaders())
        for (const auto &h : r->m_tables)
            if (h->path == path && !r->sameAsRead(*h, st, nullptr)) {
                r->tell();
                break;
            }
}

void Reader::checkSave(Database &db, const Journal &journal)
{
    Reader *r = s_current;
    if (!r || r->m_tables.empty())
        return;
    QStringList changed;
    QString firstPath;
    for (const auto &h : r->m_tables) {
        std::shared_ptr<SharedTable> st = db.tableAt(h->path);
        if (!st)
            continue; // another folder's table
        const Journal::TableUndo *undo = journal.undoFor(st->file());
        if (undo && undo->emptied)
            continue; // rows the save puts there afresh
        if (!undo)
            st->lookNow(); // the last look, just before the writes
        if (r->sameAsRead(*h, *st, &journal))
            continue;
        if (firstPath.isEmpty())
            firstPath = st->file().path();
        // Told now: the rows it does not write are taken as they are now, and the screen shows
        // them once the message loop is back. Rows it writes over stay as read, refused again,
        // until the screen reads them again.
        if (!undo)
            r->takeAsNow(*h, *st);
    }
    if (firstPath.isEmpty())
        return;
    r->tell();
    throw DbfFile::changedError(
        firstPath, QStringLiteral("nulla è stato salvato: le righe da cui sono fatti i dati mostrati non sono più "
                                  "quelle lette. Il programma le ha lette di nuovo: controllare i dati "
                                  "mostrati e ripetere il salvataggio."));
}

void Reader::saved(const std::vector<Written> &written)
{
    for (const Written &w : written) {
        const QString &path = w.table->file().path();
        const DbfFile &file = w.table->file();
        for (Reader *r : allReaders())
            for (const auto &h : r->m_tables) {
                if (h->path != path || h->whole)
                    continue;
                if (w.emptied) {
                    h->rows.clear();
                    continue;
                }
                for (const uint32_t recno : w.rows) {
                    const auto at = h->rows.find(recno);
                    if (at == h->rows.end())
                        continue;
                    if (!liveHeld(file, recno)) {
                        h->rows.erase(at);
                        continue;
                    }
                    at->second.print = heldPrint(file, recno);
                    if (at->second.memo)
                        at->second.memo = heldMemoPrint(file, file.record(recno), recno);
                }
            }
    }
}

} // namespace db
