#pragma once

// Database (the connection on a DATI folder) and Table (a cursor over one table).
// All cursors on one file share one in-process table object, so what one posts the others see.

#include "DbError.h"
#include "Catalogue.h"
#include "Dbf.h"
#include "Filter.h"
#include "NumberText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class Table;
class SharedTable; // one per open file: the DbfFile and its index tags

class Database {
public:
    Database() = default;
    explicit Database(const QString &folder);
    ~Database();

    void setFolder(const QString &folder); // closes everything first
    QString folder() const;
    bool connected() const;
    // Connect (the folder must exist). Every table file's end is checked and put right as
    // DbfFile::open does (rows the header did not count, a last row cut short); with `mendEnds`
    // (the owner's "Verifica") a file shorter than its header is put right too.
    void open(bool mendEnds = false);
    void close(); // closes every cursor on this database (they go inactive) and drops the tables

    // The file of a table name, matched without regard to case and with or without ".DBF".
    // Empty when no such file exists.
    QString resolve(const QString &tableName) const;
    bool tableExists(const QString &tableName) const;

    // Tables (upper-case names, "VENDITE") whose file was repaired since the folder was opened.
    QStringList repairedTables() const;
    // The save a process left unfinished and the last opening rolled back ("scheda articolo
    // 00012"); empty when none.
    QString undoneSave() const;
    // What that rollback could not put back outside the program's folder, a sentence each for the
    // owner (Journal::recover); empty when nothing.
    QStringList filesNotRestored() const;

    // Shared table object for a name; throws DbError naming the file when it cannot be opened.
    // A damaged memo file (DbfFile::memoDamage) is told once through the changed-behind notice.
    std::shared_ptr<SharedTable> acquire(const QString &tableName, bool exclusive = false);

    // Maintenance: every cursor on the table must be closed. Throws DbError otherwise.
    void packTable(const QString &tableName);        // drop deleted rows, rebuild tags
    void rebuildTags(const QString &tableName);
    // The table's memo pointers that could not be read (DbfFile::memoDamage) made blank, over a
    // fresh memo file when it had none it could use: one line per row mended; empty when none.
    QStringList mendMemos(const QString &tableName);
    void addColumns(const QString &tableName, const std::vector<FieldDef> &columns);
    void addTag(const QString &tableName, const TagDef &tag); // CREATE INDEX: one column
    // New definitions for existing columns, by name (a wider text column); values are kept.
    void alterColumns(const QString &tableName, const std::vector<FieldDef> &columns);

    // All-or-nothing group of writes over several tables (a document save): after commit()
    // returns, every write since beginTransaction() is on disk; after rollback(), a failure or a
    // killed process, none is. Use the Transaction guard below rather than these directly.
    // `label` names the save for the message shown when a later opening has to undo it.
    void beginTransaction(const QString &label = {}); // DbError when one is already open
    void commit();
    void rollback();
    bool inTransaction() const;
    // Every write in a save: while on, a row posted or deleted, or a table emptied, outside a
    // transaction is refused with a DbError naming the table, before anything is written. A row
    // in edit that a cursor's move (or new row, range, filter, order) posts is then a save of its
    // own. The program turns it on; a tool that lays tables out leaves it off.
    void setSavesRequired(bool on);
    bool savesRequired() const;
    // For tests: asked before such a write is refused, true lets it through (a test laying out its
    // rows). One for the process; none by default.
    static void setOutsideSaveCheck(bool (*check)(const QString &tableName));
    // How the owner is told that a read found a table changed by another program (Dbf.h): called
    // with the message once the message loop is back. One for the process; none by default.
    static void setChangedBehindNotice(void (*notice)(const QString &message));
    // A read looks at a table's file once per turn of the owner's (a key, a click, a timer, a
    // paint, a queued call) instead of at every cursor operation: a look costs two system calls,
    // more than a whole filter of an open archive. Writes look every time. Off by default (every
    // read looks); the program turns it on once its application object exists.
    static void lookOncePerTurn();
    // A whole file outside the tables that the open transaction replaces with `bytes` (the
    // settings file beside the folder, a file for the bank): committed, flushed and rolled back
    // with the tables (Journal::replaceFile). DbError when no transaction is open or the file
    // there cannot be read.
    void replaceFile(const QString &path, const QByteArray &bytes, bool ownerOnly = false);

private:
    friend class Table;
    friend class Reader;
    // The shared table of a file of this folder (read now when nobody holds it); nullptr for a
    // file of another folder or none.
    std::shared_ptr<SharedTable> tableAt(const QString &path);
    void registerCursor(Table *t);
    void unregisterCursor(Table *t);
    QString notInMemory(const QString &tableName) const; // its file when nobody has read it yet
    struct Impl;
    std::unique_ptr<Impl> d;
};

using Bookmark = qint64; // record number; -1 = none

// Rows as a screen read them (a card's row, a document's header and lines), of any tables: a save
// writes over or deletes them only while the file still holds them so (Table::checkRowAsRead,
// Table::checkViewAsRead). Each row keeps its bytes and its memo and picture contents.
class RowsAsRead {
public:
    bool isEmpty() const { return m_rows.empty(); }
    void clear() { m_rows.clear(); }

private:
    friend class Table;
    struct Row {
        QString file; // the table's file
        Bookmark row = -1;
        QByteArray bytes;
    };
    std::vector<Row> m_rows;
};

