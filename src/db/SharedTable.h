#pragma once

// One open table file shared by every cursor on it: the rows (DbfFile) and the index tags kept
// in memory. Private to the engine.

#include "Catalogue.h"
#include "Dbf.h"
#include "MappedPages.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <vector>

namespace db {

class Table;

// A key to search a tag with: the first twelve bytes (text) or the value (numbers) as ordered
// integers, plus the whole text.
struct TagKey {
    uint64_t prefix = 0;
    uint32_t aux = 0;
    QByteArray text; // trailing blanks cut
};

// One tag: the live rows ordered by one column (ascending or descending), equal keys in record
// order. Entries sit in chunks of at most a few thousand, so an insert moves little memory.
class Tag {
  public:
    // Most comparisons end on the first twelve bytes of the key, kept here; only longer equal
    // beginnings look at the row itself.
    struct Entry {
        uint64_t prefix;
        uint32_t recno;
        uint32_t aux;
    };
    struct Pos {
        size_t chunk = 0;
        size_t index = 0;
        bool operator==(const Pos &o) const { return chunk == o.chunk && index == o.index; }
    };

    Tag(const TagDef &def, int field, const FieldDef &column);

    const QString &name() const { return m_def.name; }
    const TagDef &def() const { return m_def; }
    int field() const { return m_field; }
    bool descending() const { return m_def.descending; }
    bool isText() const { return m_text; }

    void build(const DbfFile &file);
    // Building in two steps, so that all tags of a table take their keys in one pass.
    // The entries come in record order in chunks of the tag's own size: keys already in order
    // (rows appended in the order of their key) become the tag as they are, without a copy.
    struct Keys {
        std::vector<std::vector<Entry>> chunks;
        size_t size = 0;
        std::vector<uint64_t> tails; // bytes 12..19 of long text keys, beside the entries
        bool longer = false;         // some key goes past byte 20
        void append(Keys &&other);   // the keys of later rows
    };
    void collect(const char *record, uint32_t recno, Keys &into) const;
    void build(const DbfFile &file, Keys keys);
    void insert(const DbfFile &file, uint32_t recno, const char *record);
    void remove(const DbfFile &file, uint32_t recno, const char *record);

    TagKey keyOf(const char *record) const;
    TagKey keyOf(const QVariant &value) const; // DbError when a number is expected and not given

    // First position whose entry is not before (key, recno) in tag order.
    Pos lowerBound(const DbfFile &file, const TagKey &key, uint32_t recno) const;
    // Key-only comparison of the entry at `p` with `key`, in tag order.
    int compareAt(const DbfFile &file, const Pos &p, const TagKey &key) const;

    Pos begin() const { return {0, 0}; }
    Pos end() const { return {m_chunks.size(), 0}; }
    bool atEnd(const Pos &p) const { return p.chunk >= m_chunks.size(); }
    const Entry &at(const Pos &p) const { return m_chunks[p.chunk][p.index]; }
    // The entry `n` places after `p` when it is in the same chunk (a hint for reading ahead).
    const Entry *peek(const Pos &p, size_t n) const
    {
        if (p.chunk >= m_chunks.size() || p.index + n >= m_chunks[p.chunk].size())
            return nullptr;
        return &m_chunks[p.chunk][p.index + n];
    }
    bool advance(Pos &p) const;         // false when it reaches the end
    bool retreat(Pos &p) const;         // false when already at the first entry (p unchanged)
    size_t ordinal(const Pos &p) const; // index among all entries
    size_t size() const { return m_size; }
    size_t chunkCount() const { return m_chunks.size(); }

    // The entry a row has or would have in this tag, and the tag's comparisons of entries:
    // key-only against a key, and key then record number between two entries (the tag's order).
    Entry entryOf(const char *record, uint32_t recno) const;
    int compareKeys(const DbfFile &file, const Entry &e, const TagKey &key) const;
    int compareEntries(const DbfFile &file, const Entry &a, const Entry &b) const;

  private:

    TagDef m_def;
    int m_field;
    FieldDef m_column;
    bool m_text;
    std::vector<std::vector<Entry>> m_chunks;
    size_t m_size = 0;
};

class SharedTable {
  public:
    SharedTable(std::unique_ptr<DbfFile> file, std::vector<TagDef> tagDefs);

    DbfFile &file() { return *m_file; }
    const DbfFile &file() const { return *m_file; }
    const QString &name() const { return m_name; }

    // Each tag is built from the rows when first asked for (a table only read in order never
    // sorts keys); until then changes to rows leave it alone.
    Tag *tag(const QString &name);  // case-insensitive; nullptr when unknown
    void addTag(const TagDef &def); // replaces a tag of the same name
    void rebuildTags();             // dropped when no cursor holds one, built again on next use
    const std::vector<TagDef> &tagDefs() const { return m_tagDefs; }

