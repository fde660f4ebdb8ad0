// Cursors over shared tables: names, tags, ranges, filters, editing, maintenance.
// (A writer killed mid-write and a table the user may not write: TableOnDiskTest.cpp.)
#include "db/Table.h"

#include "Columns.h"
#include "Peers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <unistd.h>

using namespace db;

namespace {

// Gives each test a fresh folder holding one table, ARCART_V, with three tags over it. The tests
// declare their cursors as locals, so these are destroyed before the database they point to.
class TableTest : public ::testing::Test {
  protected:
    // Declared before the database, whose initializer reads its path; members are destroyed in
    // reverse order, so the folder also outlives the database.
    QTemporaryDir dir;
    Database db{dir.path()};

    void SetUp() override
    {
        DbfFile::create(dir.filePath(QStringLiteral("ARCART_V.DBF")),
                        {col("NUMREG", FieldType::Numeric, 10, 0), col("CODICE", FieldType::Character, 12),
                         col("QTA", FieldType::Numeric, 10, 3), col("NOTE", FieldType::Memo)});
        // Each tag is its name, its column and whether it descends. NUMREG and NUMDESC share a
        // column, so a test can compare both directions over the same keys.
        db.addTag(QStringLiteral("ARCART_V"), {QStringLiteral("NUMREG"), QStringLiteral("NUMREG"), false});
        db.addTag(QStringLiteral("ARCART_V"), {QStringLiteral("CODICE"), QStringLiteral("CODICE"), false});
        db.addTag(QStringLiteral("ARCART_V"), {QStringLiteral("NUMDESC"), QStringLiteral("NUMREG"), true});
    }

    // Leaves NOTE unset, which is why a row made here reads a null memo until a test writes one.
    void add(Table &t, int numreg, const QString &codice, double qta = 1)
    {
        t.append();
        t[QStringLiteral("NUMREG")].setInteger(numreg);
        t[QStringLiteral("CODICE")].setString(codice);
        t[QStringLiteral("QTA")].setFloat(qta);
        t.post();
    }

    // The view as "NUMREG:CODICE" in cursor order.
    static QStringList walk(Table &t)
    {
        // The cursor is left at the end of its view, so a caller that needs a row afterwards has
        // to move to it again.
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t[QStringLiteral("NUMREG")].asString() + QLatin1Char(':') +
                       t[QStringLiteral("CODICE")].asString();
        return out;
    }

    // The record order of these six rows is what the expected lists below are worked out from.
    // Keys 5 and 3 repeat to show how equal keys are ordered; the codes mix upper and lower case,
    // an accented letter and a trailing blank to show how text is compared.
    void fill(Table &t)
    {
        add(t, 5, QStringLiteral("b"));
        add(t, 3, QStringLiteral("A"));
        add(t, 5, QStringLiteral("a"));
        add(t, 7, QStringLiteral("É"));
        add(t, 3, QStringLiteral("Z"));
        add(t, 5, QStringLiteral("A "));
    }
};

} // namespace

TEST_F(TableTest, NamesReachOneFileWhateverTheirSpelling)
{
    Table a(&db, QStringLiteral("arcart_v.dbf"));
    Table b(&db, QStringLiteral("ARCART_V"));
    Table c(&db, QStringLiteral("Arcart_V.DBF"));
    a.open();
    b.open();
    c.open();
    add(a, 1, QStringLiteral("X"));
    // Posted through one cursor, the row is in view of the other two without a refresh.
    EXPECT_EQ(b.recordCount(), 1);
    EXPECT_EQ(c.recordCount(), 1);
    // Compares addresses: cursors on one table share a single file object, whatever spelling each
    // was given.
    EXPECT_EQ(&a.file(), &c.file());
    // The file is renamed under open cursors. resolve() has to give the spelling now on disk, and
    // an empty string for a table that is not there.
    QFile::rename(dir.filePath(QStringLiteral("ARCART_V.DBF")), dir.filePath(QStringLiteral("Arcart_v.dbf")));
    EXPECT_EQ(db.resolve(QStringLiteral("ARCART_V")), dir.filePath(QStringLiteral("Arcart_v.dbf")));
    EXPECT_TRUE(db.resolve(QStringLiteral("VENDITE")).isEmpty());
}

TEST_F(TableTest, TagsOrderRowsAndKeepEqualKeysInRecordOrder)
{
    Table t(&db, QStringLiteral("ARCART_V"));
    t.open();
    fill(t);
    EXPECT_EQ(walk(t), (QStringList{"5:b", "3:A", "5:a", "7:É", "3:Z", "5:A"}));
    // Key 3 stands at the second and fifth records, key 5 at the first, third and sixth; within
    // each key the rows come out in that order.
    t.setIndexName(QStringLiteral("NUMREG"));
    EXPECT_EQ(walk(t), (QStringList{"3:A", "3:Z", "5:b", "5:a", "5:A", "7:É"}));
    // Descending turns the keys round but not the rows within a key: 5:b, 5:a, 5:A stay in record
    // order, so this is not the ascending list read backwards. The tag is also found by a lower
    // case name.
    t.setIndexName(QStringLiteral("numdesc"));
    EXPECT_EQ(walk(t), (QStringList{"7:É", "5:b", "5:a", "5:A", "3:A", "3:Z"}));
    // Bytes of the 8-bit text, trailing blanks ignored: "A" and "A " are one key, in record order.
    t.setIndexName(QStringLiteral("CODICE"));
    // Upper case sorts before lower case, and É comes last because its byte in the 8-bit code page
    // lies above all the plain letters.
    EXPECT_EQ(walk(t), (QStringList{"3:A", "5:A", "3:Z", "5:a", "5:b", "7:É"}));
}

TEST_F(TableTest, SwitchingTheTagKeepsTheCurrentRow)
{
    Table t(&db, QStringLiteral("ARCART_V"), QStringLiteral("CODICE"));
    t.open();
    fill(t);
    // Z is the last row of the descending order, as the second of the two rows with key 3. That
    // makes it a good place to test both a step back and a run off the end.
    ASSERT_TRUE(t.findKey(QStringLiteral("Z")));
    const auto row = t.physicalRecNo();
    t.setIndexName(QStringLiteral("NUMDESC"));
    EXPECT_EQ(t.physicalRecNo(), row);
    // Shows that the cursor took its place in the new order and did not merely keep the record
    // number: the row before Z under NUMDESC is 3:A, while under CODICE it was 5:A.
    t.prior();
    EXPECT_EQ(t[QStringLiteral("NUMREG")].asString() + t[QStringLiteral("CODICE")].asString(),
              QStringLiteral("3A"));
    // The first step returns to Z, the second runs past the end. At eof the cursor still stands on
    // the last row, so the record number is unchanged.
    t.next();
    t.next();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.physicalRecNo(), row);
}

