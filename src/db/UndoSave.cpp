// Undoing a committed save from the journal it wrote.
#include "UndoSave.h"
#include "Journal.h"
#include "SharedTable.h"

#include <QFile>

#include <sys/stat.h>

namespace db {

namespace {
// What a file looked like once the save was on disk: any write since moves its size or its time.
struct FileMark {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const FileMark &o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};
FileMark mark(const QString &path)
{
    FileMark m;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return m;
    m.exists = true;
    m.dev = st.st_dev;
    m.ino = st.st_ino;
    m.size = st.st_size;
    m.mtime = st.st_mtim;
    return m;
}
} // namespace

struct CommittedSave {
    QString folder;
    QByteArray log; // the journal the save wrote
    struct Written {
        QString name;
        std::weak_ptr<SharedTable> table;
        uint64_t changes = 0; // the table's changes() once the save was on disk
        FileMark dbf, dbt;
        Journal::TableUndo undo;
    };
    std::vector<Written> tables;
};

std::shared_ptr<const CommittedSave> commitUndoable(Database &db)
{
    if (!db.inTransaction())
        return nullptr;
    Journal::keepNextCommitted(true);
    try {
        db.commit();
    } catch (...) {
        Journal::keepNextCommitted(false);
        throw;
    }
    Journal::Committed done = Journal::takeLastCommitted();
    if (done.log.isEmpty() || done.tables.empty())
        return nullptr;
    auto save = std::make_shared<CommittedSave>();
    save->folder = done.folder;
    save->log = std::move(done.log);
    for (Journal::Committed::Table &t : done.tables) {
        std::shared_ptr<SharedTable> st;
        try {
            st = db.acquire(t.name);
        } catch (const DbError &) {
            return nullptr; // opened exclusively by now: nothing to follow
        }
        if (&st->file() != t.file)
            return nullptr;
        save->tables.push_back({t.name, st, st->changes(), mark(st->file().path()), mark(st->file().memoPath()),
                                std::move(t.undo)});
    }
    return save;
}

bool undoSave(Database &db, const CommittedSave &save)
{
    if (db.inTransaction() || !db.connected() || db.folder() != save.folder || save.log.isEmpty())
        return false;
    std::vector<std::shared_ptr<SharedTable>> tables;
    for (const CommittedSave::Written &w : save.tables) {
        std::shared_ptr<SharedTable> st;
        try {
            st = db.acquire(w.name); // read again when written by another program: then not the same
        } catch (const DbError &) {
            return false;
        }
        if (st != w.table.lock() || st->changes() != w.changes || !(mark(st->file().path()) == w.dbf) ||
            !(mark(st->file().memoPath()) == w.dbt))
            return false;
        tables.push_back(std::move(st));
    }
    // On failure the files are as the save left them, or its journal will put them so: what is in
    // memory stays right.
    Journal::revertCommitted(save.folder, save.log, {});
    std::exception_ptr failure;
    for (size_t i = 0; i < tables.size(); ++i) {
        const std::shared_ptr<SharedTable> &st = tables[i];
        const Journal::TableUndo &undo = save.tables[i].undo;
        try {
            if (undo.memoWritten) {
                st->file().reload();
                st->reloaded();
            } else {
                st->undo(undo.rowsBefore, undo.images);
            }
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        const std::vector<Table *> cursors = st->cursors;
        for (Table *t : cursors)
            t->refresh();
    }
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

} // namespace db
