#pragma once

// The state of one cursor, shared by the units of the cursor: navigation, editing and fields.

#include "Table.h"
#include "SharedTable.h"
#include "Reader.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace db {

// Two filters of the same tree: the same columns, operators and values of the same types.
bool sameFilter(const Filter &a, const Filter &b);

// Any use of a table that is not open.
[[noreturn]] inline void notOpen(const QString &name)
{
    throw DbError(QStringLiteral("Tabella %1: non aperta").arg(name));
}

struct Table::Impl {
    Database *db = nullptr;
    QString tableName;
    QString indexName;
    bool exclusive = false;
    bool readOnly = false;
    bool caseInsensitive = false;

    std::shared_ptr<SharedTable> st;
    Tag *tag = nullptr;
    State state = State::Inactive;

    int64_t recno = -1; // current row in the file; -1 none
    bool eof = true;
    bool bof = true;
    // Position of the current row in the active tag, valid while the table's version is unchanged.
    Tag::Pos pos;
    uint64_t posVersion = 0;
    bool posExact = false;

    bool ranged = false;
    TagKey low, high;

    Filter filter;
    std::shared_ptr<const Filter::Evaluator> eval;

    // A filter with a top-level `column = value` on a column that has a tag only needs to look at
    // the rows holding that value: they are taken from the table's grouping of the column and put
    // in the view's order, kept while no row of the table changes and the order stays the same.
    // Each one carries its entry in the active tag, so that they sort and meet the range without a
    // search of the tag; the cursor finds its place in the tag only when it needs it (sync()).
    struct Candidate {
        uint32_t recno;
        Tag::Entry entry; // in the active tag; unused without one
    };
    // The order of the view: the tag's, or the record number's without one.
    bool candidateBefore(const Candidate &a, const Candidate &b) const
    {
        return tag ? tag->compareEntries(file(), a.entry, b.entry) < 0 : a.recno < b.recno;
    }
    Candidate candidateOf(uint32_t r) const
    {
        return {r, tag ? tag->entryOf(file().record(r), r) : Tag::Entry{0, r, 0}};
    }
    bool candidateBelowLow(const Candidate &k) const
    {
        return ranged && tag->compareKeys(file(), k.entry, low) < 0;
    }
    bool candidateAboveHigh(const Candidate &k) const
    {
        return ranged && tag->compareKeys(file(), k.entry, high) > 0;
    }
    mutable std::vector<Candidate> cand;
    mutable bool candOn = false;
    mutable bool candValid = false;
    mutable uint64_t candChanges = 0, candVersion = 0;
    mutable const Tag *candTag = nullptr;
    void forgetCandidates() { candValid = false; }
    const std::vector<Candidate> *candidates() const;

    // The last filters set on this cursor, bound and with their candidates: going back to a
    // customer chosen a moment ago binds nothing and groups nothing again. The candidates keep
    // their own checks (no row changed, the same order), looked at when they are used.
    struct KeptFilter {
        Filter filter;
        bool caseInsensitive = false;
        std::shared_ptr<const Filter::Evaluator> eval;
        std::vector<Candidate> cand;
        bool candOn = false, candValid = false;
        uint64_t candChanges = 0, candVersion = 0;
        const Tag *candTag = nullptr;
    };
    std::vector<KeptFilter> keptFilters; // the latest first; none while closed
    bool evalFold = false;               // the letter case `eval` was bound with
    // The filter in use kept, then the one equal to `f` (its binding and candidates) put in use;
    // false when none is kept.
    bool swapFilter(const Filter &f);
    void keepFilter();
    // From candidate `i` on, in one direction, the first row in view.
    bool scanCandidates(const std::vector<Candidate> &c, ptrdiff_t i, bool forward);

    std::vector<char> buffer;               // the row being edited or inserted
    uint64_t editReloads = 0;               // the table's outsideReloads() when the edit began
    std::vector<char> editFrom;             // the row as the edit found it
    // The row the edit began from is still the row in the table, as another program left it.
    bool editRowKept() const
    {
        return recno >= 0 && uint32_t(recno) < file().recordCount() && !file().isDeleted(uint32_t(recno)) &&
               editFrom.size() == size_t(file().recordLength()) &&
               std::memcmp(file().record(uint32_t(recno)), editFrom.data(), editFrom.size()) == 0;
    }
    // Something was once connected to afterScroll: a walk with no one to tell skips the signal.
    bool scrollHeard = false;
    std::map<int, QByteArray> pendingBlobs; // memo and binary values until post
    std::vector<char> blank;                // shown when there is no current row