TEST_F(TableTest, KeySearchAndRanges)
{
    Table t(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
    t.open();
    fill(t);
    // Among equal keys the search lands on the first in tag order, here the row with code "b".
    EXPECT_TRUE(t.findKey(5));
    EXPECT_EQ(t[QStringLiteral("CODICE")].asString(), QStringLiteral("b"));
    EXPECT_FALSE(t.findKey(4));
    EXPECT_EQ(t[QStringLiteral("CODICE")].asString(), QStringLiteral("b")) << "a failed search stays put";
    // With no key 4 the cursor goes to the first key after it, 5; with nothing at or after 99 it
    // goes to the end.
    t.findNearest(4);
    EXPECT_EQ(t[QStringLiteral("NUMREG")].asInteger(), 5);
    t.findNearest(99);
    EXPECT_TRUE(t.eof());

    // Both ends belong to the range. Under it recordCount() counts the rows in the range alone,
    // and recNo() is the position among them, starting from 1.
    t.setRange(5, 5);
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(walk(t), (QStringList{"5:b", "5:a", "5:A"}));
    t.last();
    EXPECT_EQ(t[QStringLiteral("CODICE")].asString(), QStringLiteral("A"));
    EXPECT_EQ(t.recNo(), 3);
    // Deleting a document's lines by its range, as the editors do.
    t.first();
    // The loop has no next(): after a deletion the cursor already stands on a remaining row of the
    // range, and a further step could pass one over.
    while (!t.isEmpty())
        t.deleteRecord();
    EXPECT_EQ(t.recordCount(), 0);
    // Only the three rows of key 5 are gone; the deletions did not reach past the range.
    t.cancelRange();
    EXPECT_EQ(walk(t), (QStringList{"3:A", "3:Z", "7:É"}));

    // On a descending tag the range is given in tag order: from the higher key to the lower.
    t.setIndexName(QStringLiteral("NUMDESC"));
    t.setRange(7, 3);
    EXPECT_EQ(walk(t), (QStringList{"7:É", "3:A", "3:Z"}));
    t.setRange(3, 7);
    EXPECT_EQ(t.recordCount(), 0);
    // A bound that cannot be read as a number is refused for a numeric column, rather than quietly
    // giving an empty range.
    EXPECT_THROW(t.setRange(QStringLiteral("abc"), 3), DbError);
}

// A range given the wrong way round is empty, with a filter as without one, on both kinds of tag.
TEST_F(TableTest, ARangeTheWrongWayRoundIsEmptyUnderAFilterToo)
{
    Table t(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
    t.open();
    fill(t);
    // Each pair is inverted for the direction of its tag: 7 to 3 on an ascending one, 3 to 7 on a
    // descending one. The last case bounds a text column by a number and an empty text; whatever
    // text the number gives comes after the empty one.
    struct Case {
        const char *tag;
        QVariant low, high;
    } cases[] = {
        {"NUMREG", 7, 3},
        {"NUMDESC", 3, 7},
        {"CODICE", QStringLiteral("b"), QStringLiteral("A")},
        {"CODICE", 936748722, QString()},
    };
    for (const Case &c : cases) {
        for (const bool filtered : {false, true}) {
            SCOPED_TRACE(std::string(c.tag) + (filtered ? " filtered" : ""));
            // None of the six codes is "x", so this filter lets every row through. It changes how
            // the view is made but not what belongs to it, and an empty result can come only from
            // the range.
            t.setFilter(filtered ? Filter::ne(QStringLiteral("CODICE"), QStringLiteral("x")) : Filter());
            t.setIndexName(QString::fromLatin1(c.tag));
            t.setRange(c.low, c.high);
            EXPECT_EQ(t.recordCount(), 0);
            EXPECT_TRUE(walk(t).isEmpty());
            // With the range lifted all six rows return, which confirms that the filter hid none
            // and leaves the cursor clean for the next case.
            t.cancelRange();
            EXPECT_EQ(t.recordCount(), 6);
        }
    }
}

TEST_F(TableTest, CursorsSeeEachOthersPostsAndKeepTheirRow)
{
    Table a(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
    Table b(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
    a.open();
    b.open();
    fill(a);
    // b was opened while the table was still empty, and is brought up to date before it searches.
    b.refresh();
    ASSERT_TRUE(b.findKey(5));
    const auto row = b.physicalRecNo();
    // Rows come in before and after b's row; b goes on from where it was.
    add(a, 4, QStringLiteral("nuovo"));
    add(a, 5, QStringLiteral("ultimo"));
    add(a, 1, QStringLiteral("primo"));
    EXPECT_EQ(b.physicalRecNo(), row);
    // The order is now 1 primo, 3 A, 3 Z, 4 nuovo, 5 b, 5 a, 5 A, 5 ultimo, 7 É. From "b" one step
    // forward gives "a", and two steps back give "nuovo", a row that was not there when b took its
    // place.
    b.next();
    EXPECT_EQ(b[QStringLiteral("CODICE")].asString(), QStringLiteral("a"));
    b.prior();
    b.prior();
    EXPECT_EQ(b[QStringLiteral("CODICE")].asString(), QStringLiteral("nuovo"));
    EXPECT_EQ(b.recordCount(), 9);

    // An edit in a that moves b's row in the tag: b follows its row.
    ASSERT_TRUE(a.findKey(4));
    a.edit();
    a[QStringLiteral("NUMREG")].setInteger(8);
    a.post();
    EXPECT_EQ(b[QStringLiteral("NUMREG")].asInteger(), 8);
    b.next();
    EXPECT_TRUE(b.eof());

    // A row deleted under b: b moves on to what followed it.
    ASSERT_TRUE(b.findKey(3));
    ASSERT_TRUE(a.findKey(3));
    a.deleteRecord();
    b.next();
    EXPECT_EQ(b[QStringLiteral("CODICE")].asString(), QStringLiteral("Z"));
}

// A control that writes when it loses the focus puts the row back into edit while the move's
// post is being reported: its change stays on that row, and the row the cursor goes to keeps what
// it held (a stale buffer carried along once copied one line over a whole work table). A handler
// that never lets the row go stops the move with an error instead.
TEST_F(TableTest, AnEditBegunWhileAMovePostsStaysOnItsRow)
{
    Table t(&db, QStringLiteral("ARCART_V"));
    t.open();
    add(t, 1, QStringLiteral("uno"));
    add(t, 2, QStringLiteral("due"));
    add(t, 3, QStringLiteral("tre"));
    // Counts the times the cursor came back to Browse, so that with sempre off the handler edits
    // the row again only the first time.
    int rimesse = 0;
    bool sempre = false;
    QObject::connect(&t, &Table::stateChanged, &t, [&] {
        // The edit() below changes the state as well and may call this handler again; the test for
        // Browse keeps that call from editing a second time.
        if (t.state() == Table::State::Browse && (sempre || rimesse++ == 0)) {
            t.edit();
            t[QStringLiteral("QTA")].setFloat(t[QStringLiteral("QTA")].asFloat() + 10);
        }
    });
    t.first();
    t.edit();
    t[QStringLiteral("QTA")].setFloat(5);
    // The quantity goes from 1 to 5 in the edit, and the move posts it. The handler then puts the
    // row back into edit and adds 10, and that change too must be posted, as 15, before the cursor
    // leaves. The row "due" has to show its own 1 on arrival.
    t.next();
    EXPECT_EQ(t.state(), Table::State::Browse);
    EXPECT_EQ(t[QStringLiteral("CODICE")].asString(), QStringLiteral("due"));
    EXPECT_DOUBLE_EQ(t[QStringLiteral("QTA")].asFloat(), 1);
    // A second cursor reads the first row from the table, so the 15 is known to be saved and not
    // merely held in t's buffer.
    Table l(&db, QStringLiteral("ARCART_V"));
    l.open();
    l.first();
    EXPECT_EQ(l[QStringLiteral("CODICE")].asString(), QStringLiteral("uno"));
    EXPECT_DOUBLE_EQ(l[QStringLiteral("QTA")].asFloat(), 15);

    // From here on each post is answered with a new edit, so the row can never be left. next() has
    // to give up with an error instead of looping, and the cursor stays on "due".
    sempre = true;
    t.edit();
    EXPECT_THROW(t.next(), DbError);
    EXPECT_EQ(t[QStringLiteral("CODICE")].asString(), QStringLiteral("due"));
}

TEST_F(TableTest, CancelledAppendNeverExistedAndDeletedRowsAreHidden)
{
    Table a(&db, QStringLiteral("ARCART_V"));
    Table b(&db, QStringLiteral("ARCART_V"), QStringLiteral("CODICE"));
    a.open();
    b.open();
    fill(a);
    // The count of rows in the file, deleted ones included. It would betray an append that wrote
    // its row early, even if the cancel then deleted it.
    const uint32_t onDisk = a.file().recordCount();
    int cancelled = 0;
    a.afterCancel = [&](Table &) { ++cancelled; };
    a.append();
    a[QStringLiteral("CODICE")].setString(QStringLiteral("mai"));
    a[QStringLiteral("NOTE")].setString(QStringLiteral("nota mai scritta"));
    EXPECT_EQ(a.state(), Table::State::Insert);
    a.cancel();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(a.file().recordCount(), onDisk);
    EXPECT_EQ(a.recordCount(), 6);
    EXPECT_FALSE(b.findKey(QStringLiteral("mai")));

    // locate() searches by column value and needs no tag, which this cursor does not have;
    // findKey() would throw here.
    ASSERT_TRUE(a.locate(QStringLiteral("CODICE"), QStringLiteral("Z")));
    a.deleteRecord();
    EXPECT_EQ(a.recordCount(), 5);
    // The deletion made through a shows in b at once: in its count, its key search and its walk.
    EXPECT_EQ(b.recordCount(), 5);
    EXPECT_FALSE(b.findKey(QStringLiteral("Z")));
    EXPECT_FALSE(walk(b).contains(QStringLiteral("3:Z")));
    // A deleted row is only marked and keeps its place in the file. Another reader therefore finds
    // five live rows and one deleted.
    const auto res = peers::python(
        QStringLiteral(
            "import sys, dbfread\nt = dbfread.DBF(sys.argv[1])\nprint(len(list(t)), len(list(t.deleted)))\n"),
        {a.file().path()});
    EXPECT_EQ(res.out.trimmed(), QByteArray("5 1")) << res.err.toStdString();
}

TEST_F(TableTest, EditBufferHoldsMemosUntilPost)
{
    Table t(&db, QStringLiteral("ARCART_V"));
    t.open();
    add(t, 1, QStringLiteral("M"));
    t.edit();
    t[QStringLiteral("NOTE")].setString(QStringLiteral("Nota con € e à"));
    // Numbers given as text use a decimal comma; the text read back further down has it too.
    t[QStringLiteral("QTA")].setString(QStringLiteral("2,5"));
    EXPECT_EQ(t[QStringLiteral("NOTE")].asString(), QStringLiteral("Nota con € e à"));
    // Cancel has to undo the memo together with the plain cells: the memo is null again and the
    // quantity is back at the 1 that add() wrote.
    t.cancel();
    EXPECT_TRUE(t[QStringLiteral("NOTE")].isNull());
    EXPECT_EQ(t[QStringLiteral("QTA")].asFloat(), 1.0);
    t.edit();
    t[QStringLiteral("NOTE")].setString(QStringLiteral("Nota con € e à"));
    t[QStringLiteral("QTA")].setString(QStringLiteral("2,5"));
    t.post();
    // A separate cursor checks what was stored, since t itself could still be answering from its
    // own buffer.
    Table other(&db, QStringLiteral("ARCART_V"));
    other.open();
    EXPECT_EQ(other[QStringLiteral("NOTE")].asString(), QStringLiteral("Nota con € e à"));
    EXPECT_EQ(other[QStringLiteral("QTA")].asString(), QStringLiteral("2,5"));
    EXPECT_THROW(other[QStringLiteral("QTA")].setFloat(3), DbError) << "not in edit";
}

TEST_F(TableTest, NumbersAsTextNeverUseAnExponent)
{
    Table t(&db, QStringLiteral("ARCART_V"));
    t.open();
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {2026100007, "2026100007"}, {12.5, "12,5"}, {0, "0"}, {-0.25, "-0,25"}, {1234567.125, "1234567,125"}};
    for (const Case &c : cases) {
        t.append();
        t[QStringLiteral("NUMREG")].setFloat(c.value);
        t[QStringLiteral("QTA")].setFloat(c.value);
        t.post();
        // NUMREG has no decimals, so only whole values can come back from it with the text they
        // were given.
        if (c.value == std::floor(c.value)) {
            EXPECT_EQ(t[QStringLiteral("NUMREG")].asString(), QString::fromUtf8(c.text));
        }
        // QTA is ten characters wide, of which three are decimals and one is the separator. Six
        // are left for whole digits, so the text is compared only below a million.
        if (std::abs(c.value) < 1e6) {
            EXPECT_EQ(t[QStringLiteral("QTA")].asString(), QString::fromUtf8(c.text));
        }
    }
    // A blank number reads as empty text but as 0 when asked for a number, so only the text tells
    // a blank from a zero.
    t.append();
    EXPECT_EQ(t[QStringLiteral("QTA")].asString(), QString()) << "blank";
    EXPECT_EQ(t[QStringLiteral("QTA")].asFloat(), 0.0);
    t.cancel();
}

TEST_F(TableTest, UnknownColumnsAndTagsNameTheTable)
{
    // The constructor accepts a tag that does not exist; the error comes from open(), the first
    // call that can check it against the table.
    Table t(&db, QStringLiteral("ARCART_V"), QStringLiteral("NOPE"));
    try {
        t.open();
        ADD_FAILURE() << "opened with an unknown tag";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ARCART_V")) &&
                    e.message().contains(QStringLiteral("NOPE")));
    }
    // An empty name means no tag, and the cursor whose opening failed can then be opened.
    t.setIndexName({});
    t.open();
    try {
        t.fieldByName(QStringLiteral("MANCA"));
        ADD_FAILURE() << "found a column that is not there";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ARCART_V")) &&
                    e.message().contains(QStringLiteral("MANCA")));
    }
    // These names are checked when they are set, so the error comes before any row is read.
    EXPECT_THROW(t.setIndexName(QStringLiteral("MANCA")), DbError);
    EXPECT_THROW(t.setFilter(Filter::eq(QStringLiteral("MANCA"), 1)), DbError);
    EXPECT_THROW(t.findKey(1), DbError) << "no active tag";
    Table missing(&db, QStringLiteral("NONCE"));
    EXPECT_THROW(missing.open(), DbError);
    t.append();
    // The value has eleven digits and the column ten places. The refusal comes from the setter and
    // not from post(), so the row is still being inserted and has to be cancelled.
    EXPECT_THROW(t[QStringLiteral("NUMREG")].setFloat(12345678901.0), DbError) << "integer part too wide";
    t.cancel();
}

TEST_F(TableTest, ExclusiveOpenAndClosingTheDatabase)
{
    Table a(&db, QStringLiteral("ARCART_V"));
    Table b(&db, QStringLiteral("ARCART_V"));
    a.open();
    // Asked for before the opening, where it counts both ways: b cannot open while a is open, and
    // once b is open a is kept out.
    b.setExclusive(true);
    EXPECT_THROW(b.open(), DbError);
    a.close();
    b.open();
    EXPECT_THROW(a.open(), DbError);
    EXPECT_THROW(db.packTable(QStringLiteral("ARCART_V")), DbError) << "maintenance with a cursor open";
    int changes = 0;
    // Connected after b was opened, so the single change counted is the closing by db.close().
    QObject::connect(&b, &Table::stateChanged, [&] { ++changes; });
    db.close();
    EXPECT_FALSE(b.active());
    EXPECT_EQ(changes, 1);
    // No db.open() comes first: opening a cursor is enough to bring a closed database back into
    // use. The exclusive hold ended when b was closed.
    a.open();
    EXPECT_TRUE(a.active());
}

// A screen told that its cursor closed may destroy other cursors of its own (a grid drops its
// reader): closing the database goes on over the cursors still alive and closes every one.
TEST_F(TableTest, ClosingTheDatabaseOutlivesCursorsDestroyedOnTheWay)
{
    Table shown(&db, QStringLiteral("ARCART_V"));
    // Owned by a pointer so that the handler below can destroy it, and opened between the other
    // two. A close that went over a list of cursors taken beforehand would reach this one after it
    // was gone.
    auto reader = std::make_unique<Table>(&db, QStringLiteral("ARCART_V"));
    Table other(&db, QStringLiteral("ARCART_V"));
    for (Table *t : {&shown, reader.get(), &other})
        t->open();
    QObject::connect(&shown, &Table::stateChanged, [&] {
        // Drops the reader only once the cursor shown is closed, which happens in the middle of
        // db.close().
        if (!shown.active())
            reader.reset();
    });
    db.close();
    EXPECT_EQ(reader, nullptr);
    EXPECT_FALSE(shown.active());
    EXPECT_FALSE(other.active());
    // The database has to be usable again after such a close, with no trace of the destroyed
    // cursor.
    db.open();
    other.open();
    EXPECT_TRUE(other.active());
}

TEST_F(TableTest, MaintenancePacksAndAddsColumns)
{
    {
        // Lives in a block of its own because packTable() throws while a cursor is open on the
        // table.
        Table t(&db, QStringLiteral("ARCART_V"));
        t.open();
        fill(t);
        t.first();
        // The first record, 5:b, goes, and the cursor moves on to 3:A. That row gets the memo,
        // which is looked for again after the pack and the new column.
        t.deleteRecord();
        t.edit();
        t[QStringLiteral("NOTE")].setString(QStringLiteral("resta"));
        t.post();
    }
    db.packTable(QStringLiteral("arcart_v.dbf"));
    db.addColumns(QStringLiteral("ARCART_V"), {col("REPARTO", FieldType::Numeric, 2, 0)});
    Table t(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
    t.open();
    // This counts the file's own rows: five, not six, shows that the pack removed the deleted one
    // instead of leaving it marked.
    EXPECT_EQ(t.file().recordCount(), 5u);
    EXPECT_EQ(walk(t), (QStringList{"3:A", "3:Z", "5:a", "5:A", "7:É"}));
    EXPECT_TRUE(t.hasField(QStringLiteral("REPARTO")));
    // Two rows have the code "A" once trailing blanks are ignored; the one found is 3:A, which
    // carries the memo.
    ASSERT_TRUE(t.locate(QStringLiteral("CODICE"), QStringLiteral("A")));
    EXPECT_EQ(t[QStringLiteral("NOTE")].asString(), QStringLiteral("resta"));
    Table other(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
    other.open();
    other.last();
    // With one cursor on the last row and another in the middle of an edit, emptying the table
    // must cope with both. Unlike packTable(), emptyTable() runs with other cursors open.
    Table editing(&db, QStringLiteral("ARCART_V"));
    editing.open();
    editing.edit();
    t.emptyTable();
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_TRUE(t.eof() && t.bof());
    // The row under this cursor is gone. The step must not bring it back: the view is empty and
    // the column reads blank, not its old text.
    other.prior();
    EXPECT_EQ(other.recordCount(), 0);
    EXPECT_TRUE(other[QStringLiteral("CODICE")].asString().isEmpty());
    other.first();
    EXPECT_TRUE(other.eof());
    EXPECT_THROW(editing.post(), DbError) << "its row is gone";
    // The refused post leaves the cursor in its edit, and only cancel() gets it out.
    editing.cancel();
    add(t, 9, QStringLiteral("dopo"));
    other.first();
    EXPECT_EQ(other[QStringLiteral("CODICE")].asString(), QStringLiteral("dopo"));
}

// What a cursor reads is the row as it is now, and a text handed out stays as it was handed out,
// however the cursor reuses what it read before.
TEST(TableReads, TextsHandedOutKeepTheirValueAndRowsFollowOtherCursors)
{
    QTemporaryDir dir;
    DbfFile::create(dir.filePath(QStringLiteral("NOTE.DBF")),
                    {col("DESCR", FieldType::Character, 20), col("TIPO", FieldType::Character, 1),
                     col("QTA", FieldType::Numeric, 10, 3)});
    Database db(dir.path());
    // Equal neighbours, an empty text, and a longer text after a shorter one are the cases where a
    // cursor that reuses the last text it read could hand out a stale or cut one.
    const QStringList descr = {"Caffè",          "Caffè", "Tè",    "",      "€ 5 al kg",
                               "Tè verde lungo", "A",     "Œuvre", "Œuvre", "z"};
    // The accented letter and the euro sign take one byte each in the 8-bit code page, so they fit
    // a column one character wide.
    const QStringList tipo = {"F", "F", "R", "", "\u00e9", "€", "N", "N", "", "F"};
    Table a(&db, QStringLiteral("NOTE"));
    a.open();
    for (qsizetype i = 0; i < descr.size(); ++i) {
        a.append();
        a[QStringLiteral("DESCR")].setString(descr[i]);
        a[QStringLiteral("TIPO")].setString(tipo[i]);
        a[QStringLiteral("QTA")].setFloat(double(i) + 0.5);
        a.post();
    }

    // Walked twice: once holding every text read, once letting each go at once.
    Table b(&db, QStringLiteral("NOTE"));
    b.open();
    // Holding the texts makes them share their data with anything the cursor kept. If the cursor
    // overwrote that data in place for the next row, the earlier entries would change and the
    // comparison after the loop would fail.
    QStringList held, heldTipo;
    for (b.first(); !b.eof(); b.next()) {
        held << b[QStringLiteral("DESCR")].asString();
        heldTipo << b[QStringLiteral("TIPO")].asString();
    }
    EXPECT_EQ(held, descr);
    EXPECT_EQ(heldTipo, tipo);
    qsizetype i = 0;
    for (b.first(); !b.eof(); b.next(), ++i) {
        EXPECT_EQ(b[QStringLiteral("DESCR")].asString(), descr[i]);
        // A blank cell gives an empty string and not a null one, as the fourth row shows.
        EXPECT_EQ(b[QStringLiteral("DESCR")].asString().isNull(), false);
        EXPECT_EQ(b[QStringLiteral("TIPO")].asString(), tipo[i]);
        EXPECT_EQ(b[QStringLiteral("QTA")].asFloat(), double(i) + 0.5);
    }
    EXPECT_EQ(i, descr.size());
    // A text held by the caller and changed there changes nothing else.
    b.first();
    // QString shares its data until one side changes. Altering these copies must leave alone both
    // what the cursor reads and the texts held since the first walk.
    QString kept = b[QStringLiteral("TIPO")].asString();
    kept += QStringLiteral("x");
    QString again = b[QStringLiteral("DESCR")].asString();
    again[0] = QLatin1Char('K');
    EXPECT_EQ(b[QStringLiteral("TIPO")].asString(), QStringLiteral("F"));
    EXPECT_EQ(b[QStringLiteral("DESCR")].asString(), QStringLiteral("Caffè"));
    EXPECT_EQ(held.front(), QStringLiteral("Caffè"));

    // Another cursor changes b's current row (no tag involved): b reads the new values unmoved.
    a.first();
    a.edit();
    a[QStringLiteral("DESCR")].setString(QStringLiteral("Tè"));
    a[QStringLiteral("QTA")].setFloat(9);
    a.post();
    EXPECT_EQ(b[QStringLiteral("DESCR")].asString(), QStringLiteral("Tè"));
    EXPECT_EQ(b[QStringLiteral("QTA")].asFloat(), 9.0);
    // b's own edit buffer is what b reads while editing, and the row again after a cancel.
    b.edit();
    b[QStringLiteral("DESCR")].setString(QStringLiteral("in modifica"));
    EXPECT_EQ(b[QStringLiteral("DESCR")].asString(), QStringLiteral("in modifica"));
    b.cancel();
    EXPECT_EQ(b[QStringLiteral("DESCR")].asString(), QStringLiteral("Tè"));
    // Emptied by another cursor: b's row reads blank before b moves.
    b.last();
    EXPECT_EQ(b[QStringLiteral("DESCR")].asString(), QStringLiteral("z"));
    a.emptyTable();
    EXPECT_TRUE(b[QStringLiteral("DESCR")].asString().isEmpty());
    EXPECT_EQ(b[QStringLiteral("QTA")].asFloat(), 0.0);
    // Closed and opened on another table with other columns, the cursor reads that table.
    b.close();
    // The same two column names, but in the other order and with other widths. A position or width
    // remembered from the first table would read the wrong bytes here.
    DbfFile::create(dir.filePath(QStringLiteral("ALTRA.DBF")),
                    {col("QTA", FieldType::Numeric, 5, 0), col("DESCR", FieldType::Character, 8)});
    Table c(&db, QStringLiteral("ALTRA"));
    c.open();
    c.append();
    c[QStringLiteral("DESCR")].setString(QStringLiteral("Caffè"));
    c[QStringLiteral("QTA")].setFloat(4);
    c.post();
    // The table's name is changed while the cursor is closed, and the same object is then opened
    // on the new table.
    b.setTableName(QStringLiteral("ALTRA"));
    b.open();
    EXPECT_EQ(b[QStringLiteral("DESCR")].asString(), QStringLiteral("Caffè"));
    EXPECT_EQ(b[QStringLiteral("QTA")].asFloat(), 4.0);
}

// A cursor walked part of one table, closed and opened on another of the same layout that nothing
// has changed yet: it walks the other's rows, forward and back, never the first one's.
TEST(TableReads, ACursorOpenedOnAnotherTableWalksThatTable)
{
    QTemporaryDir dir;
    for (const char *name : {"PRIMA", "SECONDA"}) {
        const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".DBF"));
        DbfFile::create(path, {col("DESCR", FieldType::Character, 10)});
        // Rows are written through the file itself and not through a cursor, so the database
        // opened below has seen no change to either table.
        auto f = DbfFile::open(path);
        // A record of blanks is a live, empty row: its first byte is the deletion mark, and a
        // blank there means not deleted.
        std::vector<char> rec(size_t(f->recordLength()), ' ');
        for (int i = 0; i < 5; ++i) {
            cell::setText(rec.data(), f->fields()[0], QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i));
            f->appendRecord(rec.data());
        }
    }
    Database db(dir.path());
    Table kept(&db, QStringLiteral("PRIMA")); // keeps the first table's rows in memory
    kept.open();
    Table t(&db, QStringLiteral("PRIMA"));
    t.open();
    // An opened cursor stands on the first row, so two steps bring it to the one numbered 2.
    t.next();
    t.next();
    EXPECT_EQ(t[QStringLiteral("DESCR")].asString(), QStringLiteral("PRIMA 2"));
    t.close();
    t.setTableName(QStringLiteral("SECONDA"));
    t.open();
    QStringList forward, back;
    // Starts without first(), so open() itself has to place the cursor on the new table's first
    // row and not where it stood in the old one.
    for (; !t.eof(); t.next())
        forward << t[QStringLiteral("DESCR")].asString();
    // Each text goes in at the front, so the backward walk gives a list in file order that can be
    // compared with the same expectation.
    for (t.last(); !t.bof(); t.prior())
        back.prepend(t[QStringLiteral("DESCR")].asString());
    const QStringList expected = {"SECONDA 0", "SECONDA 1", "SECONDA 2", "SECONDA 3", "SECONDA 4"};
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(back, expected);
}

