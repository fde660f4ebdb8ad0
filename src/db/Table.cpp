// Table: a cursor over one shared table (navigation, search, ranges, filters).
#include "Table.h"
#include "TableImpl.h"
#include "Values.h"

#include <QMetaMethod>

#include <algorithm>
#include <iterator>

namespace db {

// Narrows the view to the rows that can match one of the filter's equality terms, so that a walk
// need not read every row. Null means the caller walks the tag or the file itself. The list may
// hold rows that do not match: collectRows() and scanCandidates() still put each one through
// accepts().
const std::vector<Table::Impl::Candidate> *Table::Impl::candidates() const
{
    if (!eval || !st)
        return nullptr;
    // The answer stands while the change count, the version and the active tag are as they were.
    // "No list" is remembered too: candValid with candOn false returns null without weighing the
    // terms again.
    if (candValid && candChanges == st->changes() && candVersion == st->version() && candTag == tag)
        return candOn ? &cand : nullptr;
    // Invalid until the work is complete, so an exception on the way leaves no half-built list for
    // a later call to use.
    candValid = false;
    candOn = false;
    cand.clear();
    const DbfFile &f = file();
    const Filter::Evaluator::EqTerm *term = nullptr;
    const auto terms = eval->eqTerms();
    // The first equality term whose column has a tag is taken. When no term has one, the answer is
    // null.
    for (const auto &t : terms) {
        const QString &column = f.fields()[size_t(t.field)].name;
        for (const TagDef &def : st->tagDefs())
            if (def.column.compare(column, Qt::CaseInsensitive) == 0)
                term = &t;
        if (term)
            break;
    }
    if (term) {
        const SharedTable::ValueGroups &g = st->groups(term->field, term->mode);
        static const std::vector<uint32_t> kNone;
        // A key without a group still leaves the rows of `any` to be tested, hence an empty list
        // here and no early return.
        const auto at = g.rows.constFind(term->key);
        const std::vector<uint32_t> &rows = at == g.rows.cend() ? kNone : *at;
        std::vector<uint32_t> all;
        all.reserve(rows.size() + g.any.size());
        // std::merge needs both lists in ascending record order and gives the result in that
        // order, which is the view's own order when no tag is active.
        std::merge(rows.begin(), rows.end(), g.any.begin(), g.any.end(), std::back_inserter(all));
        // In another tag's order the rows are sorted by their keys: worth it while they are few,
        // else the tag is walked as without a grouping.
        if (!tag || all.size() <= std::max<size_t>(64, tag->size() / 8)) {
            // With a tag of 8000 entries up to 1000 rows are taken; with one of 400 an eighth is
            // only 50, so the floor of 64 applies. Without a tag the number does not matter.
            candOn = true;
            cand.reserve(all.size());
            for (const uint32_t r : all)
                cand.push_back(candidateOf(r));
            if (tag)
                std::sort(cand.begin(), cand.end(),
                          [this](const Candidate &a, const Candidate &b) { return candidateBefore(a, b); });
        }
    }
    candValid = true;
    candChanges = st->changes();
    candVersion = st->version();
    candTag = tag;
    return candOn ? &cand : nullptr;
}

// Appends the rows in view to `out`, in view order, by the first way that applies: the candidates,
// the active tag, or the record numbers from 0.
void Table::Impl::collectRows(std::vector<Bookmark> &out) const
{
    if (const auto *c = candidates()) {
        out.reserve(c->size());
        for (const Candidate &k : *c) {
            if (tag && candidateAboveHigh(k))
                break; // in tag order: the rest is past the range too
            if ((!tag || !candidateBelowLow(k)) && accepts(k.recno))
                out.push_back(k.recno);
        }
        return;
    }
    const DbfFile &f = file();
    if (tag) {
        // With a range the walk starts at the low key instead of the tag's first entry, and ends
        // at the first entry above the high one.
        for (Tag::Pos p = ranged ? tag->lowerBound(f, low, 0) : tag->begin(); !tag->atEnd(p); tag->advance(p)) {
            if (aboveHigh(p))
                break;
            const uint32_t r = tag->at(p).recno;
            if (!belowLow(p) && accepts(r))
                out.push_back(r);
        }
        return;
    }
    for (uint32_t r = 0, n = f.recordCount(); r < n; ++r)
        if (accepts(r))
            out.push_back(r);
}

// Puts the current evaluator and its candidates at the front of keptFilters. It must run while
// `filter` and `evalFold` still describe `eval`, which is why setFilter() assigns the new filter
// only afterwards.
void Table::Impl::keepFilter()
{
    // Kept only while they are few: a filter that matches much is walked anyway.
    constexpr size_t kKept = 8, kKeptRows = 4096;
    if (!eval)
        return;
    KeptFilter k;
    k.filter = filter;
    // The rule the evaluator was built with, not the present setting: setCaseInsensitiveFilter()
    // changes caseInsensitive before the old evaluator is put away.
    k.caseInsensitive = evalFold;
    k.eval = eval;
    // A list of more than 4096 rows is dropped and only the evaluator kept; candidates() builds
    // the list again if the filter comes back.
    if (candValid && cand.size() <= kKeptRows) {
        k.cand = std::move(cand);
        k.candOn = candOn;
        k.candValid = true;
        k.candChanges = candChanges;
        k.candVersion = candVersion;
        k.candTag = candTag;
    }
    // A moved-from vector has unspecified contents, so it is emptied explicitly; candValid false
    // keeps the next filter from taking this list as its own.
    cand.clear();
    candValid = false;
    keptFilters.insert(keptFilters.begin(), std::move(k));
    // New entries go in front, so a ninth pushes out the one put away longest ago.
    if (keptFilters.size() > kKept)
        keptFilters.pop_back();
}

// Brings back a filter used before, with its evaluator and candidates, and puts the current one
// away in its place. The case rule must match as well as the filter. False means nothing was
// changed.
bool Table::Impl::swapFilter(const Filter &f)
{
    const auto at = std::find_if(keptFilters.begin(), keptFilters.end(), [&](const KeptFilter &k) {
        return k.caseInsensitive == caseInsensitive && sameFilter(k.filter, f);
    });
    if (at == keptFilters.end())
        return false;
    // Taken out before keepFilter() runs: its insert would invalidate the iterator, and its limit
    // could drop this very entry.
    KeptFilter k = std::move(*at);
    keptFilters.erase(at);
    keepFilter();
    eval = std::move(k.eval);
    evalFold = k.caseInsensitive;
    cand = std::move(k.cand);
    candOn = k.candOn;
    candValid = k.candValid;
    // The stamps come back with the list, so candidates() discards it if the table or the tag
    // changed in the meantime.
    candChanges = k.candChanges;
    candVersion = k.candVersion;
    candTag = k.candTag;
    return true;
}

// Moves the cursor to the first acceptable candidate from index `i`, itself included, in the given
// direction. An index outside the list (-1, or its size) gives false, and false leaves recno as it
// was.
bool Table::Impl::scanCandidates(const std::vector<Candidate> &c, ptrdiff_t i, bool forward)
{
    for (; i >= 0 && i < ptrdiff_t(c.size()); i += forward ? 1 : -1) {
        const Candidate &k = c[size_t(i)];
        if (tag) {
            // Past the far end of the range no later candidate can be inside, so the scan stops;
            // before the near end later ones still can, so those are only skipped.
            if (forward ? candidateAboveHigh(k) : candidateBelowLow(k))
                return false;
            if (forward ? candidateBelowLow(k) : candidateAboveHigh(k))
                continue;
        }
        if (!accepts(k.recno))
            continue;
        recno = k.recno;
        posVersion = 0; // its place in the tag is found when asked for
        return true;
    }
    return false;
}

Table::Table(Database *db, QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    setDatabase(db);
}

Table::Table(Database *db, const QString &tableName, const QString &indexName, QObject *parent)
    : Table(db, parent)
{
    d->tableName = tableName;
    d->indexName = indexName;
}

// Takes this cursor off the lists of the shared table and of the database, which would otherwise
// keep a pointer to a destroyed object. Unlike close() it emits no signal.
Table::~Table()
{
    if (d->st) {
        std::erase(d->st->cursors, this);
        if (d->exclusive)
            d->st->exclusive = false;
    }
    if (d->db)
        d->db->unregisterCursor(this);
}

void Table::setDatabase(Database *db)
{
    if (db == d->db)
        return;
    // The open table belongs to the old database, so it is closed first; an edit not yet posted is
    // dropped with it.
    if (active())
        close();
    if (d->db)
        d->db->unregisterCursor(this);
    d->db = db;
    if (db)
        db->registerCursor(this);
}

Database *Table::database() const
{
    return d->db;
}

void Table::setTableName(const QString &name)
{
    if (active())
        throw DbError(
            QStringLiteral("Tabella %1: impossibile cambiare nome mentre è aperta").arg(d->tableName));
    d->tableName = name;
}

QString Table::tableName() const
{
    return d->tableName;
}

// While closed the name is only stored, and open() checks it. While open, a blank name means
// record order.
void Table::setIndexName(const QString &tag)
{
    if (!active()) {
        d->indexName = tag;
        return;
    }
    Tag *t = nullptr;
    if (!tag.trimmed().isEmpty()) {
        // Looked up before anything changes, so an unknown name throws with the old order, range
        // and edit untouched.
        t = d->st->tag(tag.trimmed());
        if (!t)
            throw DbError(QStringLiteral("Tabella %1: indice \"%2\" inesistente").arg(d->st->name(), tag));
    }
    d->postPending(*this);
    d->indexName = tag;
    d->tag = t;
    // The range's keys were made by the old tag and mean nothing in another order.
    d->ranged = false;
    d->posVersion = 0;
    d->viewChanged();
    // A current row that is still in view stays current, with its flags; otherwise the cursor goes
    // to the first row.
    if (!d->currentInView()) {
        const bool found = d->gotoFirst();
        if (!found)
            d->recno = -1;
        d->eof = d->bof = !found;
    }
    emit afterScroll();
}

bool Table::holdsTag() const
{
    return d->tag != nullptr;
}

QString Table::indexName() const
{
    return d->indexName;
}

// close() and the destructor read this setting to decide whether to clear the shared table's
// exclusive flag, so it must not change in between.
void Table::setExclusive(bool on)
{
    if (active())
        throw DbError(
            QStringLiteral("Tabella %1: modo esclusivo da scegliere prima dell'apertura").arg(d->tableName));
    d->exclusive = on;
}

void Table::setReadOnly(bool on)
{
    d->readOnly = on;
}

// The tag and the filter are bound before the cursor joins the shared table, so an unknown tag or
// a filter that cannot be bound leaves it closed. Calling it on an open cursor does nothing.
void Table::open()
{
    if (active())
        return;
    if (!d->db)
        throw DbError(QStringLiteral("Tabella %1: nessun database").arg(d->tableName));
    if (d->tableName.trimmed().isEmpty())
        throw DbError(QStringLiteral("Nome della tabella mancante"));
    auto st = d->db->acquire(d->tableName, d->exclusive);
    st->verify(DbfFile::Look::Read);
    Tag *t = nullptr;
    if (!d->indexName.trimmed().isEmpty()) {
        t = st->tag(d->indexName.trimmed());
        if (!t)
            throw DbError(
                QStringLiteral("Tabella %1: indice \"%2\" inesistente").arg(st->name(), d->indexName));
    }
    d->forgetCandidates();
    d->keptFilters.clear();
    if (!d->filter.isEmpty())
        d->eval = std::make_shared<const Filter::Evaluator>(d->filter, st->file(), d->caseInsensitive);
    d->evalFold = d->caseInsensitive;
    st->cursors.push_back(this);
    if (d->exclusive)
        st->exclusive = true;
    d->st = std::move(st);
    d->runCount = 0; // rows of another table object, maybe of the same version
    d->tag = t;
    d->ranged = false;
    d->posVersion = 0;
    d->viewChanged();
    // One record of spaces: every cell blank, and the first byte the mark of a row not deleted.
    d->blank.assign(size_t(d->file().recordLength()), ' ');
    // Remembered names hold column indexes, which may differ in the file opened now.
    d->names = {};
    d->defs = &d->file().fields();
    d->defsVersion = d->st->version();
    d->forgetRow();
    d->texts.clear();
    d->state = State::Browse;
    const bool found = d->gotoFirst();
    if (!found)
        d->recno = -1;
    d->eof = d->bof = !found;
    // On a row the cursor starts with bof true and eof false, as after first(); on an empty view
    // both are true.
    if (found)
        d->bof = true;
    emit stateChanged();
    emit afterScroll();
}

// Drops an unposted edit and gives up this cursor's share of the table. The table name, index name
// and filter stay, so a later open() binds them again.
void Table::close()
{
    if (!active())
        return;
    d->buffer.clear();
    d->pendingBlobs.clear();
    std::erase(d->st->cursors, this);
    if (d->exclusive)
        d->st->exclusive = false;
    d->st.reset();
    d->defs = nullptr;
    d->forgetRow();
    d->texts.clear();
    // The tag belongs to the shared table released above, so the pointer must not outlive it.
    d->tag = nullptr;
    d->eval.reset();
    d->keptFilters.clear();
    d->forgetCandidates();
    d->viewChanged();
    d->ranged = false;
    d->recno = -1;
    d->eof = d->bof = true;
    d->state = State::Inactive;
    emit stateChanged();
}

void Table::detachFromDatabase()
{
    close();
}

bool Table::active() const
{
    return d->state != State::Inactive;
}
Table::State Table::state() const
{
    return d->state;
}

const DbfFile &Table::file() const
{
    if (!d->st)
        throw DbError(QStringLiteral("Tabella %1: non aperta").arg(d->tableName));
    return d->st->file();
}

void Table::Impl::postPending(Table &self)
{
    // A handler of the post may put the same row back into edit (a control that writes when it
    // loses the focus): that edit is posted on its own row too, so that no record buffer ever
    // travels to the row the cursor goes to. Where every write belongs to a save, a row posted
    // by moving the cursor is a save of its own.
    for (int volte = 0; state != State::Browse; ++volte) {
        // Posts run with volte at 0, 1 and 2. If the row is in edit again after the third, this
        // throws instead of looping forever.
        if (volte == 3)
            throw DbError(
                QStringLiteral("Tabella %1: la riga torna in modifica a ogni registrazione").arg(st->name()));
        if (db && db->savesRequired() && !db->inTransaction()) {
            // If post() throws, the guard's destructor rolls the save back. Inside an open
            // transaction the other branch is taken, and the transaction's owner commits.
            SaveScope salva(*db, QStringLiteral("riga modificata (%1)").arg(st->name()));
            self.post();
            salva.commit();
        } else {
            self.post();
        }
    }
}

// Common entry of the moves: the table must be open, its file is looked at, and a pending edit is
// posted, so the cursor is in Browse when this returns.
void Table::Impl::readyToMove(Table &self, DbfFile::Look look)
{
    if (!self.active())
        notOpen(tableName);
    st->verify(look);
    postPending(self);
}

// The counterpart of readyToMove() for key searches. It also demands an active tag, since keys are
// compared in a tag's order.
Tag *Table::Impl::readyToSearch(Table &self)
{
    if (!self.active())
        notOpen(tableName);
    if (!tag)
        throw DbError(QStringLiteral("Tabella %1: nessun indice attivo per la ricerca").arg(st->name()));
    st->verify(DbfFile::Look::Read);
    postPending(self);
    return tag;
}

// Sets the flags after a jump to one end. On a row, first() gets bof alone and last() gets eof
// alone; with nothing found both are true and there is no current row.
void Table::Impl::atEnd(bool atStart, bool found)
{
    if (!found)
        recno = -1;
    bof = atStart || !found;
    eof = !atStart || !found;
}

// Finishes a single step. On false the walk is over: no afterScroll is emitted, and the caller
// sets the flag of its own direction.
bool Table::Impl::steppedOnto(Table &self, bool found)
{
    if (!found || (!rowMarked() && walkedPastCut()))
        return false;
    bof = eof = false;
    noteIfReading();
    emit self.afterScroll();
    return true;
}

void Table::first()
{
    d->readyToMove(*this);
    d->atEnd(true, d->gotoFirst());
    d->noteIfReading();
    emit afterScroll();
}

void Table::last()
{
    d->readyToMove(*this);
    bool found = d->gotoLast();
    // The last row a file cut short no longer holds (its page reads as zeros): the file as it is.
    if (found && !d->rowMarked()) {
        d->st->lookAgain();
        found = d->gotoLast();
    }
    d->atEnd(false, found);
    d->noteIfReading();
    emit afterScroll();
}

void Table::next()
{
    // In Browse there is nothing to post, so the lighter look is enough and stepInRun() may
    // complete the step. Other states go through readyToMove(), which posts the edit or refuses a
    // closed table.
    if (d->state == State::Browse) {
        d->st->verifyWalk();
        if (d->stepInRun()) {
            d->bof = d->eof = false;
            d->noteIfReading();
            // This path can run for each row of a long walk, so the signal is skipped until
            // something has connected to it.
            if (d->scrollHeard)
                emit afterScroll();
            return;
        }
    } else
        d->readyToMove(*this, DbfFile::Look::Walk);
    // An empty view already at its end has no row to step from.
    if (d->recno < 0 && d->eof)
        return;
    if (!d->steppedOnto(*this, d->gotoNext()))
        d->eof = true;
}

void Table::prior()
{
    if (d->state == State::Browse)
        d->st->verifyWalk();
    else
        d->readyToMove(*this, DbfFile::Look::Walk);
    if (!d->steppedOnto(*this, d->gotoPrior()))
        d->bof = true;
}

// Qt calls this when something connects to a signal of this object; from then on the short path of
// next() emits afterScroll too.
void Table::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&Table::afterScroll))
        d->scrollHeard = true;
}