    // Column names given as C strings (literals, mostly), by address; checked by content.
    struct CachedName {
        const char *ptr = nullptr;
        QByteArray name;
        int index = -1;
    };
    std::array<CachedName, 64> names;

    mutable int64_t countCache = -1;
    mutable uint64_t countVersion = 0; // the table's changes(): an edit of any column may move it
    // The rows in view as rowsInView() gives them, kept while no row changes (the same rule).
    mutable std::shared_ptr<const std::vector<Bookmark>> rows;
    mutable uint64_t rowsChanges = 0, rowsVersion = 0;
    // A filter, a range, an order or a row changed: the count and the row list go.
    void viewChanged()
    {
        countCache = -1;
        rows.reset();
    }
    const std::vector<Bookmark> *keptRows() const
    {
        return rows && rowsChanges == st->changes() && rowsVersion == st->version() ? rows.get() : nullptr;
    }
    void collectRows(std::vector<Bookmark> &out) const;
    // The list, collected when none is kept.
    const std::shared_ptr<const std::vector<Bookmark>> &viewRows() const;

    // Set while open: the file's columns, so that a field read needs no call into the file layer.
    // A reload (after a rollback) gives the file a new list, so it is taken again when the
    // table's version moves.
    mutable const std::vector<FieldDef> *defs = nullptr;
    mutable uint64_t defsVersion = 0;
    const std::vector<FieldDef> &columns() const
    {
        if (defsVersion != st->version()) {
            defs = &st->file().fields();
            defsVersion = st->version();
        }
        return *defs;
    }
    // The current row's bytes in the file, valid while recno and the table's version are unchanged
    // (rows never move in memory until the row set is rebuilt, which changes the version).
    mutable const char *rowPtr = nullptr;
    mutable int64_t rowRecno = -1;
    mutable uint64_t rowVersion = 0;
    // The last text read from each C column: scans meet the same values row after row, and a
    // string nobody else holds any more is rewritten in place instead of allocated again.
    struct TextCache {
        QByteArray bytes;
        QString value;
    };
    mutable std::vector<TextCache> texts;

    DbfFile &file() const { return st->file(); }

    // The rows a screen reads are written down for its reader (Reader.h), when there is one: the
    // table's rows held there, found again while the reader's generation stays.
    uint64_t readerGeneration = 0, heldSerial = 0;
    Reader::Held *held = nullptr;
    QPointer<Reader> lastReader; // the reader that last read through this cursor
    uint64_t wholeFor = 0; // the reader's generation while it holds this table whole
    void noteIfReading()
    {
        const Reader *r = Reader::current();
        if (!r) [[likely]]
            return;
        if (wholeFor != r->generation() || r->renewing())
            noteRead();
    }
    void noteRead();
    void noteMemoRead();
    Reader::Held &heldHere(Reader &r);

    bool accepts(uint32_t r) const
    {
        const char *rec = file().record(r);
        return rec[0] != '*' && (!eval || eval->matches(rec));
    }
    bool belowLow(const Tag::Pos &p) const { return ranged && tag->compareAt(file(), p, low) < 0; }
    bool aboveHigh(const Tag::Pos &p) const { return ranged && tag->compareAt(file(), p, high) > 0; }

    // Re-finds the current row in the active tag after other changes.
    void sync()
    {
        if (!tag || posVersion == st->version())
            return;
        posVersion = st->version();
        if (recno < 0 || uint32_t(recno) >= file().recordCount()) {
            pos = tag->end();
            posExact = false;
            return;
        }
        const char *rec = file().record(uint32_t(recno));
        pos = tag->lowerBound(file(), tag->keyOf(rec), uint32_t(recno));
        posExact = !tag->atEnd(pos) && tag->at(pos).recno == uint32_t(recno);
    }
    void place(const Tag::Pos &p)
    {
        pos = p;
        posVersion = st->version();
        posExact = true;
        recno = tag->at(p).recno;
    }