// ---------------------------------------------------------------------------------------------
// Filters

TEST_F(TableTest, AQuoteTypedByTheUserStaysAQuote)
{
    DbfFile::create(dir.filePath(QStringLiteral("CLIENTI.DBF")),
                    {col("NOME", FieldType::Character, 30), col("CODICE", FieldType::Numeric, 10, 0),
                     col("NUMCLI", FieldType::Character, 10), col("ISESIVA", FieldType::Logical)});
    Table t(&db, QStringLiteral("CLIENTI"));
    t.open();
    // Codes 1 to 8 follow this order. The near misses are a name without its quote, one with it
    // doubled, one in lower case and one with a word after it.
    const QStringList names = {"O'Brien", "OBrien",      "O''Brien", "o'brien",
                               "O'Brien", "O'Brien Srl", "O",        "' OR 1=1"};
    for (int i = 0; i < names.size(); ++i) {
        t.append();
        t[QStringLiteral("NOME")].setString(names[i]);
        t[QStringLiteral("CODICE")].setInteger(i + 1);
        t[QStringLiteral("NUMCLI")].setString(QString::number((i + 1) * 10));
        t[QStringLiteral("ISESIVA")].setBoolean(i % 2 == 0);
        t.post();
    }
    auto codes = [&] {
        QList<int> out;
        for (t.first(); !t.eof(); t.next())
            out << t[QStringLiteral("CODICE")].asInteger();
        return out;
    };
    const QString typed = QStringLiteral("O'Brien");
    t.setFilter(Filter::eq(QStringLiteral("NOME"), typed));
    // Only the two names spelled exactly so match; the doubled quote of row 3 is a different text,
    // not another way of writing this one.
    EXPECT_EQ(codes(), (QList<int>{1, 5}));
    EXPECT_EQ(t.recordCount(), 2);
    // Acts on the filter already set, which need not be given again: row 4, in lower case, comes
    // in and later goes out.
    t.setCaseInsensitiveFilter(true);
    EXPECT_EQ(codes(), (QList<int>{1, 4, 5}));
    t.setCaseInsensitiveFilter(false);
    // The prefix also takes in row 6, "O'Brien Srl", and is case-sensitive again, so row 4 stays
    // out.
    t.setFilter(Filter::prefix(QStringLiteral("NOME"), typed));
    EXPECT_EQ(codes(), (QList<int>{1, 5, 6}));
    // What looks like a piece of a query is plain text to compare, and it matches just the row
    // that holds it.
    t.setFilter(Filter::eq(QStringLiteral("NOME"), QStringLiteral("' OR 1=1")));
    EXPECT_EQ(codes(), (QList<int>{8}));

    // A text column against a number, a numeric column against digits: by value.
    t.setFilter(Filter::eq(QStringLiteral("NUMCLI"), 30));
    EXPECT_EQ(codes(), (QList<int>{3}));
    t.setFilter(Filter::ge(QStringLiteral("CODICE"), QStringLiteral("7")));
    EXPECT_EQ(codes(), (QList<int>{7, 8}));
    // The flag is true on the odd codes 1, 3, 5 and 7; the negated condition takes away 1.
    t.setFilter(Filter::isTrue(QStringLiteral("ISESIVA")) && !Filter::eq(QStringLiteral("CODICE"), 1));
    EXPECT_EQ(codes(), (QList<int>{3, 5, 7}));
    // between() includes both ends, so 6 and 7 both match.
    t.setFilter(Filter::eq(QStringLiteral("CODICE"), 2) || Filter::between(QStringLiteral("CODICE"), 6, 7));
    EXPECT_EQ(codes(), (QList<int>{2, 6, 7}));
    t.setFilter(Filter::none());
    EXPECT_TRUE(t.isEmpty());
    // A value that is no number is refused against a numeric column when the filter is set, before
    // any row is tried.
    EXPECT_THROW(t.setFilter(Filter::eq(QStringLiteral("CODICE"), QStringLiteral("abc"))), DbError);
    t.clearFilter();
    EXPECT_EQ(t.recordCount(), names.size());
    // A blank cell matches an empty text.
    t.append();
    t.post();
    t.setFilter(Filter::eq(QStringLiteral("NOME"), QString()));
    EXPECT_EQ(t.recordCount(), 1);
}