// Handle on one column of a cursor's current row (or of its edit buffer while editing).
class Field {
public:
    Field() = default;
    Field(Table *table, int index) : m_table(table), m_index(index) {}

    const FieldDef &def() const;
    QString name() const { return def().name; }
    FieldType type() const { return def().type; }
    int index() const { return m_index; }

    bool isNull() const; // blank cell
    // C: text without trailing blanks. N/F: shortest text of the value, digits only for whole
    // numbers, the locale's decimal separator otherwise, never an exponent; blank -> "".
    // L: "True"/"False". D: "dd/mm/yyyy". M: the text.
    QString asString() const;
    double asFloat() const;  // blank -> 0; C column: its text read as a number, DbError when not one
    int asInteger() const;   // rounded from asFloat
    bool asBoolean() const;  // L; blank -> false
    QDate asDate() const;
    QByteArray asBytes() const; // M/B contents
    // asFloat of the stored row `row` (a bookmark), read without moving the cursor; a row being
    // edited is read as stored. DbError when the row does not exist.
    double asFloatAt(Bookmark row) const;

    // Setters need the cursor in edit or insert; DbError otherwise.
    void setString(const QString &v); // N/F: read with the locale (or '.'), DbError when not a number
    void setFloat(double v);
    void setInteger(int v) { setFloat(v); }
    void setBoolean(bool v);
    void setDate(const QDate &v);
    void setBytes(const QByteArray &v);
    void clear(); // blank
    void setValue(const QVariant &v); // by the variant's type; null -> blank

private:
    double floatOf(const char *row) const;
    Table *m_table = nullptr;
    int m_index = -1;
};

// The current row of a cursor, its columns read straight from its bytes: the checks a Field makes
// at every read (the table open, its file as the engine left it, the row still the cursor's) are
// made once, by Table::row(). Each read gives what the Field of the same column gives. Valid until
// the cursor moves or the table is written; a walk takes one at each row.
class CurrentRow {
public:
    // As Field::asFloat.
    double number(const Field &column) const
    {
        const FieldDef &f = m_defs[column.index()];
        if (f.isNumber())
            return numtext::parseCell(m_bytes, f.offset, f.width);
        return column.asFloat();
    }
    // A C column's bytes without their trailing blanks, in the table's code page (Windows-1252,
    // one byte a character): what Field::asString decodes. Other kinds: their bytes as stored.
    QByteArrayView bytes(const Field &column) const { return cell::bytes(m_bytes, m_defs[column.index()]); }
    // As Field::asString.
    QString text(const Field &column) const;

private:
    friend class Table;
    CurrentRow(const char *bytes, const FieldDef *defs, const Table *table) : m_bytes(bytes), m_defs(defs), m_table(table) {}
    const char *m_bytes;
    const FieldDef *m_defs;
    const Table *m_table;
};