    // Scans from a tag position in one direction for the first row in view.
    bool scanTag(Tag::Pos p, bool forward)
    {
        if (forward) {
            for (; !tag->atEnd(p); tag->advance(p)) {
                if (!eval) {
                    // Tag order is seldom file order: ask for the row read a few moves on.
                    if (const Tag::Entry *e = tag->peek(p, kAheadRows); e && e->recno < file().recordCount())
                        fetch(file().record(e->recno),
                              std::min<size_t>(size_t(file().recordLength()), kAheadBytes));
                }
                if (aboveHigh(p))
                    return false;
                if (!eval || eval->matches(file().record(tag->at(p).recno))) {
                    if (belowLow(p))
                        continue;
                    place(p);
                    return true;
                }
            }
            return false;
        }
        if (tag->atEnd(p) && !tag->retreat(p))
            return false;
        for (;;) {
            if (belowLow(p))
                return false;
            if (!aboveHigh(p) && (!eval || eval->matches(file().record(tag->at(p).recno)))) {
                place(p);
                return true;
            }
            if (!tag->retreat(p))
                return false;
        }
    }
    bool scanRecords(int64_t from, bool forward)
    {
        const DbfFile &f = file();
        const int64_t n = f.recordCount();
        const int64_t step = forward ? 1 : -1;
        // Rows mostly sit one after another: without a filter, every row is read, so ask for the
        // ones read next while this one is (a hint only; an address past the rows is never
        // touched). A filter reads a column or two of rows mostly left out: the rest is not fetched.
        const size_t ahead = eval ? 0 : std::min<size_t>(size_t(f.recordLength()), kAheadBytes);
        const intptr_t distance = intptr_t(step * kAheadRows * f.recordLength());
        const size_t rl = size_t(f.recordLength());
        if (runVersion != st->version()) {
            runCount = 0;
            runVersion = st->version();
        }
        for (int64_t r = from; r >= 0 && r < n; r += step) {
            if (uint64_t(r) - runFirst >= runCount) { // the rows beside it in memory, once per block
                run = f.recordRun(uint32_t(r), runFirst, runCount);
                runLength = int(rl);
            }
            const char *rec = run + size_t(uint64_t(r) - runFirst) * rl;
            fetch(reinterpret_cast<const char *>(uintptr_t(rec) + uintptr_t(distance)), ahead);
            if (rec[0] != '*' && (!eval || eval->matches(rec))) {
                recno = r;
                rowPtr = rec;
                rowRecno = r;
                rowVersion = st->version();
                return true;
            }
        }
        return false;
    }
    // The step of a walk in file order onto the next row when it lies in the run already met and
    // starts as a live row does; anything else (a filter, an order, a deleted row, a run's end, a
    // row the file no longer holds) is left to the full move.
    bool stepInRun()
    {
        if (tag || eval || recno < 0 || runVersion != st->version())
            return false;
        const int64_t r = recno + 1;
        const uint64_t k = uint64_t(r) - runFirst;
        if (k >= runCount || r >= int64_t(file().recordCount()))
            return false;
        const char *rec = run + size_t(k) * size_t(runLength);
        fetch(reinterpret_cast<const char *>(uintptr_t(rec) + uintptr_t(kAheadRows) * uintptr_t(runLength)),
              std::min<size_t>(size_t(runLength), kAheadBytes));
        if (rec[0] != ' ')
            return false;
        recno = r;
        rowPtr = rec;
        rowRecno = r;
        rowVersion = runVersion;
        return true;
    }
    // The rows lying side by side with the last one a walk in file order read (DbfFile::recordRun),
    // while the table's version stands: rows never move in memory until it changes.
    const char *run = nullptr;
    uint32_t runFirst = 0, runCount = 0;
    int runLength = 0; // the file's row length when the run was met
    uint64_t runVersion = 0;
    static constexpr int kAheadRows = 4;
    static constexpr size_t kAheadBytes = 512;
    // Asks the processor for `bytes` from `at` (a hint: nothing is read, any address will do).
    static void fetch(const char *at, size_t bytes)
    {
        for (size_t b = 0; b < bytes; b += 64)
            __builtin_prefetch(reinterpret_cast<const void *>(uintptr_t(at) + b));
    }

