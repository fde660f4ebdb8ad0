#pragma once

// The undo journal of one transaction: a file beside the tables that says how to put every table
// the transaction writes back as it was. Inside a transaction the tables change in memory only;
// at the commit the journal is written and flushed, then the tables are written and flushed, then
// the journal is removed. Memo blocks, read back from disk, are written at once, each after its
// undo is on disk. A journal found when a database opens belongs to a save that never finished
// and is rolled back.
//
// A save may also replace whole files outside the tables (the settings file "Dati.ini" beside
// the folder, a file handed to the bank): the journal holds each one's old content, the new one
// is put in place under a temporary name and renamed over it at the commit, and a rollback puts
// the old one back, with the tables.
//
// A table emptied in the save is not undone row by row: its old file is kept whole under another
// name until the save is over (see beforeEmpty).
//
// File layout: an 8-byte mark, then records of [length u32][CRC-32 u32][payload], little endian.
// The first record names the save; every write of the journal ends with a closing record holding
// the checksum of all records before it. Records that no good closing record follows belong to a
// write never finished on disk: the table writes it preceded never happened.

#include "DbError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace db {

class DbfFile;

// Test-only fault injection: every step of a write (journal records, table writes, flushes, the
// journal's removal, the steps of a rollback) passes a point; once armed, the n-th point from then
// fails, by throwing or by ending the process on the spot. Disarmed, a point costs one load.
namespace faults {
enum class Mode { Throw, Exit };
void arm(long nth, Mode mode);
void disarm();
long passed(); // points passed since the last arm()
bool due();    // counts a point; true when it must fail now
[[noreturn]] void fire();
inline void point()
{
    if (due())
        fire();
}
Mode mode();
// A function told of named moments inside a save's commit ("journal on disk": the journal is
// durable, the last looks at the files and their writes come next), so that a test can act there
// as another program would. None by default.
void setMoments(std::function<void(const char *moment)> hook);
void moment(const char *name);
} // namespace faults

class Journal {
  public:
    static QString fileName(); // "ZEST.JNL", a name no table or backup uses

    // `label` says which save this is, for the message after a rollback at the next opening;
    // empty names the tables written.
    explicit Journal(const QString &folder, const QString &label = {});
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    // Called by the file layer before a row changes in memory: `recno` is the row, kGrow an
    // appended row. The undo waits for the commit.
    static constexpr int64_t kGrow = -1;
    void beforeWrite(DbfFile &file, int64_t recno);
    // Before a write that goes to disk at once (memo blocks): returns once the undo is on disk.
    void beforeDiskWrite(DbfFile &file);
    // Before a table is emptied inside the save. Its rows need no before-image: at the commit its
    // file is renamed aside whole (its name + keptSuffix()) before the new one is written, a
    // rollback renames it back, and it goes once the journal has. True when the memo file, if
    // any, may be emptied at once too: its whole content is then on disk in the journal (it is,
    // when this save has not written the table before).
    bool beforeEmpty(DbfFile &file);
    static QString keptSuffix(); // ".zest-vecchio"

    // How to put one touched table back in memory: its row count before the transaction and the
    // first before-image of every row changed in place. Memo blocks written make the table read
    // again from disk instead.
    struct TableUndo {
        uint32_t rowsBefore = 0;
        std::vector<std::pair<uint32_t, QByteArray>> images;
        bool memoWritten = false;
        bool emptied = false; // emptied in the save: the table is read again from disk as well
    };
    const TableUndo *undoFor(const DbfFile &file) const; // nullptr when not touched
    // The save has changed the row in memory, or added it.
    bool wrote(const DbfFile &file, uint32_t recno) const;
    bool replacesFiles() const { return !m_files.empty(); } // whole files besides tables

    // A whole file the save replaces with `bytes` (`path` anywhere, usually beside the folder).
    // Its content as it is now goes into the journal; at the commit, once the journal is on
    // disk, the new content is written beside it under a temporary name, flushed, renamed over
    // it and its folder flushed, before the tables are written. A rollback, here or at the next
    // opening, puts the old content back (or removes a file that was not there). Replacing the
    // same file again in the save changes only what it will hold. `ownerOnly`: readable by its
    // owner alone; otherwise a file keeps its permissions. DbError when the file there cannot be
    // read or is not a plain file; nothing is written then.
    // A file still waiting to be put back after an undone save (see recover) is put back first;
    // DbError, nothing written, when it still cannot be.
    void replaceFile(const QString &path, const QByteArray &bytes, bool ownerOnly = false);
    // What a save still open in this process has given the file at `path` with replaceFile, so
    // that a reader sees the save's own changes; nothing when no open save replaces it.
    static std::optional<QByteArray> staged(const QString &path);
    // The name a replaced file is written under before it is renamed: its own name + this.
    static QString tempSuffix(); // ".zest-nuovo"