    // Changes the row set or an order: cursors re-find their row when it moves on, and let go of
    // the row bytes they hold. Whatever frees or moves rows in memory must change it.
    uint64_t version() const { return m_version; }
    // Moves at every change of a row, whatever the columns (the version only when an order moves).
    uint64_t changes() const { return m_changes; }
    // The live rows grouped by one column's value as a filter's `=` of `mode` reads it, in record
    // order; built on first use after a change. `any` holds rows equal to every value.
    struct ValueGroups {
        QHash<QByteArray, std::vector<uint32_t>> rows;
        std::vector<uint32_t> any;
    };
    const ValueGroups &groups(int field, int mode);
    uint32_t liveCount() const { return m_file->recordCount() - m_file->deletedCount(); }
    uint32_t deletedCount() const { return m_file->deletedCount(); }

    // `looked`: the caller has just looked at the file for this write (verifyWrite).
    uint32_t append(const char *record, bool looked = false);
    void update(uint32_t recno, const char *record, bool looked = false);
    void remove(uint32_t recno);
    void empty();
    // After a rewrite of the file (pack, new columns).
    void reloaded();
    // The file opened read-only by the system's refusal, tried for writing again (see DbfFile).
    bool reopenForWriting();
    // After a rollback: rows from `rowsBefore` on are forgotten and each image puts its row back,
    // the tags following row by row.
    void undo(uint32_t rowsBefore, const std::vector<std::pair<uint32_t, QByteArray>> &images);
    // After a save was taken back: undone in place, or the file read again (`readAgain`: memo
    // blocks written, or the file not as the undo would leave it).
    void putBack(uint32_t rowsBefore, const std::vector<std::pair<uint32_t, QByteArray>> &images, bool readAgain);

    // A table changed behind the program's back (Dbf.h): the file looked at before what `look`
    // says is about to happen. When it is not as the engine left it, the table is read again (a
    // save under way that has written it fails instead, and its rollback reads it again): a read
    // goes on and the owner is told through the notice, a write fails with the DbError.
    void verify(DbfFile::Look look);
    // The look of a walk row by row, next and prior: nothing to look at until a mapped page has
    // met a cut end or a table was found changed in a save, anywhere, since this table last looked.
    void verifyWalk()
    {
        if (m_refused || mapped::cuts() != m_walkClean)
            verify(DbfFile::Look::Walk);
    }
    // Tells the owner of a change a read found (Database::setChangedBehindNotice).
    static void setChangedNotice(void (*notice)(const QString &message));
    // Tells the owner something else a read found (a damaged memo), the same way.
    static void tell(const QString &message);
    // Reads look once per turn of the owner's from now on (Database::lookOncePerTurn).
    static void countTurns();
    // Before a row is written: at each write outside a save, at the first in a save.
    void verifyWrite();
    // Moves each time the table is read again after another program changed it: an edit begun
    // before is not posted.
    uint64_t outsideReloads() const { return m_outsideReloads; }
    // After a rollback of a save in which the table was found changed: read again as it is.
    void readChangedAgain();
    // A read's look, also when this turn looked already (a row met that no file holds).
    void lookAgain();
    // A save's last look before its writes at a table it only read: a change is read again as a
    // read's look reads it; a file still being written fails the save.
    void lookNow();
    // Tells this object apart from any other that held a table (one read afresh replaces it).
    uint64_t serial() const { return m_serial; }
    // Emptied by the program: a work table it fills for a screen, its rows the program's own.
    bool workTable() const { return m_emptied; }

    // Cursors that have the table open.
    std::vector<Table *> cursors;
    bool exclusive = false;
    // Rows of it found as a screen read them inside the open save (Table::checkRowAsRead,
    // checkViewAsRead): its file is looked at again once the journal is on disk.
    bool foundAsReadInSave = false;

  private:
    bool tagsHeld() const; // some open cursor has an active tag
    std::unique_ptr<DbfFile> m_file;
    QString m_name;
    std::vector<TagDef> m_tagDefs;
    void buildTags(const QStringList &names); // these tags, from the rows, in one pass
    [[noreturn]] void failed(const std::exception_ptr &failure);

    std::vector<std::unique_ptr<Tag>> m_tags; // the tags built so far
    uint64_t m_version = 1;
    uint64_t m_changes = 1;
    std::map<std::pair<int, int>, ValueGroups> m_groups;
    uint64_t m_groupsChanges = 0;
    uint64_t m_outsideReloads = 0;
    uint64_t m_serial;
    bool m_emptied = false;
    bool m_refused = false; // changed into a table of other columns: no use until the next start
    uint64_t m_lookedInTurn = 0; // the turn a read last looked at the file in (turns count from 1)
    bool m_toldWriting = false;  // the owner knows the file is still being written
    uint64_t m_walkClean = ~uint64_t(0); // mapped::cuts() when a look last found nothing
    [[noreturn]] void changedBehind();
    void writtenOutsideSave(uint32_t recno);
};

} // namespace db