bool Table::Impl::walkedPastCut()
{
    // No file holds a row that starts with neither mark: the mapped pages of a file cut short
    // (past its end they read as zeros). The file is looked at; read again, the walk ends there
    // when the new file has no such row in view.
    const char mark = row()[0];
    if (mark == ' ' || mark == '*')
        return false;
    // The count tells whether the look really read the file again. If it did not, the answer is
    // false and the step stands.
    const uint64_t before = st->outsideReloads();
    st->lookAgain(); // the file was looked at in this turn before it was cut, maybe
    return st->outsideReloads() != before && !currentInView();
}

// Each step is a whole next() or prior() with its own signal. With two rows left, moveBy(5) takes
// both, and a third call sets eof and ends the loop.
void Table::moveBy(int n)
{
    for (; n > 0 && !eof(); --n)
        next();
    for (; n < 0 && !bof(); ++n)
        prior();
}

bool Table::eof() const
{
    return d->eof;
}
bool Table::bof() const
{
    return d->bof;
}
bool Table::isEmpty() const
{
    if (!active())
        return true;
    if (d->state == State::Insert)
        return false; // the row being inserted is there to be seen
    if (d->recno < 0)
        return true;
    // On a row in view: not empty, without counting a view of a million rows.
    return !d->currentInView() && recordCount() == 0;
}