    // Writes the journal, then every replaced file and every touched file's rows, flushes them,
    // then removes the journal. Once the journal is on disk, `lastLook` runs (it may throw), then
    // each touched table's file is looked at just before its rows are written: one changed behind
    // the program's back (Dbf.h) stops the commit there.
    // DbError when a look, a write or a flush fails (the journal stays, so a rollback can still
    // undo what was written).
    void commit(const std::function<void()> &lastLook = {});
    // Puts every touched file back as it was, then removes the journal; a table file the commit
    // never began to write is left alone (it holds what it held before the save, or what another
    // program has written since). The open DbfFile objects are left to the caller to read again.
    void rollback();

    // Rolls back a journal left in `folder` by a process that did not finish its save. False when
    // there is none (or it belongs to a save still running). DbError when it cannot be undone.
    // `undone` gets the name of the save rolled back; it stays empty when the journal was never
    // whole on disk and was dropped without touching any table.
    // A file the save replaced outside the program's folder (the folder holding `folder`), on a
    // stick since removed say, that cannot be put back does not stop the rollback: the tables and
    // the other files go back, and `notRestored` gets a sentence for the owner on each, naming it
    // and why ("Il file \"/media/chiavetta/RIBA.TXT\" non è stato rimesso com'era ..."). What the
    // journal holds for such a file is kept beside it (waitingFileName()) until it can be put
    // back: at every later recover, which tells the owner again while it cannot, and before a save
    // replaces that file again. The owner may still need it (last month's file for the bank), and
    // the file there now belongs to a save that was undone (receipts numbered again by the next run).
    static bool recover(const QString &folder, QString *undone = nullptr, QStringList *notRestored = nullptr);
    static QString waitingFileName(); // "ZEST-DA-RIMETTERE.JNL"

    // The last save committed in this process, for taking it back later (see revertCommitted):
    // the journal it wrote and how each table it wrote looked in memory before it.
    struct Committed {
        QString folder;
        QByteArray log;
        struct Table {
            const DbfFile *file = nullptr;
            QString name; // upper case, as DbfFile::tableName()
            TableUndo undo;
        };
        std::vector<Table> tables;
        std::vector<QString> files; // replaced whole (absolute paths)
    };
    // Kept only when asked before the commit: keepNextCommitted(true), then takeLastCommitted()
    // hands the record over (empty when the commit wrote nothing) and stops keeping.
    static void keepNextCommitted(bool keep);
    static Committed takeLastCommitted();
    // Puts every file a committed save wrote back as it was before that save, from the journal
    // that save wrote (committedLog()). The caller makes sure nothing else has written those files
    // since. Journalled like a save: its own journal first holds the files as they are now, so a
    // failure or a killed process leaves them as they are now or as before the save, never
    // between. DbError on failure (the files as they are now, or a journal the next opening
    // rolls back to that). `label` names the revert; empty: after the save it takes back.
    static void revertCommitted(const QString &folder, const QByteArray &log, const QString &label);

  private:
    struct Touched {
        uint32_t id = 0;
        std::unordered_set<uint32_t> saved; // rows whose before-image is in the journal
        TableUndo undo;
    };
    QByteArray touch(DbfFile &file, Touched &t, bool wholeMemo);
    // A file replaced by the save: the content it will hold.
    struct Replaced {
        QString path; // absolute
        QByteArray bytes;
        bool ownerOnly = false;
        bool existed = false;
        uint32_t mode = 0; // its permissions before the save
    };
    void append(const QByteArray &records);
    void makeDurable();
    void placeFiles();
    void unstage();
    void removeFile();

    QString m_folder;
    QString m_path;
    QString m_label;
    uint32_t m_sum = 0; // checksum of the records on disk
    int m_fd = -1;
    QByteArray m_log;     // everything written to the journal, for an in-process rollback
    QByteArray m_pending; // records not written yet
    std::unordered_map<const DbfFile *, Touched> m_touched;
    std::vector<DbfFile *> m_order;
    std::unordered_set<const DbfFile *> m_written; // the commit has begun writing their files
    std::vector<Replaced> m_files;
};

} // namespace db