class Table : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Table(Database *db = nullptr, QObject *parent = nullptr);
    Table(Database *db, const QString &tableName, const QString &indexName = {}, QObject *parent = nullptr);
    ~Table() override;

    void setDatabase(Database *db);
    Database *database() const;
    void setTableName(const QString &name); // only while closed
    QString tableName() const;
    // Active tag ("" = record order). Switching while open keeps the current row.
    // Unknown tag -> DbError naming the table and the tag.
    void setIndexName(const QString &tag);
    QString indexName() const;
    void setExclusive(bool on);
    void setReadOnly(bool on);

    void open();
    void close();
    bool active() const;
    State state() const;
    const DbfFile &file() const;

    // Navigation over the rows in view: active tag order, range and filter applied,
    // deleted rows never shown.
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int n);
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount() const; // rows in view
    // The rows in view as bookmarks, in the order first() and next() visit them, found without
    // moving the cursor. The list is kept until the view or a row changes, so the readers of one
    // view (a grid and the totals under it) share one walk.
    std::shared_ptr<const std::vector<Bookmark>> rowsInView() const;
    // The same while no row of the table changes and the table is not read afresh: what was
    // worked out from the rows' bytes still holds. {0, 0} when the table is not open.
    std::pair<uint64_t, uint64_t> rowsStamp() const;
    int recNo() const;       // 1-based position in view; 0 when none
    qint64 physicalRecNo() const; // record number in the file; -1 when none

    int fieldCount() const;
    Field field(int index);
    Field fieldByName(const QString &name); // DbError naming table and column when absent
    Field fieldByName(const char *name);    // the same, remembering where literal names point
    bool hasField(const QString &name) const;
    Field operator[](const QString &name) { return fieldByName(name); }
    Field operator[](const char *name) { return fieldByName(name); }
    // The current row (the edit buffer while editing), for reading its columns with no check
    // at each (CurrentRow). DbError when the table is not open.
    CurrentRow row() const;

    // Key search on the active tag (DbError when none). Text keys compare as tags do.
    bool findKey(const QVariant &key);  // exact; stays put and returns false when absent
    void findNearest(const QVariant &key); // first row with key >= key (<= for descending tags)
    // Inclusive, in tag order: `low` is the key the range starts from in the tag's order, so on a
    // descending tag it is the higher value (setRange(2026199999, 2026100000) on NUMANNO); given
    // the other way round the range is empty. The cursor goes to the first row of the range.
    void setRange(const QVariant &low, const QVariant &high);
    void cancelRange();

    void setFilter(const Filter &filter); // replaces; takes effect at once, cursor to first row
    void clearFilter();
    Filter filter() const;
    void setCaseInsensitiveFilter(bool on);

    // Linear search in view order from the first row; moves there when found.
    bool locate(const QString &column, const QVariant &value);

    Bookmark bookmark() const;
    void gotoBookmark(Bookmark b); // DbError when the row is gone

    // Editing. append/insert give a blank buffer; post writes it through; cancel drops it
    // (an appended row that is cancelled never existed). edit on an empty view -> DbError.
    void append();
    void insert() { append(); }
    void edit();
    // The row being appended or edited takes `bytes` whole, laid out as the file lays a row out
    // (its first byte the deletion mark): a row made from another's bytes in one write instead of
    // cell by cell. DbError when not appending or editing, when the length is not the row's or
    // when the table has memo or picture columns (their cells point into the memo file).
    void setRowBytes(QByteArrayView bytes);
    void post();
    // While editing or inserting: every column but the M and B ones takes its bytes from `row`, a
    // whole row laid out as the table's (cell::put*), as if each had been set through its Field.
    // For a work table filled with many rows: the row is made once, without a cursor's checks at
    // each cell. DbError when not editing.
    void setRowBytes(const char *row);
    void cancel();
    void deleteRecord(); // marks deleted; the cursor moves to the next row in view
    // Every row gone (file and memo file truncated). Other cursors on the table find it empty on
    // their next move; one of them still editing a row gets a DbError when it posts.
    void emptyTable();
    void refresh();      // re-read view after outside changes
    // Looks at the table's file as a read does, without moving (a click on the row already shown):
    // changed by another program, the table is read again, readAgain follows, the owner is told.
    void lookAtFile();

    // The current row as the file holds it (an edit under way left out), added to `read` or put
    // in place of the same row read before. Nothing when there is no current row.
    void addAsRead(RowsAsRead &read) const;
    // Inside a save, before it writes over a row read earlier (the current row): the file is looked
    // at as a write does, and the current row must be a row of `read` that the file still holds as
    // it was read. Otherwise a DbError (Cause::Changed) that says the table was changed by another
    // program and nothing was saved.
    void checkRowAsRead(const RowsAsRead &read);
    // The same before the rows in view are written over or deleted (a document's lines in their
    // range): they must be this table's rows of `read`, each still as it was read, none gone and
    // none come; none read means none may be in view.
    void checkViewAsRead(const RowsAsRead &read);

    // Hooks in the class library's manner.
    std::function<void(Table &)> onNewRecord; // after append() filled the blank buffer
    std::function<void(Table &)> beforePost;
    std::function<void(Table &)> afterPost;
    std::function<void(Table &)> afterCancel; // after cancel() dropped an edit or an insert

signals:
    void afterScroll();     // the current row changed (or the view was rebuilt)
    void stateChanged();    // open, close, edit, insert, post, cancel
    void fieldChanged(int index); // a setter changed the edit buffer
    // The table was read again from its file, changed by another program, and the cursor shows it
    // now (after its afterScroll): what a screen computed from the old rows is to be computed again.
    void readAgain();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    friend class Field;
    friend class CurrentRow;
    friend class Database;
    friend class SharedTable;
    void detachFromDatabase(); // database closed under us
    bool holdsTag() const;     // an active tag: the cursor keeps a pointer to it
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Scope guard: rolls back unless commit() was called.
//   db::Transaction tx(database); ...writes...; tx.commit();
class Transaction {
public:
    explicit Transaction(Database &db, const QString &label = {}) : m_db(db) { m_db.beginTransaction(label); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.rollback();
            } catch (...) {
            }
        }
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit()
    {
        m_db.commit();
        m_done = true;
    }

private:
    Database &m_db;
    bool m_done = false;
};

// The same guard for a save that may run inside a larger one: it joins a transaction already open
// (whose owner commits or rolls back) and otherwise opens its own.
class SaveScope {
public:
    explicit SaveScope(Database &db, const QString &label = {}) : m_db(db), m_own(!db.inTransaction())
    {
        if (m_own)
            m_db.beginTransaction(label);
    }
    ~SaveScope()
    {
        if (m_own && !m_done) {
            try {
                m_db.rollback();
            } catch (...) {
            }
        }
    }
    SaveScope(const SaveScope &) = delete;
    SaveScope &operator=(const SaveScope &) = delete;
    void commit()
    {
        if (m_own)
            m_db.commit();
        m_done = true;
    }

private:
    Database &m_db;
    bool m_own;
    bool m_done = false;
};

} // namespace db