int Table::recordCount() const
{
    if (!active())
        return 0;
    // The count is 64-bit; a larger one is capped at the int maximum instead of wrapping to a
    // negative number.
    return int(std::min<int64_t>(d->countInView(), std::numeric_limits<int>::max()));
}

const std::shared_ptr<const std::vector<Bookmark>> &Table::Impl::viewRows() const
{
    if (keptRows())
        return rows;
    // A new vector instead of refilling the old one: whoever still holds the earlier list keeps it
    // unchanged.
    auto all = std::make_shared<std::vector<Bookmark>>();
    collectRows(*all);
    rows = std::move(all);
    rowsChanges = st->changes();
    rowsVersion = st->version();
    return rows;
}

std::shared_ptr<const std::vector<Bookmark>> Table::rowsInView() const
{
    // Closed gives an empty list, not a null pointer, so a caller can loop over it without a
    // check.
    if (!active())
        return std::make_shared<const std::vector<Bookmark>>();
    return d->viewRows();
}

std::pair<uint64_t, uint64_t> Table::rowsStamp() const
{
    if (!active())
        return {0, 0};
    return {d->st->serial(), d->st->changes()};
}

int Table::recNo() const
{
    if (!active() || d->recno < 0 || d->state == State::Insert)
        return 0;
    if (d->tag && !d->eval) {
        d->sync();
        if (!d->posExact)
            return 0;
        // With the range starting at ordinal 10 and the cursor at ordinal 12, the position is 12 -
        // 10 + 1 = 3.
        size_t start = d->ranged ? d->tag->ordinal(d->tag->lowerBound(d->file(), d->low, 0)) : 0;
        return int(d->tag->ordinal(d->pos) - start + 1);
    }
    // With no order, filter or deleted row, the position is the record number plus one, since
    // records count from 0.
    if (!d->tag && !d->eval && d->st->deletedCount() == 0)
        return int(d->recno + 1);
    // Count the rows in view up to the current one.
    Table *self = const_cast<Table *>(this);
    const int64_t keep = d->recno;
    const Tag::Pos keepPos = d->pos;
    const uint64_t keepVersion = d->posVersion;
    const bool keepExact = d->posExact;
    int n = 0;
    bool found = false;
    // Here the position is known only by counting from the first row, so the cost grows with it.
    // The walk moves this very cursor, hence the four position fields saved before and put back
    // after.
    for (bool ok = self->d->gotoFirst(); ok; ok = self->d->gotoNext()) {
        ++n;
        if (d->recno == keep) {
            found = true;
            break;
        }
    }
    d->recno = keep;
    d->pos = keepPos;
    d->posVersion = keepVersion;
    d->posExact = keepExact;
    return found ? n : 0;
}

