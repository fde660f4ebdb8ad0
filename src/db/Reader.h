#pragma once

// What one screen read of the tables for what it shows: a card's row, a document and its lines,
// the rows a total or a list of instalments is made of, and the rows behind a work table the screen
// filled from them. The engine writes it down by itself while the reader is the current one
// (Reader::Scope), at every row a cursor moves to and every memo it reads, and then:
//  - a save committed while the reader is current checks, after its journal is on disk and just
//    before its writes, that every row written down is still as the screen read it (the rows the
//    save writes over as they were before it, the others as the file holds them now); when one is
//    not, nothing is saved and the DbError (Cause::Changed) names its table;
//  - when a table is read again because another program changed it and rows the screen read are
//    no longer so, readAgain() follows once the message loop is back: the screen computes its
//    figures again.
// A row is written down as first read; a read while the reader renews (Renewing: the screen
// computing its figures again) takes the row as it is now, and so does a save of the program
// writing it. A refused save takes the rows it found changed as they are now (the owner has been
// told): saved again, what the screen shows then is what is stored.

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace db {

class Database;
class DbfFile;
class SharedTable;
class Journal;
class Table;

class Reader : public QObject {
    Q_OBJECT
  public:
    explicit Reader(QObject *parent = nullptr);
    ~Reader() override;

    // The reader for its lifetime; the one before it again after.
    class Scope {
      public:
        explicit Scope(Reader *reader);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

      private:
        Reader *m_before;
    };
    // Reads while it lives take each row as it is now (the figures are being made again).
    class Renewing {
      public:
        explicit Renewing(Reader *reader);
        ~Renewing();
        Renewing(const Renewing &) = delete;
        Renewing &operator=(const Renewing &) = delete;

      private:
        Reader *m_reader;
    };
    static Reader *current() { return s_current; }

    // Nothing read: a new document or card shown, the screen closed.
    void clear();
    bool isEmpty() const { return m_tables.empty(); }
    // Rows written down, of every table (a table read as a whole counts one).
    size_t rowCount() const;
    // Looks at the file of each table it holds rows of, as a read does: another program's change
    // is found now (readAgain follows). Failures are told as a read's are, never thrown.
    void lookAtTables();

    // What the rows of an open cursor's table are now: two equal stamps, the same rows. It moves
    // with every row the program writes, every reading again after another program's change and
    // a table read afresh from its file. A closed cursor has the empty stamp.
    struct Stamp {
        uint64_t serial = 0, changes = 0, reloads = 0;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const Table &t);
    // Every live row of the cursor's table written down as read by the current reader, as a walk
    // over all of them would (a list made from them before, shown again as it was).
    static void noteAllRead(const Table &t);

    // Engine side.
    struct Row {
        uint64_t print = 0; // the row's bytes
        uint64_t memo = 0;  // its memo and picture contents, once one was read; 0 none
    };
    // Past this many rows of one table, the table is held as a whole: any change another program
    // makes to it counts.
    static constexpr size_t kRowsHeld = 16384;
    struct Held {
        QString path; // the table's file
        std::weak_ptr<SharedTable> table; // the table object last read
        std::unordered_map<uint32_t, Row> rows;
        bool whole = false;
        uint64_t seenSerial = 0; // whole: the table object and its reloads when read
        uint64_t seenReloads = 0;
    };
    // The rows of `st`'s table held here (made on first use); valid while generation() stays (it
    // moves at clear(), and no other reader ever had it).
    Held &held(const std::shared_ptr<SharedTable> &st);
    uint64_t generation() const { return m_generation; }
    bool renewing() const { return m_renewing > 0; }
    // A cursor's move onto `recno` of `st`, and a memo of that row read.
    void noteRow(Held &h, const SharedTable &st, uint32_t recno);
    void noteMemo(Held &h, const SharedTable &st, uint32_t recno);
    // Every live row of `st` read, as a walk over all of them notes them.
    void noteAll(Held &h, const SharedTable &st);

    // `st` was read again from its file, changed by another program (or read afresh after such a
    // change): every reader whose rows of it are no longer as read is told.
    static void tableReadAgain(SharedTable &st);
    // A save of `db` about to write (its journal on disk): the current reader's rows checked as
    // said above, the rows the save writes over by their before-images in `journal`.
    static void checkSave(Database &db, const Journal &journal);
    // After the program wrote rows (a save committed, a row written outside one): every reader
    // takes them as they are now.
    struct Written {
        const SharedTable *table = nullptr;
        std::vector<uint32_t> rows;
        bool emptied = false;
    };
    static void saved(const std::vector<Written> &written);

  signals:
    // Once the message loop is back after rows it held were found changed; the screen computes
    // its figures again (the reader is current and renews meanwhile).
    void readAgain();

  private:
    void tell();
    void takeAsNow(Held &h, const SharedTable &st);
    bool sameAsRead(const Held &h, const SharedTable &st, const Journal *journal) const;
    static inline Reader *s_current = nullptr;
    std::vector<std::unique_ptr<Held>> m_tables;
    uint64_t m_generation; // unique among all readers, ever
    int m_renewing = 0;
    bool m_telling = false; // readAgain is on its way
};

} // namespace db