// Long text keys that begin alike (barcodes of one maker) order as their bytes do, with equal
// keys in record order, whether the tag was built at open or kept up to date row by row.
TEST(TableTags, LongTextKeysOrderByAllTheirBytes)
{
    QTemporaryDir dir;
    DbfFile::create(dir.filePath(QStringLiteral("ARCART_B.DBF")),
                    {col("BARCODE", FieldType::Character, 30), col("N", FieldType::Numeric, 6, 0)});
    std::vector<QByteArray> keys;
    // A fixed seed gives the same keys on each run, so a failure can be repeated.
    std::srand(7);
    for (int i = 0; i < 3000; ++i) {
        // Twelve equal characters at the start mean that an order based on the first few bytes
        // alone could not tell these keys apart.
        QByteArray k = "800123456789";
        const int extra = std::rand() % 20;
        for (int j = 0; j < extra; ++j)
            k.append(char(j % 5 == 4 ? ' ' : "0123AZaz\xE9"[std::rand() % 9]));
        // Trailing blanks do not count in a key and are not read back from a cell, so the model
        // drops them too.
        while (k.endsWith(' '))
            k.chop(1);
        // About a quarter of the keys copy an earlier one, so that there are equal keys whose
        // record order can be checked.
        keys.push_back(std::rand() % 4 == 0 && !keys.empty() ? keys[size_t(std::rand()) % keys.size()] : k);
    }
    auto expected = [&](bool descending) {
        std::vector<int> order(keys.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        // The expected order is worked out without the engine. A stable sort that starts from
        // record order keeps equal keys in that order in both directions, as the tags must.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // memcmp compares bytes as unsigned, so the accented letter comes after all the
            // others. When one key begins another, the shorter goes first; this agrees with keys
            // padded with blanks, since no byte used here is lower than a blank.
            const int c = std::memcmp(keys[a].constData(), keys[b].constData(),
                                      size_t(std::min(keys[a].size(), keys[b].size())));
            const int r =
                c != 0 ? c : (keys[a].size() < keys[b].size() ? -1 : keys[a].size() > keys[b].size());
            // Turns the comparison round rather than the finished list, because reversing the list
            // would also reverse the equal keys.
            return descending ? r > 0 : r < 0;
        });
        return order;
    };
    auto walk = [](Table &t) {
        std::vector<int> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t[QStringLiteral("N")].asInteger());
        return out;
    };
    for (const bool builtAtOpen : {true, false}) {
        SCOPED_TRACE(builtAtOpen ? "built at open" : "kept up to date");
        // Each round starts from an empty table. The database of the round before was local to the
        // loop, so nothing has the file open any more.
        QFile::remove(dir.filePath(QStringLiteral("ARCART_B.DBF")));
        DbfFile::create(dir.filePath(QStringLiteral("ARCART_B.DBF")),
                        {col("BARCODE", FieldType::Character, 30), col("N", FieldType::Numeric, 6, 0)});
        Database db(dir.path());
        auto fill = [&] {
            Table t(&db, QStringLiteral("ARCART_B"));
            t.open();
            for (size_t i = 0; i < keys.size(); ++i) {
                t.append();
                t[QStringLiteral("BARCODE")].setString(QString::fromLatin1(keys[i]));
                // N is the key's index, which lets a walk return plain numbers to compare with the
                // expected order.
                t[QStringLiteral("N")].setInteger(int(i));
                t.post();
            }
        };
        // Filled before the tags are declared, the rows are already there when the index is first
        // made. Filled afterwards, each post has to put its row into tags that already exist.
        if (builtAtOpen)
            fill();
        db.addTag(QStringLiteral("ARCART_B"), {QStringLiteral("UP"), QStringLiteral("BARCODE"), false});
        db.addTag(QStringLiteral("ARCART_B"), {QStringLiteral("DOWN"), QStringLiteral("BARCODE"), true});
        if (!builtAtOpen)
            fill();
        Table t(&db, QStringLiteral("ARCART_B"), QStringLiteral("UP"));
        t.open();
        EXPECT_EQ(walk(t), expected(false));
        t.setIndexName(QStringLiteral("DOWN"));
        EXPECT_EQ(walk(t), expected(true));
        t.setIndexName(QStringLiteral("UP"));
        // Tries every 97th key. The text is compared and not N, because with repeated keys the
        // search may rightly stop at another row with the same text.
        for (size_t i = 0; i < keys.size(); i += 97) {
            ASSERT_TRUE(t.findKey(QString::fromLatin1(keys[i])));
            EXPECT_EQ(t[QStringLiteral("BARCODE")].asString(), QString::fromLatin1(keys[i]));
        }
    }
}

