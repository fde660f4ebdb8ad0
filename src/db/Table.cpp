// Database (the connection on a folder) and Table (a cursor over one shared table).
#include "Table.h"
#include "Journal.h"
#include "NumberText.h"
#include "SharedTable.h"
#include "Values.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>

namespace db {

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
    std::optional<Filter::Evaluator> eval;

    std::vector<char> buffer;               // the row being edited or inserted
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
    mutable uint64_t countVersion = 0;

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
        for (int64_t r = from; r >= 0 && r < n; r += step) {
            const char *rec = f.record(uint32_t(r));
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
        if (tag)
            return scanTag(ranged ? tag->lowerBound(file(), low, 0) : tag->begin(), true);
        return scanRecords(0, true);
    }
    bool gotoLast()
    {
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
        if (countCache >= 0 && countVersion == st->version())
            return countCache;
        int64_t n = 0;
        if (tag) {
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
        countVersion = st->version();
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

    // Before the cursor moves: the table must be open, and an edit or insert under way is posted.
    void readyToMove(Table &self);
    // The same before a search by key, which also needs an active index: that index.
    Tag *readyToSearch(Table &self);
};

// ---------------------------------------------------------------------------------------------
// Database

struct Database::Impl {
    QString folder;
    bool connected = false;
    QHash<QString, std::shared_ptr<SharedTable>> tables; // by upper-case file name
    QHash<QString, std::vector<TagDef>> addedTags;       // by upper-case table name
    std::vector<Table *> cursors;                        // every cursor on this database
    bool inTransaction = false;
    QStringList repaired; // tables put right on open

    void noteRepaired(const QString &tableName)
    {
        if (!repaired.contains(tableName))
            repaired << tableName;
    }

    std::unique_ptr<Journal> journal;                   // while a transaction is open
    std::vector<std::shared_ptr<SharedTable>> enlisted; // tables that write through it

    void enlist(const std::shared_ptr<SharedTable> &st)
    {
        if (!journal || std::find(enlisted.begin(), enlisted.end(), st) != enlisted.end())
            return;
        st->file().setJournal(journal.get());
        enlisted.push_back(st);
    }

    std::vector<TagDef> tagDefsFor(const QString &tableName) const
    {
        std::vector<TagDef> defs;
        if (const TableDef *t = findTableDef(tableName))
            defs = t->tags;
        for (const TagDef &extra : addedTags.value(tableName.toUpper())) {
            std::erase_if(
                defs, [&](const TagDef &d) { return d.name.compare(extra.name, Qt::CaseInsensitive) == 0; });
            defs.push_back(extra);
        }
        return defs;
    }
};

void Database::beginTransaction()
{
    if (!d)
        d = std::make_unique<Impl>();
    if (d->inTransaction)
        throw DbError(QStringLiteral("Transazione già aperta"));
    if (!d->connected)
        open();
    d->journal = std::make_unique<Journal>(d->folder);
    d->inTransaction = true;
    for (const auto &st : d->tables)
        d->enlist(st);
}

void Database::commit()
{
    if (!d || !d->inTransaction)
        return;
    d->journal->commit(); // on failure the transaction stays open for the rollback
    for (const auto &st : d->enlisted)
        st->file().setJournal(nullptr);
    d->enlisted.clear();
    d->journal.reset();
    d->inTransaction = false;
}

void Database::rollback()
{
    if (!d || !d->inTransaction)
        return;
    std::vector<std::pair<std::shared_ptr<SharedTable>, Journal::TableUndo>> touched;
    for (const auto &st : d->enlisted) {
        st->file().setJournal(nullptr);
        if (const Journal::TableUndo *undo = d->journal->undoFor(st->file()))
            touched.emplace_back(st, *undo);
    }
    std::exception_ptr failure;
    try {
        d->journal->rollback();
    } catch (...) {
        failure = std::current_exception(); // the journal stays for the next opening
    }
    // What is in memory follows the files again: rows, tags, and every cursor's view. Undone in
    // place, unless memo blocks were written or the files could not be put back: then read again.
    for (const auto &[st, undo] : touched) {
        try {
            if (failure || undo.memoWritten) {
                st->file().reload();
                st->reloaded();
            } else {
                st->undo(undo.rowsBefore, undo.images);
            }
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        for (Table *t : d->cursors)
            if (t->d->st == st)
                t->refresh();
    }
    d->enlisted.clear();
    d->journal.reset();
    d->inTransaction = false;
    if (failure)
        std::rethrow_exception(failure);
}

bool Database::inTransaction() const
{
    return d && d->inTransaction;
}

Database::Database(const QString &folder) : d(std::make_unique<Impl>())
{
    d->folder = folder;
}

Database::~Database()
{
    if (!d)
        return;
    close();
    const auto cursors = d->cursors;
    for (Table *t : cursors)
        t->d->db = nullptr;
}

void Database::setFolder(const QString &folder)
{
    if (!d)
        d = std::make_unique<Impl>();
    close();
    d->folder = folder;
}

QString Database::folder() const
{
    return d ? d->folder : QString();
}
bool Database::connected() const
{
    return d && d->connected;
}

void Database::open()
{
    if (!d)
        d = std::make_unique<Impl>();
    if (d->folder.isEmpty() || !QFileInfo(d->folder).isDir())
        throw DbError(
            QStringLiteral("Cartella dei dati %1 inesistente").arg(QDir::toNativeSeparators(d->folder)));
    // A save that never finished is undone before any table is read or repaired.
    if (!d->inTransaction)
        Journal::recover(d->folder);
    d->repaired.clear();
    const QDir dir(d->folder);
    const QStringList files = dir.entryList({QStringLiteral("*.dbf")}, QDir::Files);
    for (const QString &f : files) {
        try {
            if (DbfFile::repairEnd(dir.filePath(f)))
                d->noteRepaired(QFileInfo(f).completeBaseName().toUpper());
        } catch (const DbError &) {
            // reported when the table itself is opened
        }
    }
    d->connected = true;
}

QStringList Database::repairedTables() const
{
    return d ? d->repaired : QStringList();
}

void Database::close()
{
    if (!d)
        return;
    if (d->inTransaction) {
        try {
            rollback();
        } catch (...) {
            // the journal stays on disk and the next opening rolls it back
        }
    }
    // Closing a cursor tells its screens, and a screen may then destroy other cursors of its own
    // (a grid drops its reader): only cursors still alive are closed.
    std::vector<QPointer<Table>> cursors(d->cursors.begin(), d->cursors.end());
    for (const QPointer<Table> &t : cursors)
        if (t)
            t->detachFromDatabase();
    d->tables.clear();
    d->connected = false;
}

QString Database::resolve(const QString &tableName) const
{
    if (!d || d->folder.isEmpty())
        return {};
    QString base =
        QFileInfo(QString(tableName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName().trimmed();
    if (base.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        base.chop(4);
    if (base.isEmpty())
        return {};
    const QDir dir(d->folder);
    const QString exact = base.toUpper() + QStringLiteral(".DBF");
    if (QFileInfo(dir.filePath(exact)).isFile())
        return dir.filePath(exact);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : entries) {
        if (e.size() == base.size() + 4 && e.startsWith(base, Qt::CaseInsensitive) &&
            e.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
            return dir.filePath(e);
    }
    return {};
}

bool Database::tableExists(const QString &tableName) const
{
    return !resolve(tableName).isEmpty();
}

std::shared_ptr<SharedTable> Database::acquire(const QString &tableName, bool exclusive)
{
    if (!d)
        d = std::make_unique<Impl>();
    if (!d->connected)
        open();
    const QString path = resolve(tableName);
    if (path.isEmpty())
        throw DbError(QStringLiteral("Tabella %1: file inesistente in %2")
                          .arg(tableName, QDir::toNativeSeparators(d->folder)));
    const QString key = QFileInfo(path).fileName().toUpper();
    auto it = d->tables.find(key);
    if (it != d->tables.end()) {
        std::shared_ptr<SharedTable> st = it.value();
        if (st->cursors.empty() && st->file().changedOnDisk()) {
            d->tables.erase(it); // written by someone else since: read it again
        } else {
            if (st->exclusive)
                throw DbError(QStringLiteral("Tabella %1: aperta in modo esclusivo").arg(st->name()));
            if (exclusive && !st->cursors.empty())
                throw DbError(QStringLiteral("Tabella %1: già in uso, impossibile aprirla in modo esclusivo")
                                  .arg(st->name()));
            d->enlist(st);
            return st;
        }
    }
    auto file = DbfFile::open(path);
    const QString name = file->tableName();
    if (file->repaired())
        d->noteRepaired(name);
    auto st = std::make_shared<SharedTable>(std::move(file), d->tagDefsFor(name));
    d->tables.insert(key, st);
    d->enlist(st);
    return st;
}

QString Database::notInMemory(const QString &tableName) const
{
    if (!d || !d->connected)
        return {};
    const QString path = resolve(tableName);
    if (path.isEmpty() || d->tables.contains(QFileInfo(path).fileName().toUpper()))
        return {};
    return path;
}

namespace {
void refuseInTransaction(const Database &db, const QString &tableName)
{
    if (db.inTransaction())
        throw DbError(
            QStringLiteral("Tabella %1: manutenzione non consentita durante un salvataggio").arg(tableName));
}

std::shared_ptr<SharedTable> forMaintenance(Database &db, const QString &tableName)
{
    refuseInTransaction(db, tableName);
    auto st = db.acquire(tableName);
    if (!st->cursors.empty())
        throw DbError(
            QStringLiteral("Tabella %1: in uso, chiuderla prima della manutenzione").arg(st->name()));
    return st;
}
} // namespace

void Database::packTable(const QString &tableName)
{
    refuseInTransaction(*this, tableName);
    // A table nobody has read is only read whole when it has rows to drop.
    if (const QString path = notInMemory(tableName); !path.isEmpty()) {
        bool repaired = false;
        const bool deleted = DbfFile::anyDeleted(path, &repaired);
        if (repaired)
            d->noteRepaired(QFileInfo(path).completeBaseName().toUpper());
        if (!deleted)
            return;
    }
    auto st = forMaintenance(*this, tableName);
    // With no deleted row the file would only be written again unchanged.
    if (st->deletedCount() == 0) {
        st->rebuildTags();
        return;
    }
    st->file().rewrite(st->file().fields(), true);
    st->reloaded();
}

void Database::rebuildTags(const QString &tableName)
{
    refuseInTransaction(*this, tableName);
    if (!notInMemory(tableName).isEmpty())
        return; // its tags are built when it is read
    auto st = forMaintenance(*this, tableName);
    st->rebuildTags();
}

void Database::addColumns(const QString &tableName, const std::vector<FieldDef> &columns)
{
    auto st = forMaintenance(*this, tableName);
    std::vector<FieldDef> fields = st->file().fields();
    for (const FieldDef &c : columns) {
        if (st->file().fieldIndex(c.name) >= 0)
            throw DbError(QStringLiteral("Tabella %1: la colonna \"%2\" esiste già").arg(st->name(), c.name));
        fields.push_back(c);
    }
    st->file().rewrite(fields, false);
    st->reloaded();
}

void Database::alterColumns(const QString &tableName, const std::vector<FieldDef> &columns)
{
    auto st = forMaintenance(*this, tableName);
    std::vector<FieldDef> fields = st->file().fields();
    for (const FieldDef &c : columns) {
        const int i = st->file().fieldIndex(c.name);
        if (i < 0)
            throw DbError(QStringLiteral("Tabella %1: colonna \"%2\" inesistente").arg(st->name(), c.name));
        fields[i] = c;
        fields[i].name = st->file().fields()[i].name;
    }
    st->file().rewrite(fields, false);
    st->reloaded();
}

void Database::addTag(const QString &tableName, const TagDef &tag)
{
    auto st = forMaintenance(*this, tableName);
    st->addTag(tag);
    auto &extra = d->addedTags[st->name()];
    std::erase_if(extra, [&](const TagDef &t) { return t.name.compare(tag.name, Qt::CaseInsensitive) == 0; });
    extra.push_back(tag);
}

void Database::registerCursor(Table *t)
{
    if (!d)
        d = std::make_unique<Impl>();
    if (std::find(d->cursors.begin(), d->cursors.end(), t) == d->cursors.end())
        d->cursors.push_back(t);
}

void Database::unregisterCursor(Table *t)
{
    if (d)
        std::erase(d->cursors, t);
}

// ---------------------------------------------------------------------------------------------
// Table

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

void Table::setIndexName(const QString &tag)
{
    if (!active()) {
        d->indexName = tag;
        return;
    }
    Tag *t = nullptr;
    if (!tag.trimmed().isEmpty()) {
        t = d->st->tag(tag.trimmed());
        if (!t)
            throw DbError(QStringLiteral("Tabella %1: indice \"%2\" inesistente").arg(d->st->name(), tag));
    }
    if (d->state == State::Edit || d->state == State::Insert)
        post();
    d->indexName = tag;
    d->tag = t;
    d->ranged = false;
    d->posVersion = 0;
    d->countCache = -1;
    if (!d->currentInView()) {
        const bool found = d->gotoFirst();
        if (!found)
            d->recno = -1;
        d->eof = d->bof = !found;
    }
    emit afterScroll();
}

QString Table::indexName() const
{
    return d->indexName;
}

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

void Table::open()
{
    if (active())
        return;
    if (!d->db)
        throw DbError(QStringLiteral("Tabella %1: nessun database").arg(d->tableName));
    if (d->tableName.trimmed().isEmpty())
        throw DbError(QStringLiteral("Nome della tabella mancante"));
    auto st = d->db->acquire(d->tableName, d->exclusive);
    Tag *t = nullptr;
    if (!d->indexName.trimmed().isEmpty()) {
        t = st->tag(d->indexName.trimmed());
        if (!t)
            throw DbError(
                QStringLiteral("Tabella %1: indice \"%2\" inesistente").arg(st->name(), d->indexName));
    }
    if (!d->filter.isEmpty())
        d->eval.emplace(d->filter, st->file(), d->caseInsensitive);
    st->cursors.push_back(this);
    if (d->exclusive)
        st->exclusive = true;
    d->st = std::move(st);
    d->tag = t;
    d->ranged = false;
    d->posVersion = 0;
    d->countCache = -1;
    d->blank.assign(size_t(d->file().recordLength()), ' ');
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
    if (found)
        d->bof = true;
    emit stateChanged();
    emit afterScroll();
}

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
    d->tag = nullptr;
    d->eval.reset();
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

namespace {
[[noreturn]] void notOpen(const QString &name)
{
    throw DbError(QStringLiteral("Tabella %1: non aperta").arg(name));
}
} // namespace

void Table::Impl::readyToMove(Table &self)
{
    if (!self.active())
        notOpen(tableName);
    if (state != State::Browse)
        self.post();
}

Tag *Table::Impl::readyToSearch(Table &self)
{
    if (!self.active())
        notOpen(tableName);
    if (!tag)
        throw DbError(QStringLiteral("Tabella %1: nessun indice attivo per la ricerca").arg(st->name()));
    if (state != State::Browse)
        self.post();
    return tag;
}

void Table::first()
{
    d->readyToMove(*this);
    const bool found = d->gotoFirst();
    if (!found)
        d->recno = -1;
    d->bof = true;
    d->eof = !found;
    emit afterScroll();
}

void Table::last()
{
    d->readyToMove(*this);
    const bool found = d->gotoLast();
    if (!found)
        d->recno = -1;
    d->eof = true;
    d->bof = !found;
    emit afterScroll();
}

void Table::next()
{
    d->readyToMove(*this);
    if (d->recno < 0 && d->eof)
        return;
    if (d->gotoNext()) {
        d->bof = d->eof = false;
        emit afterScroll();
    } else {
        d->eof = true;
    }
}

void Table::prior()
{
    d->readyToMove(*this);
    if (d->gotoPrior()) {
        d->bof = d->eof = false;
        emit afterScroll();
    } else {
        d->bof = true;
    }
}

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
    return d->recno < 0 || recordCount() == 0;
}

int Table::recordCount() const
{
    if (!active())
        return 0;
    return int(std::min<int64_t>(d->countInView(), std::numeric_limits<int>::max()));
}

int Table::recNo() const
{
    if (!active() || d->recno < 0 || d->state == State::Insert)
        return 0;
    if (d->tag && !d->eval) {
        d->sync();
        if (!d->posExact)
            return 0;
        size_t start = d->ranged ? d->tag->ordinal(d->tag->lowerBound(d->file(), d->low, 0)) : 0;
        return int(d->tag->ordinal(d->pos) - start + 1);
    }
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

qint64 Table::physicalRecNo() const
{
    return active() && d->state != State::Insert ? d->recno : -1;
}

int Table::fieldCount() const
{
    return active() ? int(d->file().fields().size()) : 0;
}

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
    auto &slot =
        d->names[size_t((uint64_t(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull) >> 58)];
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

bool Table::hasField(const QString &name) const
{
    return active() && d->file().fieldIndex(name) >= 0;
}

bool Table::findKey(const QVariant &key)
{
    Tag *t = d->readyToSearch(*this);
    if (!values::storable(key))
        return false; // no row holds a character the tables cannot store
    const TagKey k = t->keyOf(key);
    for (Tag::Pos p = t->lowerBound(d->file(), k, 0); !t->atEnd(p); t->advance(p)) {
        if (t->compareAt(d->file(), p, k) != 0)
            break;
        if (d->belowLow(p) || d->aboveHigh(p))
            continue;
        if (!d->eval || d->eval->matches(d->file().record(t->at(p).recno))) {
            d->place(p);
            d->eof = d->bof = false;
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
    if (d->ranged && !t->atEnd(p) && d->belowLow(p))
        p = t->lowerBound(d->file(), d->low, 0);
    if (d->scanTag(p, true)) {
        d->eof = d->bof = false;
    } else {
        const bool found = d->gotoLast();
        if (!found)
            d->recno = -1;
        d->eof = true;
        d->bof = !found;
    }
    emit afterScroll();
}

void Table::setRange(const QVariant &low, const QVariant &high)
{
    Tag *t = d->readyToSearch(*this);
    d->low = t->keyOf(low);
    d->high = t->keyOf(high);
    d->ranged = true;
    d->countCache = -1;
    first();
}

void Table::cancelRange()
{
    if (!active() || !d->ranged)
        return;
    if (d->state != State::Browse)
        post();
    d->ranged = false;
    d->countCache = -1;
    if (!d->currentInView())
        first();
    else
        emit afterScroll();
}

void Table::setFilter(const Filter &filter)
{
    if (active()) {
        if (d->state != State::Browse)
            post();
        std::optional<Filter::Evaluator> e;
        if (!filter.isEmpty())
            e.emplace(filter, d->file(), d->caseInsensitive);
        d->eval = std::move(e);
    }
    d->filter = filter;
    d->countCache = -1;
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
    if (active() && !d->filter.isEmpty())
        setFilter(d->filter);
}

bool Table::locate(const QString &column, const QVariant &value)
{
    d->readyToMove(*this);
    const Filter::Evaluator match(Filter::eq(column, value), d->file(), false);
    const int64_t keepRec = d->recno;
    const Tag::Pos keepPos = d->pos;
    const uint64_t keepVersion = d->posVersion;
    const bool keepExact = d->posExact;
    for (bool ok = d->gotoFirst(); ok; ok = d->gotoNext()) {
        if (match.matches(d->file().record(uint32_t(d->recno)))) {
            d->eof = d->bof = false;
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

void Table::gotoBookmark(Bookmark b)
{
    d->readyToMove(*this);
    if (b < 0 || b >= qint64(d->file().recordCount()) || d->file().isDeleted(uint32_t(b)))
        throw DbError(QStringLiteral("Tabella %1: la riga cercata non esiste più").arg(d->st->name()));
    d->recno = b;
    d->posVersion = 0;
    d->eof = d->bof = false;
    emit afterScroll();
}

void Table::append()
{
    if (!active())
        notOpen(d->tableName);
    if (d->readOnly || d->file().isReadOnly())
        throw DbError(QStringLiteral("Tabella %1: in sola lettura").arg(d->st->name()));
    if (d->state != State::Browse)
        post();
    d->buffer.assign(size_t(d->file().recordLength()), ' ');
    d->pendingBlobs.clear();
    d->state = State::Insert;
    emit stateChanged();
    if (onNewRecord)
        onNewRecord(*this);
    emit afterScroll();
}

void Table::edit()
{
    if (!active())
        notOpen(d->tableName);
    if (d->state == State::Edit || d->state == State::Insert)
        return;
    if (d->readOnly || d->file().isReadOnly())
        throw DbError(QStringLiteral("Tabella %1: in sola lettura").arg(d->st->name()));
    if (d->recno < 0 || uint32_t(d->recno) >= d->file().recordCount() ||
        d->file().isDeleted(uint32_t(d->recno)))
        throw DbError(QStringLiteral("Tabella %1: nessuna riga da modificare").arg(d->st->name()));
    const char *rec = d->file().record(uint32_t(d->recno));
    d->buffer.assign(rec, rec + d->file().recordLength());
    d->pendingBlobs.clear();
    d->state = State::Edit;
    emit stateChanged();
}

void Table::post()
{
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    if (beforePost)
        beforePost(*this);
    if (d->state != State::Edit && d->state != State::Insert)
        return; // the hook cancelled
    DbfFile &file = d->file();
    for (const auto &[index, bytes] : d->pendingBlobs)
        cell::setBlockNumber(d->buffer.data(), file.fields()[size_t(index)], file.writeBlob(bytes));
    if (d->state == State::Insert) {
        d->recno = d->st->append(d->buffer.data());
    } else {
        d->st->update(uint32_t(d->recno), d->buffer.data());
    }
    d->posVersion = 0;
    d->countCache = -1;
    d->buffer.clear();
    d->pendingBlobs.clear();
    d->state = State::Browse;
    d->eof = d->bof = false;
    emit stateChanged();
    if (afterPost)
        afterPost(*this);
}

void Table::cancel()
{
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    d->buffer.clear();
    d->pendingBlobs.clear();
    d->state = State::Browse;
    emit stateChanged();
    if (afterCancel)
        afterCancel(*this);
    emit afterScroll();
}

void Table::deleteRecord()
{
    if (!active())
        notOpen(d->tableName);
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    if (d->state == State::Edit)
        cancel();
    if (d->readOnly || d->file().isReadOnly())
        throw DbError(QStringLiteral("Tabella %1: in sola lettura").arg(d->st->name()));
    if (d->recno < 0 || d->file().isDeleted(uint32_t(d->recno)))
        throw DbError(QStringLiteral("Tabella %1: nessuna riga da cancellare").arg(d->st->name()));
    d->st->remove(uint32_t(d->recno));
    d->countCache = -1;
    // On to the row that followed it, or the one before when it was the last.
    if (d->gotoNext()) {
        d->eof = d->bof = false;
    } else if (d->gotoPrior()) {
        d->eof = true;
        d->bof = false;
    } else {
        d->recno = -1;
        d->eof = d->bof = true;
    }
    emit afterScroll();
}

void Table::emptyTable()
{
    if (!active())
        notOpen(d->tableName);
    if (d->readOnly || d->file().isReadOnly())
        throw DbError(QStringLiteral("Tabella %1: in sola lettura").arg(d->st->name()));
    cancel();
    d->st->empty();
    d->recno = -1;
    d->eof = d->bof = true;
    d->countCache = -1;
    emit afterScroll();
}

void Table::refresh()
{
    if (!active())
        return;
    d->countCache = -1;
    d->posVersion = 0;
    if (d->state == State::Browse && !d->currentInView()) {
        if (d->recno >= 0 && d->gotoNext()) {
            d->eof = d->bof = false;
        } else {
            const bool found = d->gotoFirst();
            if (!found)
                d->recno = -1;
            d->eof = d->bof = !found;
        }
    }
    emit afterScroll();
}

// ---------------------------------------------------------------------------------------------
// Field

const FieldDef &Field::def() const
{
    if (!m_table || !m_table->d->defs)
        throw DbError(QStringLiteral("Campo di una tabella non aperta"));
    return m_table->d->columns()[size_t(m_index)];
}

QString Table::Impl::text(int index, const char *record) const
{
    const FieldDef &f = columns()[size_t(index)];
    const char *p = record + f.offset;
    int end = f.width;
    while (end > 0 && (p[end - 1] == ' ' || p[end - 1] == '\0'))
        --end;
    if (end == 1 && static_cast<unsigned char>(p[0]) - 0x80u >= 0x20u) {
        // One Latin-1 character (a kind, a flag): shared static text, nothing to count or free.
        // Each character is followed by a 0, as if the string had been allocated.
        static const std::array<char16_t, 512> kOne = [] {
            std::array<char16_t, 512> a{};
            for (size_t i = 0; i < 256; ++i)
                a[2 * i] = char16_t(i);
            return a;
        }();
        return QString::fromRawData(
            reinterpret_cast<const QChar *>(&kOne[2 * size_t(static_cast<unsigned char>(p[0]))]), 1);
    }
    if (size_t(index) >= texts.size())
        texts.resize(columns().size());
    TextCache &c = texts[size_t(index)];
    if (!c.value.isNull() && c.bytes.size() == end && std::memcmp(c.bytes.constData(), p, size_t(end)) == 0)
        return c.value;
    c.bytes.resize(end);
    std::memcpy(c.bytes.data(), p, size_t(end));
    bool latin1 = true;
    for (int i = 0; i < end && latin1; ++i)
        latin1 = static_cast<unsigned char>(p[i]) - 0x80u >= 0x20u;
    if (latin1) {
        // Below 0x80 and from 0xA0 on the code page is Latin-1: one byte, one character. The string
        // is rewritten in place when no caller holds it any more (Qt copies it first otherwise).
        c.value.resize(end);
        char16_t *out = reinterpret_cast<char16_t *>(c.value.data());
        for (int i = 0; i < end; ++i)
            out[i] = static_cast<unsigned char>(p[i]);
    } else {
        c.value = fromCodepage(p, end);
    }
    return c.value;
}

bool Field::isNull() const
{
    const FieldDef &f = def();
    if (f.isBlob() && m_table->d->pendingBlobs.count(m_index))
        return m_table->d->pendingBlobs.at(m_index).isEmpty();
    return cell::isBlank(m_table->d->row(), f);
}

QString Field::asString() const
{
    const FieldDef &f = def();
    const char *row = m_table->d->row();
    switch (f.type) {
    case FieldType::Character:
        return m_table->d->text(m_index, row);
    case FieldType::Numeric:
    case FieldType::Float:
        if (cell::isBlank(row, f))
            return {};
        return numtext::shortest(cell::number(row, f), QLocale().decimalPoint().at(0));
    case FieldType::Logical:
        if (cell::isBlank(row, f))
            return {};
        return cell::logical(row, f) ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date: {
        const QDate day = cell::date(row, f);
        return day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case FieldType::Memo:
    case FieldType::Binary: {
        const QByteArray b = asBytes();
        return fromCodepage(b.constData(), int(b.size()));
    }
    }
    return {};
}

double Field::asFloat() const
{
    const FieldDef &f = def();
    const char *row = m_table->d->row();
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        return cell::number(row, f);
    case FieldType::Logical:
        return cell::logical(row, f) ? 1 : 0;
    case FieldType::Character: {
        double fast = 0;
        if (numtext::tryParse(row + f.offset, f.width, fast))
            return fast;
        if (cell::isBlank(row, f))
            return 0;
        const QString s = cell::text(row, f).trimmed();
        bool ok = false;
        const double v = values::toNumber(s, &ok);
        if (!ok)
            throw DbError(QStringLiteral("Tabella %1: \"%2\" della colonna %3 non è un numero")
                              .arg(m_table->d->st->name(), s, f.name));
        return v;
    }
    default:
        throw DbError(
            QStringLiteral("Tabella %1: la colonna %2 non è numerica").arg(m_table->d->st->name(), f.name));
    }
}

int Field::asInteger() const
{
    const double v = std::round(asFloat());
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

bool Field::asBoolean() const
{
    const FieldDef &f = def();
    const char *row = m_table->d->row();
    switch (f.type) {
    case FieldType::Logical:
        return cell::logical(row, f);
    case FieldType::Numeric:
    case FieldType::Float:
        return cell::number(row, f) != 0;
    default:
        return values::toLogical(cell::text(row, f));
    }
}

QDate Field::asDate() const
{
    const FieldDef &f = def();
    const char *row = m_table->d->row();
    if (f.type == FieldType::Date)
        return cell::date(row, f);
    if (f.type == FieldType::Character)
        return QDate::fromString(cell::text(row, f).trimmed(), QStringLiteral("dd/MM/yyyy"));
    return {};
}

QByteArray Field::asBytes() const
{
    const FieldDef &f = def();
    if (!f.isBlob())
        return toCodepage(asString());
    const auto &pending = m_table->d->pendingBlobs;
    if (auto it = pending.find(m_index); it != pending.end())
        return it->second;
    return m_table->d->file().readBlob(cell::blockNumber(m_table->d->row(), f));
}

namespace {
char *editRow(Table *t, const FieldDef &f, const QString &tableName)
{
    Table::State s = t->state();
    if (s != Table::State::Edit && s != Table::State::Insert)
        throw DbError(QStringLiteral("Tabella %1: la colonna %2 si cambia solo in modifica o inserimento")
                          .arg(tableName, f.name));
    return nullptr;
}
} // namespace

void Field::setString(const QString &v)
{
    const FieldDef &f = def();
    Table::Impl &d = *m_table->d;
    editRow(m_table, f, d.st->name());
    char *row = d.buffer.data();
    switch (f.type) {
    case FieldType::Character:
        cell::setText(row, f, v);
        break;
    case FieldType::Numeric:
    case FieldType::Float: {
        if (v.trimmed().isEmpty()) {
            cell::setBlank(row, f);
            break;
        }
        bool ok = false;
        const double n = values::toNumber(v, &ok);
        if (!ok)
            throw DbError(QStringLiteral("Tabella %1: \"%2\" non è un numero valido per la colonna %3")
                              .arg(d.st->name(), v, f.name));
        cell::setNumber(row, f, n, d.st->name());
        break;
    }
    case FieldType::Logical:
        if (v.trimmed().isEmpty())
            cell::setBlank(row, f);
        else
            cell::setLogical(row, f, values::toLogical(v));
        break;
    case FieldType::Date: {
        if (v.trimmed().isEmpty()) {
            cell::setBlank(row, f);
            break;
        }
        QDate day = QDate::fromString(v.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!day.isValid())
            day = QDate::fromString(v.trimmed(), QStringLiteral("d/M/yyyy"));
        if (!day.isValid())
            throw DbError(QStringLiteral("Tabella %1: \"%2\" non è una data valida per la colonna %3")
                              .arg(d.st->name(), v, f.name));
        cell::setDate(row, f, day);
        break;
    }
    case FieldType::Memo:
    case FieldType::Binary:
        d.pendingBlobs[m_index] = toCodepage(v);
        break;
    }
    emit m_table->fieldChanged(m_index);
}

void Field::setFloat(double v)
{
    const FieldDef &f = def();
    Table::Impl &d = *m_table->d;
    editRow(m_table, f, d.st->name());
    char *row = d.buffer.data();
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        cell::setNumber(row, f, v, d.st->name());
        break;
    case FieldType::Logical:
        cell::setLogical(row, f, v != 0);
        break;
    case FieldType::Character:
        cell::setText(row, f, numtext::shortest(v, QLatin1Char('.')));
        break;
    default:
        throw DbError(
            QStringLiteral("Tabella %1: la colonna %2 non accetta numeri").arg(d.st->name(), f.name));
    }
    emit m_table->fieldChanged(m_index);
}

void Field::setBoolean(bool v)
{
    const FieldDef &f = def();
    Table::Impl &d = *m_table->d;
    editRow(m_table, f, d.st->name());
    char *row = d.buffer.data();
    switch (f.type) {
    case FieldType::Logical:
        cell::setLogical(row, f, v);
        break;
    case FieldType::Numeric:
    case FieldType::Float:
        cell::setNumber(row, f, v ? 1 : 0, d.st->name());
        break;
    case FieldType::Character:
        cell::setText(row, f, v ? QStringLiteral("T") : QStringLiteral("F"));
        break;
    default:
        throw DbError(
            QStringLiteral("Tabella %1: la colonna %2 non accetta valori logici").arg(d.st->name(), f.name));
    }
    emit m_table->fieldChanged(m_index);
}

void Field::setDate(const QDate &v)
{
    const FieldDef &f = def();
    Table::Impl &d = *m_table->d;
    editRow(m_table, f, d.st->name());
    char *row = d.buffer.data();
    if (f.type == FieldType::Date)
        cell::setDate(row, f, v);
    else if (f.type == FieldType::Character)
        cell::setText(row, f, v.isValid() ? v.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    else
        throw DbError(QStringLiteral("Tabella %1: la colonna %2 non accetta date").arg(d.st->name(), f.name));
    emit m_table->fieldChanged(m_index);
}

void Field::setBytes(const QByteArray &v)
{
    const FieldDef &f = def();
    Table::Impl &d = *m_table->d;
    editRow(m_table, f, d.st->name());
    if (f.isBlob())
        d.pendingBlobs[m_index] = v;
    else if (f.type == FieldType::Character)
        cell::setText(d.buffer.data(), f, fromCodepage(v.constData(), int(v.size())));
    else
        throw DbError(
            QStringLiteral("Tabella %1: la colonna %2 non accetta dati binari").arg(d.st->name(), f.name));
    emit m_table->fieldChanged(m_index);
}

void Field::clear()
{
    const FieldDef &f = def();
    Table::Impl &d = *m_table->d;
    editRow(m_table, f, d.st->name());
    if (f.isBlob())
        d.pendingBlobs[m_index] = QByteArray();
    else
        cell::setBlank(d.buffer.data(), f);
    emit m_table->fieldChanged(m_index);
}

void Field::setValue(const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        clear();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        setBoolean(v.toBool());
        return;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        setDate(v.toDate());
        return;
    case QMetaType::QByteArray:
        setBytes(v.toByteArray());
        return;
    default:
        break;
    }
    if (values::isNumeric(v))
        setFloat(v.toDouble());
    else
        setString(v.toString());
}

} // namespace db
