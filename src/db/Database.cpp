// Database: the connection on a folder, its shared tables, maintenance and transactions.
#include "Table.h"
#include "Journal.h"
#include "SharedTable.h"
#include "TableImpl.h"
#include "Reader.h"
#include "ReadAhead.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <functional>
#include <future>
#include <map>

namespace db {

namespace {

// Tables read ahead (readAhead), by database while it is open, by upper-case file name.
struct LettaPrima {
    QString path;
    std::vector<TagDef> tags;
    std::future<std::shared_ptr<SharedTable>> table;
};
struct LettePrima {
    std::function<bool(const QString &key)> inMemory;
    std::function<std::vector<TagDef>(const QString &tableName)> tagDefs;
    std::map<QString, LettaPrima> pending;
};
// Touched on the database's own thread only. Never destroyed: a database may close after it would be.
std::map<const Database *, LettePrima> &lettePrima()
{
    static auto *m = new std::map<const Database *, LettePrima>;
    return *m;
}

bool sameTags(const std::vector<TagDef> &a, const std::vector<TagDef> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TagDef &x, const TagDef &y) {
        return x.name == y.name && x.column == y.column && x.descending == y.descending;
    });
}

// The table read ahead for that file, when it is still as it was read; nullptr otherwise (read it
// now: a failure of the reading ahead is told by that reading).
std::shared_ptr<SharedTable> takeReadAhead(const Database *db, const QString &key, const QString &path,
                                           const std::function<std::vector<TagDef>(const QString &)> &defs)
{
    const auto d = lettePrima().find(db);
    if (d == lettePrima().end())
        return nullptr;
    const auto it = d->second.pending.find(key);
    if (it == d->second.pending.end())
        return nullptr;
    LettaPrima letta = std::move(it->second);
    d->second.pending.erase(it);
    std::shared_ptr<SharedTable> st;
    try {
        st = letta.table.get();
    } catch (...) {
        return nullptr;
    }
    if (!st || letta.path != path || !sameTags(letta.tags, defs(st->name())) || st->file().changedOnDisk())
        return nullptr;
    return st;
}

} // namespace

void readAhead(Database &db, const QString &tableName, const QStringList &tags)
{
    const auto d = lettePrima().find(&db);
    if (d == lettePrima().end())
        return;
    const QString path = db.resolve(tableName);
    if (path.isEmpty())
        return;
    const QString key = QFileInfo(path).fileName().toUpper();
    if (d->second.inMemory(key) || d->second.pending.count(key))
        return;
    LettaPrima letta;
    letta.path = path;
    letta.tags = d->second.tagDefs(QFileInfo(path).completeBaseName().toUpper());
    letta.table = std::async(std::launch::async, [path, defs = letta.tags, tags] {
        auto st = std::make_shared<SharedTable>(DbfFile::open(path), defs);
        for (const QString &t : tags)
            st->tag(t); // a name the table has no tag for builds nothing
        return st;
    });
    d->second.pending.emplace(key, std::move(letta));
}

bool readingAhead(Database &db, const QString &tableName)
{
    const auto d = lettePrima().find(&db);
    const QString path = d == lettePrima().end() ? QString() : db.resolve(tableName);
    return !path.isEmpty() && d->second.pending.count(QFileInfo(path).fileName().toUpper()) > 0;
}

void readAheadsDone(Database &db)
{
    const auto d = lettePrima().find(&db);
    if (d == lettePrima().end())
        return;
    for (auto &[key, letta] : d->second.pending)
        letta.table.wait();
}