// Counts from 0, unlike recNo().
qint64 Table::physicalRecNo() const
{
    return active() && d->state != State::Insert ? d->recno : -1;
}

int Table::fieldCount() const
{
    return active() ? int(d->file().fields().size()) : 0;
}

// The handle holds the cursor and a column index, not the bytes, so it follows the cursor from row
// to row and must not outlive it.
Field Table::field(int index)
{
    if (!active())
        notOpen(d->tableName);
    if (index < 0 || index >= fieldCount())
        throw DbError(
            QStringLiteral("Tabella %1: colonna numero %2 inesistente").arg(d->st->name()).arg(index));
    return Field(this, index);
}

Field Table::fieldByName(const QString &name)
{
    if (!active())
        notOpen(d->tableName);
    const int i = d->file().fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Tabella %1: colonna \"%2\" inesistente").arg(d->st->name(), name));
    return Field(this, i);
}

Field Table::fieldByName(const char *name)
{
    if (!active())
        notOpen(d->tableName);
    // The slot comes from the address of the name: the shift by 58 leaves the top 6 bits, 0 to 63.
    // Two names that fall on one slot overwrite each other and are looked up again.
    auto &slot =
        d->names[size_t((uint64_t(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull) >> 58)];
    // The same address is no proof of the same name, since a buffer can be reused, so the text is
    // compared too.
    if (slot.ptr == name && slot.index >= 0 && qstrcmp(slot.name.constData(), name) == 0)
        return Field(this, slot.index);
    const QString text = QString::fromUtf8(name);
    const int i = d->file().fieldIndex(text);
    if (i < 0)
        throw DbError(QStringLiteral("Tabella %1: colonna \"%2\" inesistente").arg(d->st->name(), text));
    slot.ptr = name;
    slot.name = QByteArray(name);
    slot.index = i;
    return Field(this, i);
}

// A closed table gives false, where fieldByName() throws.
bool Table::hasField(const QString &name) const
{
    return active() && d->file().fieldIndex(name) >= 0;
}

// Goes to the first row with this key that the range and the filter let through. A pending edit is
// posted even when the search then finds nothing.
bool Table::findKey(const QVariant &key)
{
    Tag *t = d->readyToSearch(*this);
    if (!values::storable(key))
        return false; // no row holds a character the tables cannot store
    const TagKey k = t->keyOf(key);
    // Equal keys stand together in the tag. With keys 5, 5, 7, a search for 5 whose first row the
    // filter rejects tries the second and stops at 7.
    for (Tag::Pos p = t->lowerBound(d->file(), k, 0); !t->atEnd(p); t->advance(p)) {
        if (t->compareAt(d->file(), p, k) != 0)
            break;
        if (d->belowLow(p) || d->aboveHigh(p))
            continue;
        if (!d->eval || d->eval->matches(d->file().record(t->at(p).recno))) {
            d->place(p);
            d->eof = d->bof = false;
            d->noteIfReading();
            emit afterScroll();
            return true;
        }
    }
    return false;
}

void Table::findNearest(const QVariant &key)
{
    Tag *t = d->readyToSearch(*this);
    const TagKey k = t->keyOf(key);
    Tag::Pos p = t->lowerBound(d->file(), k, 0);
    // A key that falls before the range starts the scan at the range's own first entry.
    if (d->ranged && !t->atEnd(p) && d->belowLow(p))
        p = t->lowerBound(d->file(), d->low, 0);
    if (d->scanTag(p, true)) {
        d->eof = d->bof = false;
    } else {
        // No acceptable row at or after the key: the cursor goes to the last row in view with eof
        // true.
        d->atEnd(false, d->gotoLast());
    }
    d->noteIfReading();
    emit afterScroll();
}

void Table::setRange(const QVariant &low, const QVariant &high)
{
    Tag *t = d->readyToSearch(*this);
    // Both bounds are made by the active tag, so they compare as its entries do; setIndexName()
    // drops the range when the tag changes.
    d->low = t->keyOf(low);
    d->high = t->keyOf(high);
    d->ranged = true;
    d->viewChanged();
    first();
}

// Keeps the current row if it is still in view and goes to the first one otherwise; afterScroll
// goes out either way. Without a range nothing happens, and an edit is not posted.
void Table::cancelRange()
{
    if (!active() || !d->ranged)
        return;
    d->postPending(*this);
    d->ranged = false;
    d->viewChanged();
    if (!d->currentInView())
        first();
    else
        emit afterScroll();
}

void Table::setFilter(const Filter &filter)
{
    if (active()) {
        // The edit is posted while the old filter is still in force. On a closed cursor the filter
        // is only stored, and open() binds it.
        d->postPending(*this);
        if (d->evalFold == d->caseInsensitive && sameFilter(filter, d->filter)) {
            // The same filter again: its binding and candidates stand.
        } else if (!d->swapFilter(filter)) {
            std::shared_ptr<const Filter::Evaluator> e;
            // Built before the old filter is put away, so if the binding throws the old one stays
            // in force. An empty filter has no evaluator.
            if (!filter.isEmpty())
                e = std::make_shared<const Filter::Evaluator>(filter, d->file(), d->caseInsensitive);
            d->keepFilter();
            d->eval = std::move(e);
            d->evalFold = d->caseInsensitive;
            d->forgetCandidates();
        }
    } else {
        d->forgetCandidates();
    }
    d->filter = filter;
    d->viewChanged();
    if (active())
        first();
}

void Table::clearFilter()
{
    setFilter(Filter());
}
Filter Table::filter() const
{
    return d->filter;
}

void Table::setCaseInsensitiveFilter(bool on)
{
    if (d->caseInsensitive == on)
        return;
    d->caseInsensitive = on;
    // setFilter() does not take this for the same filter again, because evalFold still holds the
    // old case rule.
    if (active() && !d->filter.isEmpty())
        setFilter(d->filter);
}

bool Table::locate(const QString &column, const QVariant &value)
{
    d->readyToMove(*this);
    // The last argument is the case rule, fixed to false here: setCaseInsensitiveFilter() does not
    // affect this comparison.
    const Filter::Evaluator match(Filter::eq(column, value), d->file(), false);
    const int64_t keepRec = d->recno;
    const Tag::Pos keepPos = d->pos;
    const uint64_t keepVersion = d->posVersion;
    const bool keepExact = d->posExact;
    // The walk goes through the view, so range and filter limit the search. It moves this cursor,
    // whose position is put back when no row matches.
    for (bool ok = d->gotoFirst(); ok; ok = d->gotoNext()) {
        if (match.matches(d->file().record(uint32_t(d->recno)))) {
            d->eof = d->bof = false;
            d->noteIfReading();
            emit afterScroll();
            return true;
        }
    }
    d->recno = keepRec;
    d->pos = keepPos;
    d->posVersion = keepVersion;
    d->posExact = keepExact;
    return false;
}

Bookmark Table::bookmark() const
{
    return active() && d->state != State::Insert ? d->recno : -1;
}

// The range and the filter are not asked, so a bookmark can put the cursor on a row outside the
// view.
void Table::gotoBookmark(Bookmark b)
{
    d->readyToMove(*this);
    // The bounds are tested before isDeleted(), which needs a record number inside the file.
    const auto gone = [&] {
        return b < 0 || b >= qint64(d->file().recordCount()) || d->file().isDeleted(uint32_t(b));
    };
    // Reads the row, so it is asked only after gone() has said no. Both are lambdas so that they
    // can be asked afresh once lookAgain() has run.
    const auto unmarked = [&] {
        const char mark = d->file().record(uint32_t(b))[0];
        return mark != ' ' && mark != '*';
    };
    // A row no file holds (a page past the end of a file cut short): the file as it is now.
    if (!gone() && unmarked())
        d->st->lookAgain();
    if (gone() || unmarked())
        throw DbError(QStringLiteral("Tabella %1: la riga cercata non esiste più").arg(d->st->name()));
    d->recno = b;
    d->posVersion = 0;
    d->eof = d->bof = false;
    d->noteIfReading();
    emit afterScroll();
}


void Table::lookAtFile()
{
    if (active())
        d->st->verify(DbfFile::Look::Read);
}

void Table::refresh()
{
    if (!active())
        return;
    d->viewChanged();
    d->posVersion = 0;
    if (d->state == State::Browse && !d->currentInView()) {
        // When the current row has left the view, the next one in view takes its place, or the
        // first when none follows. During an edit or insert the cursor stays where it is.
        if (d->recno >= 0 && d->gotoNext()) {
            d->eof = d->bof = false;
        } else {
            const bool found = d->gotoFirst();
            if (!found)
                d->recno = -1;
            d->eof = d->bof = !found;
        }
    }
    d->noteIfReading();
    emit afterScroll();
}

} // namespace db
