#pragma once

// The dBASE file layer: one .DBF (and its .DBT) on disk. Knows bytes, not cursors.
// Records live in memory as they are on disk; every write goes through to the file at once,
// except inside a transaction (see setJournal).

#include "DbError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Journal;

// Column kinds as dBASE writes them in the header.
enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Logical = 'L',
    Date = 'D',
    Memo = 'M',
    Binary = 'B',
};

struct FieldDef {
    QString name;     // upper case, at most 10 characters
    FieldType type = FieldType::Character;
    int width = 0;    // bytes in the record (M and B: 10)
    int decimals = 0; // N and F only
    int offset = 0;   // byte offset in the record, the deletion flag being byte 0 (filled by the file layer)

    bool isNumber() const { return type == FieldType::Numeric || type == FieldType::Float; }
    bool isBlob() const { return type == FieldType::Memo || type == FieldType::Binary; }
};

// Windows-1252 <-> UTF-8. Characters the code page lacks become '?'.
QByteArray toCodepage(const QString &text);
QString fromCodepage(const char *bytes, int length);
// The first character of `text` the code page cannot hold ("Ω"); empty when every one fits.
QString outsideCodepage(const QString &text);

// Encoding and decoding of one cell inside a record buffer. Errors name `table`.
namespace cell {
bool isBlank(const char *record, const FieldDef &f);
QString text(const char *record, const FieldDef &f);   // C: trailing blanks cut; other kinds: raw text trimmed
double number(const char *record, const FieldDef &f);  // N/F: blank or unreadable reads 0
bool logical(const char *record, const FieldDef &f);   // T/t/Y/y true; blank or other false
QDate date(const char *record, const FieldDef &f);     // D: "yyyymmdd"; blank gives a null date
// The cell's bytes in `record`: a C column's without its trailing blanks (or zeros), in the code
// page, one byte a character (what text() decodes); other kinds as stored.
inline QByteArrayView bytes(const char *record, const FieldDef &f)
{
    const char *p = record + f.offset;
    int end = f.width;
    if (f.type == FieldType::Character)
        while (end > 0 && (p[end - 1] == ' ' || p[end - 1] == '\0'))
            --end;
    return {p, end};
}
uint32_t blockNumber(const char *record, const FieldDef &f); // M/B: 0 when none or not a block number

void setBlank(char *record, const FieldDef &f);
void setText(char *record, const FieldDef &f, const QString &value); // C: cut to width, blank padded
// N/F: right-aligned. Integer part too wide -> DbError naming table and column;
// decimals too many -> fewer decimals, as dBASE programs do.
void setNumber(char *record, const FieldDef &f, double value, const QString &table);
void setLogical(char *record, const FieldDef &f, bool value);
void setDate(char *record, const FieldDef &f, const QDate &value); // null date -> blank
void setBlockNumber(char *record, const FieldDef &f, uint32_t block);
// What Field's setters write, on a row buffer of the caller's: a text, a number, a flag or a day
// given to a column of any kind, converted as the setter converts it (a text read as a number for
// an N column, a number written as text for a C one...). An M or B column has no place in the
// row's bytes: DbError, as for a value the column cannot take. `table` names the table in errors.
void putString(char *record, const FieldDef &f, const QString &value, const QString &table);
void putNumber(char *record, const FieldDef &f, double value, const QString &table);
void putLogical(char *record, const FieldDef &f, bool value, const QString &table);
void putDate(char *record, const FieldDef &f, const QDate &value, const QString &table);
} // namespace cell