struct Database::Impl {
    QString folder;
    bool connected = false;
    QHash<QString, std::shared_ptr<SharedTable>> tables; // by upper-case file name
    QHash<QString, std::vector<TagDef>> addedTags;       // by upper-case table name
    std::vector<Table *> cursors;                        // every cursor on this database
    bool inTransaction = false;
    bool savesRequired = false;
    QStringList repaired; // tables put right on open
    QString undone;       // the save rolled back on open
    QStringList notRestored; // what that rollback could not put back outside the program's folder
    QSet<QString> toldDamage; // damaged memo files the owner was told about, each once
    bool mending = false;     // memos are being mended: their damage is not told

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

void Database::beginTransaction(const QString &label)
{
    if (!d)
        d = std::make_unique<Impl>();
    if (d->inTransaction)
        throw DbError(QStringLiteral("Transazione già aperta"));
    if (!d->connected)
        open();
    d->journal = std::make_unique<Journal>(d->folder, label);
    d->inTransaction = true;
    for (const auto &st : d->tables) {
        st->foundAsReadInSave = false;
        d->enlist(st);
    }
}

void Database::commit()
{
    if (!d || !d->inTransaction)
        return;
    // The rows the save wrote in place, for the screens that read them. A save of work tables
    // alone (a cell of a document's lines posted) stores nothing of the shop's: what the screen
    // shows is checked when the document is stored.
    std::vector<Reader::Written> written;
    bool shopWrites = d->journal->replacesFiles();
    for (const auto &st : d->enlisted)
        if (const Journal::TableUndo *undo = d->journal->undoFor(st->file())) {
            Reader::Written w{st.get(), {}, undo->emptied};
            for (const auto &image : undo->images)
                w.rows.push_back(image.first);
            written.push_back(std::move(w));
            shopWrites = shopWrites || !st->workTable();
        }
    // On failure the transaction stays open for the rollback. The screen's rows are looked at
    // once the journal is on disk, just before the tables are written.
    d->journal->commit([this, shopWrites] {
        if (shopWrites)
            Reader::checkSave(*this, *d->journal);
        // Rows found as read earlier in the save and not written by it: another program's change
        // since then would go unseen (the tables it writes are looked at again before each write).
        for (const auto &st : d->enlisted) {
            DbfFile &file = st->file();
            if (!st->foundAsReadInSave || d->journal->undoFor(file) || !file.changedBehind(DbfFile::Look::Write))
                continue;
            file.noteChangedBehind();
            throw DbfFile::changedError(file.path(), QStringLiteral("nulla è stato salvato: il programma mostra "
                                                                    "i dati come sono ora; ripetere il "
                                                                    "salvataggio."));
        }
    });
    for (const auto &st : d->enlisted) {
        st->file().setJournal(nullptr);
        st->foundAsReadInSave = false;
    }
    d->enlisted.clear();
    d->journal.reset();
    d->inTransaction = false;
    Reader::saved(written);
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
            if (st->file().changedNoted()) {
                st->readChangedAgain(); // as another program left it, nothing written
            } else {
                st->putBack(undo.rowsBefore, undo.images, failure || undo.memoWritten || undo.emptied);
            }
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        for (Table *t : d->cursors)
            if (t->d->st == st)
                t->refresh();
    }
    for (const auto &st : d->enlisted)
        st->foundAsReadInSave = false;
    d->enlisted.clear();
    d->journal.reset();
    d->inTransaction = false;
    if (failure)
        std::rethrow_exception(failure);
}

void Database::replaceFile(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    if (!inTransaction())
        throw DbError(
            QStringLiteral("File %1: scrittura fuori da un salvataggio").arg(QDir::toNativeSeparators(path)));
    d->journal->replaceFile(path, bytes, ownerOnly);
}

void Database::setChangedBehindNotice(void (*notice)(const QString &message))
{
    SharedTable::setChangedNotice(notice);
}

void Database::lookOncePerTurn()
{
    SharedTable::countTurns();
}

bool Database::inTransaction() const
{
    return d && d->inTransaction;
}

void Database::setSavesRequired(bool on)
{
    if (!d)
        d = std::make_unique<Impl>();
    d->savesRequired = on;
}

bool Database::savesRequired() const
{
    return d && d->savesRequired;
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
    d->undone.clear();
    d->notRestored.clear();
}

QString Database::folder() const
{
    return d ? d->folder : QString();
}
bool Database::connected() const
{
    return d && d->connected;
}

