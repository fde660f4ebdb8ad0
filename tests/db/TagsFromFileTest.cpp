// A big table's tags and value groups take the rows the file holds where the table holds them as
// the file has them, and the rows in memory wherever they changed: inside a save (not yet in the
// file), after one taken back, after writes through. Whatever the case, a tag walks the live rows
// in the order of their keys, record number last, as a sort of the rows the test keeps gives.
#include "db/Table.h"

#include "Columns.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace db;

namespace {

// More rows than two of the file's blocks of rows, so the first two are mapped from the file and
// the rest is the table's own memory.
constexpr int kRows = 40000;

struct Row {
    int numreg;
    QString codice;
    bool live = true;
};

class TagsFromFile : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::vector<Row> rows; // what the table holds, by record number

    void SetUp() override
    {
        const QString path = dir.filePath(QStringLiteral("ARCART_V.DBF"));
        DbfFile::create(path,
                        {col("NUMREG", FieldType::Numeric, 10, 0), col("CODICE", FieldType::Character, 30)});
        auto f = DbfFile::open(path);
        std::vector<char> rec(size_t(f->recordLength()), ' ');
        for (int i = 0; i < kRows; ++i) {
            // Keys out of record order, many equal, long texts alike in their first twenty bytes.
            const Row r{(i * 7919) % 9973, QStringLiteral("ARTICOLO-CON-NOME-LUNGO-%1").arg((i * 31) % 5003)};
            std::fill(rec.begin(), rec.end(), ' ');
            cell::setNumber(rec.data(), f->fields()[0], r.numreg, f->tableName());
            cell::setText(rec.data(), f->fields()[1], r.codice);
            f->appendRecord(rec.data());
            rows.push_back(r);
        }
    }

    void addTags(Database &db)
    {
        db.addTag(QStringLiteral("ARCART_V"), {QStringLiteral("NUMREG"), QStringLiteral("NUMREG"), false});
        db.addTag(QStringLiteral("ARCART_V"), {QStringLiteral("CODICE"), QStringLiteral("CODICE"), false});
        db.addTag(QStringLiteral("ARCART_V"), {QStringLiteral("NUMDESC"), QStringLiteral("NUMREG"), true});
    }

    // The record numbers of the live rows in the order a tag on `column` must walk them.
    std::vector<Bookmark> expected(const QString &tag) const
    {
        std::vector<Bookmark> out;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].live)
                out.push_back(Bookmark(i));
        std::stable_sort(out.begin(), out.end(), [&](Bookmark a, Bookmark b) {
            const Row &x = rows[size_t(a)], &y = rows[size_t(b)];
            if (tag == QLatin1String("CODICE"))
                return x.codice < y.codice;
            if (tag == QLatin1String("NUMDESC"))
                return x.numreg > y.numreg;
            return x.numreg < y.numreg;
        });
        return out;
    }

    static std::vector<Bookmark> walk(Database &db, const QString &tag)
    {
        Table t(&db, QStringLiteral("ARCART_V"), tag);
        t.open();
        std::vector<Bookmark> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.bookmark());
        return out;
    }

    // Rows holding `numreg`, found by a filter on the value.
    static int withKey(Database &db, int numreg)
    {
        Table t(&db, QStringLiteral("ARCART_V"));
        t.setFilter(Filter::eq(QStringLiteral("NUMREG"), numreg));
        t.open();
        return t.recordCount();
    }
    int withKeyExpected(int numreg) const
    {
        return int(std::count_if(rows.begin(), rows.end(),
                                 [&](const Row &r) { return r.live && r.numreg == numreg; }));
    }

    void checkAll(Database &db, const char *when)
    {
        SCOPED_TRACE(when);
        for (const QString &tag :
             {QStringLiteral("NUMREG"), QStringLiteral("CODICE"), QStringLiteral("NUMDESC")})
            EXPECT_EQ(walk(db, tag), expected(tag)) << tag.toStdString();
        for (const int key : {rows[5].numreg, rows[16384].numreg, 100005, 116384, 120000, 150000})
            EXPECT_EQ(withKey(db, key), withKeyExpected(key)) << key;
    }

    // Changes rows in every kind of block: the first file-backed one (its first and last rows),
    // the second, and the table's own memory; deletes one and appends one.
    void change(Database &db)
    {
        Table t(&db, QStringLiteral("ARCART_V"));
        t.open();
        for (const int r : {0, 5, 16383, 16384, 20000, kRows - 1}) {
            t.gotoBookmark(r);
            t.edit();
            t[QStringLiteral("NUMREG")].setInteger(100000 + r);
            t[QStringLiteral("CODICE")].setString(QStringLiteral("AAA-%1").arg(r));
            t.post();
            rows[size_t(r)] = {100000 + r, QStringLiteral("AAA-%1").arg(r)};
        }
        t.gotoBookmark(7);
        t.deleteRecord();
        rows[7].live = false;
        t.append();
        t[QStringLiteral("NUMREG")].setInteger(150000);
        t[QStringLiteral("CODICE")].setString(QStringLiteral("ZZZ"));
        t.post();
        rows.push_back({150000, QStringLiteral("ZZZ")});
    }
};

} // namespace