// A table changed behind the program's back.
// The engine holds each table as it last read or wrote it. The folder lock keeps a second copy of
// the program out, not other programs: a copy written over the file (a file manager, rsync
// --inplace, a share client), rows written or added in place. The file's identity, size or time
// of last write then differ from what the engine left, or a read of a page the engine maps in place meets
// the end of a file cut short (which reads as zeros instead of ending the process: MappedPages.h).
// A write that leaves size and time of last write as they were (within one tick of a file
// system's clock, or a tool that sets the time back) moves the file's change time, which no
// program can set back; that time moves on a change of owner, permissions, links or extended
// attributes too, so then the file is compared with what the engine holds, and only a file that
// no longer holds it counts as changed.
// One behaviour for all of them, while the program holds the table open:
//  - it is found at the next cursor operation that reads from the table afresh (open, first,
//    last, a key search, a range, a filter, a bookmark; a walk row by row, next and prior, finds
//    a cut once it has met it) and at the next write (each row written outside a save, the
//    table's first write in a save, a save's commit before anything of it reaches the disk);
//    where the program counts the owner's turns (Database::lookOncePerTurn), a read looks at the
//    file once per turn: at the first such operation after a key, a click, a timer or a paint;
//  - the table is read again from the file as it is now, writing nothing to it, and its cursors
//    are refreshed at the next turn of the message loop; nothing of the table is ever written
//    from what the program held before: an edit begun before is not posted;
//  - the owner is told "ARTICOLI.DBF è stato cambiato da un altro programma: ...": a read goes on
//    over the file as it is now and the message comes once the message loop is back
//    (Database::setChangedBehindNotice); a write fails with it as its DbError; a save that had
//    written the table fails with it and is undone without touching that file, then the table
//    is read again.
// A file whose length disagrees with its header's count is still being written by someone (a
// copy under way writes the header first and the rows after it): it is read as far as it holds
// complete rows, nothing is written to it ("ARTICOLI.DBF è ancora in scrittura da parte di un
// altro programma: ..."), the owner is told once, and it is looked at again at every later look
// until it agrees with its header. However long it stays so (a copy paused on a slow share), the
// program never cuts it nor writes to it: only the owner, through "Verifica" (repairEnd with
// `mend`), has its end put right.
// A file whose columns are no longer those read first is not read again: every use of the table
// fails until the program starts again. A table no cursor holds is simply read again at its next
// opening.
class DbfFile {
public:
    // Opens an existing table. Path is the .DBF; the .DBT beside it (any case) is opened when
    // the header says there are memos. A file cut inside its header or a header that disagrees
    // with itself throws DbError naming the file. A damaged memo file does not keep the rows
    // from being read (memoDamage).
    // The end of the file is put right first (unless read-only): complete rows past the header's
    // count are counted; a file ending inside a row keeps its complete rows and the bytes of the
    // cut row are moved to a side file beside it ("VENDITE.CUT"). Rows past the count (and a row
    // cut after them) are what an append leaves between writing its row and its count, and are
    // put right at once: that writes only what the appender writes next. A file shorter than its
    // count is what a copy under way looks like: it opens as a table being written (see above).
    static std::unique_ptr<DbfFile> open(const QString &dbfPath, bool readOnly = false);
    // That check and repair alone, without reading the rows. True when the file was repaired;
    // `cutFile` gets the side file written (empty when none). DbError as open(). With `mend` (the
    // owner asked for it) a file shorter than its header is put right too: cut to its complete
    // rows, the bytes of a row cut short set aside.
    static bool repairEnd(const QString &dbfPath, QString *cutFile = nullptr, bool mend = false);
    // Every row straight from the file, a piece at a time, nothing kept: `row` gets the columns,
    // the record number and the bytes (deleted rows too, byte 0 '*') and answers false to stop.
    // The end is checked and put right first as open() does; true when it was repaired.
    using RowReader = std::function<bool(const std::vector<FieldDef> &, uint32_t, const char *)>;
    static bool scanRows(const QString &dbfPath, const RowReader &row);
    // Whether any row is marked deleted, read the same way (big files by a few threads); the end
    // is put right first and `repaired` says whether it was.
    static bool anyDeleted(const QString &dbfPath, bool *repaired = nullptr);
    bool repaired() const;   // this open repaired the file
    // What of the memo file could not be read, in a message for the owner naming the file; empty
    // when nothing. A memo file missing or without its header: every memo reads empty and none can
    // be written. A row pointing past the memo file's end (or at a memo that runs past it): that
    // row's memo reads empty, its other columns as they are.
    QString memoDamage() const;
    // Mends what memoDamage() names: the table rewritten as rewrite() does (no row dropped) with
    // those memo pointers blank, over a fresh memo file when it had none it could use. One line
    // per row mended ("CLIENTI: riga 2 (NOTE) senza memo"); empty when nothing was damaged.
    QStringList mendMemos();
    QString cutFile() const; // the side file this open wrote; empty when none

    // Writes a new empty table (dBASE IV form; a .DBT when a column is M or B).
    // Offsets in `fields` are ignored and recomputed. Refuses to overwrite an existing file.
    static void create(const QString &dbfPath, const std::vector<FieldDef> &fields);

    ~DbfFile();