void Database::open(bool mendEnds)
{
    if (!d)
        d = std::make_unique<Impl>();
    if (d->folder.isEmpty() || !QFileInfo(d->folder).isDir())
        throw DbError(
            QStringLiteral("Cartella dei dati %1 inesistente").arg(QDir::toNativeSeparators(d->folder)));
    // A save that never finished is undone before any table is read or repaired.
    if (!d->inTransaction) {
        QString undone;
        QStringList notRestored;
        Journal::recover(d->folder, &undone, &notRestored);
        if (!undone.isEmpty())
            d->undone = undone;
        if (!undone.isEmpty() || !notRestored.isEmpty())
            d->notRestored = notRestored;
    }
    d->repaired.clear();
    const QDir dir(d->folder);
    const QStringList files = dir.entryList({QStringLiteral("*.dbf")}, QDir::Files);
    for (const QString &f : files) {
        try {
            if (DbfFile::repairEnd(dir.filePath(f), nullptr, mendEnds))
                d->noteRepaired(QFileInfo(f).completeBaseName().toUpper());
        } catch (const DbError &) {
            // reported when the table itself is opened
        }
    }
    d->connected = true;
    LettePrima &lette = lettePrima()[this];
    lette.inMemory = [impl = d.get()](const QString &key) { return impl->tables.contains(key); };
    lette.tagDefs = [impl = d.get()](const QString &tableName) { return impl->tagDefsFor(tableName); };
}

QStringList Database::repairedTables() const
{
    return d ? d->repaired : QStringList();
}

QString Database::undoneSave() const
{
    return d ? d->undone : QString();
}

QStringList Database::filesNotRestored() const
{
    return d ? d->notRestored : QStringList();
}

void Database::close()
{
    // What is being read ahead is waited for (its file may be about to be replaced) and dropped.
    lettePrima().erase(this);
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
    std::shared_ptr<SharedTable> st =
        takeReadAhead(this, key, path, [this](const QString &n) { return d->tagDefsFor(n); });
    if (!st) {
        auto file = DbfFile::open(path);
        const QString name = file->tableName();
        st = std::make_shared<SharedTable>(std::move(file), d->tagDefsFor(name));
    }
    if (st->file().repaired())
        d->noteRepaired(st->name());
    // A memo that cannot be read leaves its row readable: the owner is told once what and where.
    if (const QString damage = st->file().memoDamage(); !damage.isEmpty() && !d->mending &&
                                                        !d->toldDamage.contains(damage)) {
        d->toldDamage.insert(damage);
        SharedTable::tell(damage);
    }
    d->tables.insert(key, st);
    d->enlist(st);
    // Read afresh: a screen that read rows of it before finds whether they are still so.
    Reader::tableReadAgain(*st);
    return st;
}

std::shared_ptr<SharedTable> Database::tableAt(const QString &path)
{
    if (!d || !d->connected)
        return nullptr;
    const QFileInfo fi(path);
    const auto it = d->tables.constFind(fi.fileName().toUpper());
    if (it != d->tables.constEnd() && it.value()->file().path() == path)
        return it.value();
    if (QDir(fi.absolutePath()) != QDir(d->folder) || !fi.exists())
        return nullptr;
    return acquire(fi.fileName());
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

QStringList Database::mendMemos(const QString &tableName)
{
    refuseInTransaction(*this, tableName);
    if (!d)
        d = std::make_unique<Impl>();
    // A table nobody has read is looked at for its memos alone, its tags built only when it is mended.
    if (const QString path = notInMemory(tableName); !path.isEmpty() && DbfFile::open(path, true)->memoDamage().isEmpty())
        return {};
    d->mending = true;
    std::shared_ptr<SharedTable> st;
    try {
        st = forMaintenance(*this, tableName);
    } catch (...) {
        d->mending = false;
        throw;
    }
    d->mending = false;
    const QStringList mended = st->file().mendMemos();
    if (!mended.isEmpty())
        st->reloaded();
    return mended;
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

} // namespace db