    bool gotoFirst()
    {
        if (candidates()) {
            // The rows of a value are few: all of them at once, for the grid and the totals that
            // read the view next.
            const auto &all = *viewRows();
            if (all.empty())
                return false;
            recno = all.front();
            posVersion = 0;
            return true;
        }
        if (tag)
            return scanTag(ranged ? tag->lowerBound(file(), low, 0) : tag->begin(), true);
        return scanRecords(0, true);
    }
    bool gotoLast()
    {
        if (const auto *c = candidates())
            return scanCandidates(*c, ptrdiff_t(c->size()) - 1, false);
        if (tag) {
            Tag::Pos p =
                ranged ? tag->lowerBound(file(), high, std::numeric_limits<uint32_t>::max()) : tag->end();
            return scanTag(p, false);
        }
        return scanRecords(int64_t(file().recordCount()) - 1, false);
    }
    bool gotoNext()
    {
        if (recno < 0)
            return gotoFirst();
        if (const auto *c = candidates()) {
            // The first candidate after the current row, in the view's order (none after a row
            // past the end).
            if (uint32_t(recno) >= file().recordCount())
                return false;
            const Candidate here = candidateOf(uint32_t(recno));
            const auto i = std::upper_bound(c->begin(), c->end(), here, [this](const Candidate &a, const Candidate &b) {
                return candidateBefore(a, b);
            });
            return scanCandidates(*c, i - c->begin(), true);
        }
        if (tag) {
            sync();
            Tag::Pos p = pos;
            if (posExact && !tag->advance(p))
                return false;
            return scanTag(p, true);
        }
        return scanRecords(recno + 1, true);
    }
    bool gotoPrior()
    {
        if (recno < 0)
            return false;
        if (const auto *c = candidates()) {
            // The last candidate before the current row (every one before a row past the end).
            if (uint32_t(recno) >= file().recordCount())
                return scanCandidates(*c, ptrdiff_t(c->size()) - 1, false);
            const Candidate here = candidateOf(uint32_t(recno));
            const auto i = std::lower_bound(c->begin(), c->end(), here, [this](const Candidate &a, const Candidate &b) {
                return candidateBefore(a, b);
            });
            return scanCandidates(*c, i - c->begin() - 1, false);
        }
        if (tag) {
            sync();
            Tag::Pos p = pos;
            if (!tag->retreat(p))
                return false;
            return scanTag(p, false);
        }
        return scanRecords(recno - 1, false);
    }

    // The current row still in view (not deleted, not filtered out, in range).
    bool currentInView()
    {
        if (recno < 0 || uint32_t(recno) >= file().recordCount() || !accepts(uint32_t(recno)))
            return false;
        if (tag) {
            sync();
            return posExact && !belowLow(pos) && !aboveHigh(pos);
        }
        return true;
    }

    int64_t countInView() const
    {
        if (countCache >= 0 && countVersion == st->changes())
            return countCache;
        if (const auto *r = keptRows())
            return int64_t(r->size());
        int64_t n = 0;
        if (const auto *c = candidates()) {
            for (const Candidate &k : *c)
                n += (!tag || (!candidateBelowLow(k) && !candidateAboveHigh(k))) && accepts(k.recno);
        } else if (tag) {
            Tag::Pos a = ranged ? tag->lowerBound(file(), low, 0) : tag->begin();
            Tag::Pos b =
                ranged ? tag->lowerBound(file(), high, std::numeric_limits<uint32_t>::max()) : tag->end();
            const size_t ia = tag->ordinal(a), ib = tag->ordinal(b);
            if (ib <= ia) {
                n = 0; // a range given the wrong way round
            } else if (!eval) {
                n = int64_t(ib - ia);
            } else {
                for (Tag::Pos p = a; !tag->atEnd(p) && !(p == b); tag->advance(p))
                    n += eval->matches(file().record(tag->at(p).recno));
            }
        } else if (!eval) {
            n = st->liveCount();
        } else {
            for (uint32_t r = 0; r < file().recordCount(); ++r)
                n += accepts(r);
        }
        countCache = n;
        countVersion = st->changes();
        return n;
    }

    const char *row() const
    {
        if (rowPtr && recno == rowRecno && state == State::Browse && rowVersion == st->version())
            return rowPtr;
        return rowSlow();
    }
    const char *rowSlow() const
    {
        if (state == State::Edit || state == State::Insert)
            return buffer.data();
        if (st && recno >= 0 && uint32_t(recno) < file().recordCount()) {
            rowPtr = file().record(uint32_t(recno));
            rowRecno = recno;
            rowVersion = st->version();
            return rowPtr;
        }
        return blank.data();
    }
    void forgetRow()
    {
        rowPtr = nullptr;
        rowRecno = -1;
    }
    QString text(int index, const char *record) const;

    // Posts the edit or insert under way, and again an edit a handler of that post began; a save
    // of its own where the database wants every write in one and none is open.
    void postPending(Table &self);
    // After a walk's move onto a row that no file holds (a file cut short): true when the table,
    // read again, has that row no more.
    bool walkedPastCut();
    // The cursor after a move to the first or last row: on it when found, past both ends if not.
    void atEnd(bool atStart, bool found);
    // After a step: on the row found (told to the listeners) unless none is there to be seen.
    bool steppedOnto(Table &self, bool found);
    // The row starts as every row of a file does (a mark of live or deleted).
    bool rowMarked() const
    {
        const char mark = row()[0];
        return mark == ' ' || mark == '*';
    }
    // Before the cursor moves: the table must be open and as the engine left it (`look`: a walk
    // looks only for a cut), and an edit or insert under way is posted.
    void readyToMove(Table &self, DbfFile::Look look = DbfFile::Look::Read);
    // The same before a search by key, which also needs an active index: that index.
    Tag *readyToSearch(Table &self);
};

} // namespace db