    const QString &path() const;
    QString memoPath() const; // the .DBT in use; empty when the table has none
    QString tableName() const; // file name without folder and extension, upper case
    const std::vector<FieldDef> &fields() const;
    int fieldIndex(const QString &name) const; // case-insensitive; -1 when absent
    int recordLength() const;
    uint32_t recordCount() const; // deleted rows included
    uint32_t deletedCount() const; // rows marked deleted (counted on first call)
    void noteDeletedCount(uint32_t n) const; // from a pass that has read every row
    bool hasMemoFile() const;
    bool isReadOnly() const; // opened read-only, or the file is not writable
    // A file opened read-only because the system refused writing (its permissions, say) is tried
    // again for writing and, when that works now, read again: true when the table is writable.
    bool reopenForWriting();
    // True when the file on disk is no longer what this object last read or wrote
    // (replaced by a restore, written by another program).
    bool changedOnDisk() const;
    // The same, looked at for what is about to happen (see "A table changed behind the program's
    // back" above): a walk looks only for a cut met in the mapped pages, a read or a write also at
    // the open file's size and times and at the file its name leads to now.
    enum class Look { Walk, Read, Write };
    bool changedBehind(Look look) const;
    // The end of the file disagrees with its header's count (see above): another program is
    // still writing it. Every write is refused until it agrees, or until it is mended.
    bool beingWritten() const;
    // Found changed in a save that had written the table: remembered until it is read again.
    void noteChangedBehind();
    bool changedNoted() const;
    bool touchedInSave() const; // the open save has written the table (in memory, so far)
    // Before the first write of the table in the open save: false until the file is looked at.
    bool verifiedInSave() const;
    void setVerifiedInSave();
    // Reads the file again as it is now, writing nothing to it. False, with nothing changed, when
    // its columns are no longer those of this object; DbError when it cannot be read.
    bool reloadChanged();
    // "ARTICOLI.DBF è stato cambiato da un altro programma: <detail>"
    static DbError changedError(const QString &path, const QString &detail);
    // "ARTICOLI.DBF è ancora in scrittura da parte di un altro programma: <detail>"
    static DbError beingWrittenError(const QString &path, const QString &detail);

    const char *record(uint32_t recno) const; // 0-based; byte 0 is '*' for a deleted row
    // The rows that lie side by side in memory with `recno`: their first's bytes, its record
    // number in `first` and how many they are in `count` (a walk steps through them itself).
    const char *recordRun(uint32_t recno, uint32_t &first, uint32_t &count) const;
    bool isDeleted(uint32_t recno) const; // true also past the last row
    // Rows `from` .. `from + count - 1` side by side, for a pass over many rows: a stretch the
    // table still holds as the file has it is read from the file into `scratch` (the first touch
    // of each page of a big table's mapping costs far more than reading the file once), any other
    // is where it lies in memory or copied from there. Valid until the next call or change.
    const char *readRows(uint32_t from, uint32_t count, std::vector<char> &scratch) const;

    // Write-through: the in-memory copy and the file change together (inside a transaction the
    // file follows at the commit).
    void writeRecord(uint32_t recno, const char *data);
    uint32_t appendRecord(const char *data); // returns the new record number
    // `count` rows laid side by side appended in one write, then the count; nothing is flushed,
    // neither they nor memos written before them. Only for a scratch table of the program's own
    // in a folder of its own (a query's result), which no one needs after a power cut: the shop's
    // tables go through appendRecord or a save. Refused inside a save.
    void appendScratchRows(const char *rows, uint32_t count);
    void setDeleted(uint32_t recno, bool deleted);
    void truncate(); // zero rows (empty table); memo file reset (inside a transaction: see below)

    QByteArray readBlob(uint32_t block) const; // memo text bytes (code page) or binary bytes
    // The contents of a row's memo and picture cells, each after its length, as they can be read
    // (the same damage reads the same): a memo rewritten in its own blocks leaves the row's bytes
    // as they were, not these.
    QByteArray memoContents(const char *record) const;
    uint32_t writeBlob(const QByteArray &data); // appends; returns the first block (0 for empty data)

    // Rewrites the whole table through a temporary file that replaces the old one atomically:
    // new column list (columns kept by name, new ones blank), deleted rows dropped when `pack`.
    // The object is reopened on the new file.
    void rewrite(const std::vector<FieldDef> &newFields, bool pack);

    // Flushes the table and its memo file to disk; DbError when the system cannot.
    void flush();

    // While a transaction is open every write first hands its journal how to undo it, and rows
    // reach the file only with writePending() at the commit (an emptied table is written afresh
    // then, its old file renamed aside for the journal); rewrites are refused.
    // nullptr outside a transaction.
    void setJournal(Journal *journal);
    bool inSave() const; // a transaction is open over the table
    bool writtenInSave(uint32_t recno) const; // the open save has changed or added the row
    void writePending();
    // After a rollback put the files back, the same in memory: reload() reads them again;
    // restoreRow() gives a row its old bytes and dropRowsFrom() forgets rows appended since, without
    // reading anything.
    void reload();
    void restoreRow(uint32_t recno, const char *data);
    void dropRowsFrom(uint32_t count);

private:
    DbfFile();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
