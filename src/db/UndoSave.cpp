// Undoing a committed save from the journal it wrote.
#include "UndoSave.h"
#include "Journal.h"
#include "SharedTable.h"
#include "WriteMarks.h"

namespace db {

struct CommittedSave {
    QString folder;
    QByteArray log; // the journal the save wrote
    struct Written {
        QString name;
        std::weak_ptr<SharedTable> table;
        uint64_t changes = 0; // the table's changes() once the save was on disk
        FileStamp dbf, dbt; // once the save was on disk: any write since moves a size or a time
        Journal::TableUndo undo;
    };
    std::vector<Written> tables;
    std::vector<std::pair<QString, FileStamp>> files; // replaced whole, once the save was on disk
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
    for (const QString &f : done.files)
        save->files.emplace_back(f, fileStamp(f));
    for (Journal::Committed::Table &t : done.tables) {
        if (t.undo.emptied)
            return nullptr; // a work table emptied and refilled is not taken back
        std::shared_ptr<SharedTable> st;
        try {
            st = db.acquire(t.name);
        } catch (const DbError &) {
            return nullptr; // opened exclusively by now: nothing to follow
        }
        if (&st->file() != t.file)
            return nullptr;
        save->tables.push_back({t.name, st, st->changes(), fileStamp(st->file().path()), fileStamp(st->file().memoPath()),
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
        if (st != w.table.lock() || st->changes() != w.changes || !fileStamp(st->file().path()).sameModification(w.dbf) ||
            !fileStamp(st->file().memoPath()).sameModification(w.dbt))
            return false;
        tables.push_back(std::move(st));
    }
    for (const auto &[path, stamp] : save.files)
        if (!fileStamp(path).sameModification(stamp))
            return false; // written since: putting the old content back would lose that

    // On failure the files are as the save left them, or its journal will put them so: what is in
    // memory stays right.
    Journal::revertCommitted(save.folder, save.log, {});
    std::exception_ptr failure;
    for (size_t i = 0; i < tables.size(); ++i) {
        const std::shared_ptr<SharedTable> &st = tables[i];
        const Journal::TableUndo &undo = save.tables[i].undo;
        try {
            st->putBack(undo.rowsBefore, undo.images, undo.memoWritten);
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