// A walk in record order over more rows than one block of memory holds reads every live row as it
// stands when the cursor reaches it, while another cursor deletes, changes and appends rows on the
// way; a handler connected halfway hears every move from then on.
TEST_F(TableTest, AWalkInRecordOrderMeetsEveryLiveRowAsItStands)
{
    const QString path = dir.filePath(QStringLiteral("RIGHE.DBF"));
    DbfFile::create(path, {col("NUMREG", FieldType::Numeric, 10, 0), col("QTA", FieldType::Numeric, 10, 3)});
    // A fixed seed, so the rows and the changes made on the way are the same on each run.
    std::mt19937 rng(58);
    std::vector<int> model; // NUMREG of each row in the file; -1 a deleted row
    {
        // The rows are written straight into the file, without a post for each of the 40000.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray all = f.readAll();
        // The end-of-file mark belongs after the last row, so it is taken off here and put back
        // once the rows are in.
        if (all.endsWith('\x1A'))
            all.chop(1);
        for (int r = 0; r < 40000; ++r) {
            const bool deleted = rng() % 7 == 0;
            char row[32];
            // One byte for the deletion mark, ten for NUMREG and ten for QTA make the 21 appended
            // below. Quantities are eighths, which three decimals hold exactly, so the test can
            // compare them without a tolerance.
            std::snprintf(row, sizeof row, "%c%10d%10.3f", deleted ? '*' : ' ', r, r / 8.0);
            all.append(row, 21);
            model.push_back(deleted ? -1 : r);
        }
        all.append('\x1A');
        const uint32_t n = uint32_t(model.size());
        // The row count is stored in bytes 4 to 7 of the header, lowest byte first; the header
        // read from the new file still says there are none.
        for (int b = 0; b < 4; ++b)
            all[4 + b] = char((n >> (8 * b)) & 0xFF);
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(all), all.size());
    }
    Table a(&db, QStringLiteral("RIGHE"));
    Table b(&db, QStringLiteral("RIGHE"));
    a.open();
    b.open();
    // Gives the model's first live row at or after a position, or -1 when none is left. This is
    // where the cursor ought to be.
    const auto nextLive = [&](int64_t from) {
        for (int64_t r = from; r < int64_t(model.size()); ++r)
            if (model[size_t(r)] >= 0)
                return r;
        return int64_t(-1);
    };
    int heard = 0, moves = 0;
    int64_t cur = nextLive(0);
    a.first();
    for (int steps = 0; !a.eof(); ++steps) {
        ASSERT_EQ(a.physicalRecNo(), cur);
        ASSERT_EQ(a[QStringLiteral("NUMREG")].asInteger(), model[size_t(cur)]);
        ASSERT_EQ(a[QStringLiteral("QTA")].asFloat(), model[size_t(cur)] / 8.0);
        // Read straight from the row, as a scan does: the same figures.
        const CurrentRow row = a.row();
        ASSERT_EQ(row.number(a[QStringLiteral("NUMREG")]), model[size_t(cur)]);
        ASSERT_EQ(row.number(a[QStringLiteral("QTA")]), model[size_t(cur)] / 8.0);
        // Connected before this step's own next(), so that move is the first one heard; the count
        // of moves starts at the same step.
        if (steps == 5000)
            QObject::connect(&a, &Table::afterScroll, [&] { ++heard; });
        if (rng() % 40 == 0) {
            // Aims at the current row or up to 39 rows ahead, but not past the last. The walk
            // therefore meets changes it has not reached yet, and sometimes has its own row
            // changed or deleted under it.
            const int64_t target = std::min<int64_t>(cur + int64_t(rng() % 40), int64_t(model.size()) - 1);
            const int value = 100000 + int(rng() % 100000);
            switch (rng() % 3) {
            // A row the model already counts as deleted is passed over, here and in the edit
            // below.
            case 0:
                if (model[size_t(target)] >= 0) {
                    b.gotoBookmark(target);
                    b.deleteRecord();
                    model[size_t(target)] = -1;
                }
                break;
            case 1:
                if (model[size_t(target)] >= 0) {
                    b.gotoBookmark(target);
                    b.edit();
                    b[QStringLiteral("NUMREG")].setInteger(value);
                    b[QStringLiteral("QTA")].setFloat(value / 8.0);
                    b.post();
                    model[size_t(target)] = value;
                }
                break;
            default:
                // The new row goes to the end of the file, and the walk must still come to it,
                // although it was not there at the start.
                b.append();
                b[QStringLiteral("NUMREG")].setInteger(value);
                b[QStringLiteral("QTA")].setFloat(value / 8.0);
                b.post();
                model.push_back(value);
            }
        }
        a.next();
        // Looked up after the changes, so a row just deleted is skipped and one just appended is
        // found.
        cur = nextLive(cur + 1);
        // The last step, which only reaches the end, is not counted as a move, and the handler is
        // expected not to hear it either.
        moves += steps >= 5000 && !a.eof();
        ASSERT_EQ(a.eof(), cur < 0);
    }
    // Guards the test itself: rows were appended on the way, and the handler had a long stretch of
    // moves to hear.
    EXPECT_GT(model.size(), size_t(40000));
    EXPECT_EQ(heard, moves);
    EXPECT_GT(moves, 25000);
}