TEST_F(TagsFromFile, BuiltFirstInsideASaveTheyFollowItsChangesAndItsRollback)
{
    Database db(dir.path());
    addTags(db);
    const std::vector<Row> before = rows;
    {
        Transaction tx(db);
        change(db);
        // No tag was built before: they are built now, from rows some of which the file does
        // not have yet.
        checkAll(db, "inside the save");
    } // taken back
    rows = before;
    checkAll(db, "after the rollback");
    Database fresh(dir.path());
    addTags(fresh);
    checkAll(fresh, "read again");
}

TEST_F(TagsFromFile, BuiltAfterWritesThroughAndAfterASaveTheyFollowTheRows)
{
    {
        Database db(dir.path());
        addTags(db);
        change(db); // each row written at once
        checkAll(db, "written through");
    }
    Database db(dir.path());
    addTags(db);
    {
        Transaction tx(db);
        Table t(&db, QStringLiteral("ARCART_V"));
        t.open();
        t.gotoBookmark(30);
        t.edit();
        t[QStringLiteral("NUMREG")].setInteger(120000);
        t.post();
        rows[30].numreg = 120000;
        tx.commit();
    }
    checkAll(db, "after the save");
    Database fresh(dir.path());
    addTags(fresh);
    checkAll(fresh, "read again");
}

namespace {

// A table of `keys.size()` rows written straight into the file: NUMREG holds the key.
void writeTable(const QString &path, const std::vector<int> &keys)
{
    DbfFile::create(path, {col("NUMREG", FieldType::Numeric, 10, 0), col("NOTE", FieldType::Character, 5)});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray head = f.readAll();
    ASSERT_EQ(head.back(), '\x1A');
    QByteArray body;
    body.reserve(qsizetype(keys.size()) * 16 + 1);
    for (const int k : keys)
        body += ' ' + QByteArray::number(k).rightJustified(10, ' ') + "     ";
    body += '\x1A';
    ASSERT_TRUE(f.seek(head.size() - 1));
    ASSERT_EQ(f.write(body), body.size());
    const auto n = uint32_t(keys.size());
    const char count[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
    ASSERT_TRUE(f.seek(4));
    ASSERT_EQ(f.write(count, 4), 4);
}

std::vector<int> walkKeys(Database &db, const QString &tag)
{
    Table t(&db, QStringLiteral("ARCART_V"), tag);
    t.open();
    std::vector<int> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(t[QStringLiteral("NUMREG")].asInteger());
    return out;
}

} // namespace

// Big enough to be read in slices side by side: keys already in order, and keys in order but for
// one row at places where slices or chunks of the tag may meet; then rows added in the middle.
TEST(TagsInRecordOrder, KeysInOrderOrAlmostWalkInOrderAndTakeNewRows)
{
    const int rows = 210000;
    for (const int outOfOrder : {-1, 1024, 52500, 105000, 157500, rows - 1}) {
        SCOPED_TRACE(outOfOrder);
        QTemporaryDir dir;
        std::vector<int> keys;
        for (int i = 0; i < rows; ++i)
            keys.push_back(i == outOfOrder ? 5 : i / 3 + 10);
        writeTable(dir.filePath(QStringLiteral("ARCART_V.DBF")), keys);
        Database db(dir.path());
        db.addTag(QStringLiteral("ARCART_V"), {QStringLiteral("NUMREG"), QStringLiteral("NUMREG"), false});
        db.addTag(QStringLiteral("ARCART_V"), {QStringLiteral("NUMDESC"), QStringLiteral("NUMREG"), true});
        std::vector<int> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(walkKeys(db, QStringLiteral("NUMREG")), sorted);
        EXPECT_EQ(walkKeys(db, QStringLiteral("NUMDESC")), std::vector<int>(sorted.rbegin(), sorted.rend()));

        // Rows added while the tags are open land in their place.
        Table t(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
        t.open();
        for (const int k : {7, 30000, 30000, 90000}) {
            t.append();
            t[QStringLiteral("NUMREG")].setInteger(k);
            t.post();
            sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), k), k);
        }
        t.setRange(30000, 30000);
        int found = 0;
        for (t.first(); !t.eof(); t.next())
            ++found;
        EXPECT_EQ(found, int(std::count(sorted.begin(), sorted.end(), 30000)));
        EXPECT_EQ(walkKeys(db, QStringLiteral("NUMREG")), sorted);
        EXPECT_EQ(walkKeys(db, QStringLiteral("NUMDESC")), std::vector<int>(sorted.rbegin(), sorted.rend()));
    }
}