// A row's columns read straight from the row give what each column's Field gives, for every kind
// of column, blank cells and the edit buffer included; a cursor not open says so.
TEST_F(TableTest, ARowReadWholeGivesWhatItsFieldsGive)
{
    DbfFile::create(dir.filePath(QStringLiteral("TIPI.DBF")),
                    {col("TESTO", FieldType::Character, 20), col("NUMERO", FieldType::Numeric, 12, 2),
                     col("VIRGOLA", FieldType::Float, 12, 3), col("FLAG", FieldType::Logical, 1),
                     col("GIORNO", FieldType::Date, 8), col("CIFRE", FieldType::Character, 8),
                     col("NOTA", FieldType::Memo)});
    Table t(&db, QStringLiteral("TIPI"));
    EXPECT_THROW(t.row(), DbError);
    t.open();
    struct Riga {
        QString testo, cifre;
        double numero, virgola;
        bool flag;
        QDate giorno;
        QString nota;
    };
    // The first row fills every column, the second is all but empty, and the third has the largest
    // number that fits twelve characters, a text with leading blanks and digits with leading
    // zeros.
    const Riga righe[] = {
        {QStringLiteral("CAFFÈ €"), QStringLiteral("12,5"), -1234.56, 0.125, true, QDate(2026, 3, 10),
         QStringLiteral("nota")},
        {QString(), QString(), 0, 0, false, QDate(), QString()},
        {QStringLiteral("  A"), QStringLiteral("007"), 999999999.99, -3.5, false, QDate(1999, 12, 31), QString()},
    };
    for (const Riga &r : righe) {
        t.append();
        t["TESTO"].setString(r.testo);
        t["CIFRE"].setString(r.cifre);
        // Zero is left unwritten so that the cell stays blank, while VIRGOLA gets a written zero;
        // the two ways of reading must agree on both.
        if (r.numero != 0)
            t["NUMERO"].setFloat(r.numero);
        t["VIRGOLA"].setFloat(r.virgola);
        t["FLAG"].setBoolean(r.flag);
        if (r.giorno.isValid())
            t["GIORNO"].setDate(r.giorno);
        t["NOTA"].setString(r.nota);
        t.post();
    }
    const QStringList colonne{QStringLiteral("TESTO"),  QStringLiteral("NUMERO"), QStringLiteral("VIRGOLA"),
                              QStringLiteral("FLAG"),   QStringLiteral("GIORNO"), QStringLiteral("CIFRE"),
                              QStringLiteral("NOTA")};
    const auto confronta = [&](const char *dove) {
        SCOPED_TRACE(dove);
        // Taken afresh on each call, so it stands for the row, or the edit buffer, that is current
        // at that moment.
        const CurrentRow row = t.row();
        for (const QString &c : colonne) {
            SCOPED_TRACE(c.toStdString());
            const Field f = t[c];
            EXPECT_EQ(row.text(f), f.asString());
            // CIFRE stays in although it is a text column: its "12,5" and "007" must give the same
            // number by both ways.
            if (c != QLatin1String("TESTO") && c != QLatin1String("NOTA") && c != QLatin1String("GIORNO"))
                EXPECT_EQ(row.number(f), f.asFloat());
        }
        // A text column's bytes are its text in the tables' code page, without the blanks after it.
        EXPECT_EQ(row.bytes(t["TESTO"]).toByteArray(), toCodepage(t["TESTO"].asString()));
    };
    int n = 0;
    for (t.first(); !t.eof(); t.next(), ++n)
        confronta("saved");
    EXPECT_EQ(n, 3);
    t.first();
    // In the tables' code page È is the single byte C8 and the euro sign 80. The blanks that fill
    // the cell after the text are left out.
    EXPECT_EQ(t.row().bytes(t["TESTO"]).toByteArray(), QByteArray("CAFF\xC8 \x80"));
    t.edit();
    t["TESTO"].setString(QStringLiteral("IN CORSO"));
    // Not posted yet: the comparison and the 7.25 read below must come from the edit buffer and
    // not from the saved row.
    t["NUMERO"].setFloat(7.25);
    confronta("being edited");
    EXPECT_EQ(t.row().number(t["NUMERO"]), 7.25);
    t.cancel();
    t.close();
    EXPECT_THROW(t.row(), DbError);
}

// A row made in a buffer of the caller's (cell::put*) and handed over whole (setRowBytes) is the
// row the Fields' setters make, byte for byte, whatever the kind of each column and of the value
// given to it (a text for a number column, a number for a text column...); a value a column cannot
// take is refused alike, a memo column is left to its Field, and only an edit takes a row.
TEST_F(TableTest, ARowMadeInABufferIsTheRowItsFieldsMake)
{
    DbfFile::create(dir.filePath(QStringLiteral("TIPI.DBF")),
                    {col("TESTO", FieldType::Character, 6), col("NUMERO", FieldType::Numeric, 8, 2),
                     col("VIRGOLA", FieldType::Float, 10, 3), col("FLAG", FieldType::Logical, 1),
                     col("GIORNO", FieldType::Date, 8), col("NOTA", FieldType::Memo)});
    Table a(&db, QStringLiteral("TIPI")), b(&db, QStringLiteral("TIPI"));
    a.open();
    b.open();
    using Valore = std::variant<QString, double, bool, QDate>;
    // Values of each kind are paired with columns of other kinds, including a text too long for
    // its column, a number too wide for its column, a day that does not exist and an invalid date.
    const struct {
        const char *colonna;
        Valore valore;
    } casi[] = {
        {"TESTO", QStringLiteral("CAFFÈ € oltre")},
        {"TESTO", 12.5},
        {"TESTO", true},
        {"TESTO", QDate(2026, 2, 3)},
        {"TESTO", QString()},
        {"NUMERO", QStringLiteral("1.234,5")},
        {"NUMERO", -3.14159},
        {"NUMERO", true},
        {"NUMERO", QString()},
        {"NUMERO", QStringLiteral("abc")},
        {"NUMERO", 1e9},
        {"NUMERO", QDate(2026, 1, 1)},
        {"VIRGOLA", 0.0005},
        {"VIRGOLA", QStringLiteral("7")},
        {"FLAG", QStringLiteral("S")},
        {"FLAG", 0.0},
        {"FLAG", true},
        {"FLAG", QDate(2026, 1, 1)},
        {"GIORNO", QDate(2024, 2, 29)},
        {"GIORNO", QStringLiteral("1/3/2026")},
        {"GIORNO", QDate()},
        {"GIORNO", QStringLiteral("32/01/2026")},
        {"GIORNO", 3.0},
        {"NOTA", 1.0},
        {"NOTA", QDate(2026, 1, 1)},
        {"NOTA", QStringLiteral("testo")},
    };
    const std::vector<FieldDef> colonne = a.file().fields();
    for (const auto &c : casi) {
        // The number after the column name is the kind of value in the variant: 0 text, 1 number,
        // 2 logical, 3 date.
        SCOPED_TRACE(std::string(c.colonna) + " " + std::to_string(c.valore.index()));
        const FieldDef &f = colonne[size_t(a.fieldByName(c.colonna).index())];
        // Starts blank for each case, so columns the case does not touch stay empty and the mark
        // at the front says the row is live.
        std::vector<char> riga(size_t(a.file().recordLength()), ' ');
        bool rifiutato = false;
        try {
            // The kind of value picks the function while compiling; the column's own kind is left
            // for that function to deal with.
            std::visit(
                [&](const auto &v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, QString>)
                        cell::putString(riga.data(), f, v, QStringLiteral("TIPI"));
                    else if constexpr (std::is_same_v<T, double>)
                        cell::putNumber(riga.data(), f, v, QStringLiteral("TIPI"));
                    else if constexpr (std::is_same_v<T, bool>)
                        cell::putLogical(riga.data(), f, v, QStringLiteral("TIPI"));
                    else
                        cell::putDate(riga.data(), f, v, QStringLiteral("TIPI"));
                },
                c.valore);
        } catch (const DbError &) {
            rifiutato = true;
        }
        a.append();
        bool rifiutatoDalCampo = false;
        try {
            std::visit(
                [&](const auto &v) {
                    using T = std::decay_t<decltype(v)>;
                    Field campo = a[c.colonna];
                    if constexpr (std::is_same_v<T, QString>)
                        campo.setString(v);
                    else if constexpr (std::is_same_v<T, double>)
                        campo.setFloat(v);
                    else if constexpr (std::is_same_v<T, bool>)
                        campo.setBoolean(v);
                    else
                        campo.setDate(v);
                },
                c.valore);
        } catch (const DbError &) {
            rifiutatoDalCampo = true;
        }
        // Posted even when the setter refused the value: this ends the insert, so the next case
        // can append again.
        a.post();
        // A memo takes its text through its Field only.
        EXPECT_EQ(rifiutato, rifiutatoDalCampo || f.isBlob());
        // A refused value leaves no row in the buffer worth handing over.
        if (rifiutato)
            continue;
        b.append();
        b.setRowBytes(riga.data());
        b.post();
        a.last();
        b.last();
        EXPECT_EQ(QByteArray(a.file().record(uint32_t(a.physicalRecNo())), a.file().recordLength()),
                  QByteArray(b.file().record(uint32_t(b.physicalRecNo())), b.file().recordLength()));
    }
    // Over a row being edited: every column but the memo takes the buffer's bytes; the memo keeps
    // its text.
    a.first();
    a.edit();
    a["NOTA"].setString(QStringLiteral("resta"));
    a.post();
    // Only TESTO and NUMERO are put into this buffer and the memo's cell stays blank, so a memo
    // taken from it would lose the text just saved.
    std::vector<char> riga(size_t(a.file().recordLength()), ' ');
    cell::putString(riga.data(), colonne[0], QStringLiteral("NUOVO"), QStringLiteral("TIPI"));
    cell::putNumber(riga.data(), colonne[1], 42, QStringLiteral("TIPI"));
    a.edit();
    a.setRowBytes(riga.data());
    a.post();
    EXPECT_EQ(a["TESTO"].asString(), QStringLiteral("NUOVO"));
    EXPECT_EQ(a["NUMERO"].asFloat(), 42.0);
    EXPECT_TRUE(a["GIORNO"].isNull());
    EXPECT_EQ(a["NOTA"].asString(), QStringLiteral("resta"));
    EXPECT_THROW(a.setRowBytes(riga.data()), DbError); // not editing
}
