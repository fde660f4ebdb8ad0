// Maintenance on a closed table: tags let go and built again on the next use, following every
// change made in between; a pack with nothing to drop leaves the file alone; deleted rows counted
// when the file is read.
#include "db/Table.h"

#include "Columns.h"
#include "FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace db;

namespace {

class MaintenanceTags : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    Database db{dir.path()};

    void SetUp() override
    {
        DbfFile::create(dir.filePath(QStringLiteral("ARCART_V.DBF")),
                        {col("NUMREG", FieldType::Numeric, 10, 0), col("CODICE", FieldType::Character, 12)});
        db.addTag(QStringLiteral("ARCART_V"), {QStringLiteral("NUMREG"), QStringLiteral("NUMREG"), false});
        db.addTag(QStringLiteral("ARCART_V"), {QStringLiteral("CODICE"), QStringLiteral("CODICE"), false});
        db.addTag(QStringLiteral("ARCART_V"), {QStringLiteral("NUMDESC"), QStringLiteral("NUMREG"), true});
    }

    static void add(Table &t, int numreg, const QString &codice)
    {
        t.append();
        t[QStringLiteral("NUMREG")].setInteger(numreg);
        t[QStringLiteral("CODICE")].setString(codice);
        t.post();
    }

    // The rows as "NUMREG:CODICE" in the order of `tag`.
    static QStringList walk(Database &on, const QString &tag)
    {
        Table t(&on, QStringLiteral("ARCART_V"), tag);
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t[QStringLiteral("NUMREG")].asString() + QLatin1Char(':') +
                       t[QStringLiteral("CODICE")].asString();
        return out;
    }

    QString file() const { return dir.filePath(QStringLiteral("ARCART_V.DBF")); }
};

} // namespace

TEST_F(MaintenanceTags, TagsRebuiltAfterMaintenanceFollowChangesMadeMeanwhile)
{
    {
        Table t(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
        t.open();
        add(t, 5, QStringLiteral("B"));
        add(t, 3, QStringLiteral("A"));
        add(t, 9, QStringLiteral("C"));
    }
    ASSERT_EQ(walk(db, QStringLiteral("NUMREG")), (QStringList{"3:A", "5:B", "9:C"}));

    for (const bool pack : {false, true}) {
        SCOPED_TRACE(pack ? "pack" : "reindex");
        if (pack)
            db.packTable(QStringLiteral("ARCART_V"));
        else
            db.rebuildTags(QStringLiteral("ARCART_V"));
        // Changes through a cursor in stored order while the tags are not there.
        Table plain(&db, QStringLiteral("ARCART_V"));
        plain.open();
        add(plain, pack ? 2 : 7, pack ? QStringLiteral("E") : QStringLiteral("D"));
        plain.first(); // 5:B becomes 1:Z
        plain.edit();
        plain[QStringLiteral("NUMREG")].setInteger(1);
        plain[QStringLiteral("CODICE")].setString(QStringLiteral("Z"));
        plain.post();
        if (pack) {
            ASSERT_TRUE(plain.locate(QStringLiteral("CODICE"), QStringLiteral("C")));
            plain.deleteRecord();
        }
        plain.close();

        Database fresh(dir.path()); // what a new connection builds from the file
        for (const char *tag : {"NUMREG", "CODICE"})
            fresh.addTag(QStringLiteral("ARCART_V"), {QLatin1String(tag), QLatin1String(tag), false});
        fresh.addTag(QStringLiteral("ARCART_V"), {QStringLiteral("NUMDESC"), QStringLiteral("NUMREG"), true});
        for (const char *tag : {"NUMREG", "CODICE", "NUMDESC"})
            EXPECT_EQ(walk(db, tag), walk(fresh, tag)) << tag;
    }
    EXPECT_EQ(walk(db, QStringLiteral("NUMREG")), (QStringList{"1:Z", "2:E", "3:A", "7:D"}));
    EXPECT_EQ(walk(db, QStringLiteral("NUMDESC")), (QStringList{"7:D", "3:A", "2:E", "1:Z"}));
    EXPECT_EQ(walk(db, QStringLiteral("CODICE")), (QStringList{"3:A", "7:D", "2:E", "1:Z"}));
    Table t(&db, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
    t.open();
    ASSERT_TRUE(t.findKey(7));
    EXPECT_EQ(t[QStringLiteral("CODICE")].asString(), QStringLiteral("D"));
    EXPECT_FALSE(t.findKey(9)) << "deleted before the tags were built again";
}

TEST_F(MaintenanceTags, ACursorOpenAcrossARebuildKeepsItsOrder)
{
    Table t(&db, QStringLiteral("ARCART_V"), QStringLiteral("CODICE"));
    t.open();
    add(t, 2, QStringLiteral("M"));
    add(t, 1, QStringLiteral("K"));
    t.emptyTable(); // rebuilds the tags with the cursor open: it keeps using them
    add(t, 4, QStringLiteral("Q"));
    add(t, 3, QStringLiteral("P"));
    QStringList seen;
    for (t.first(); !t.eof(); t.next())
        seen << t[QStringLiteral("CODICE")].asString();
    EXPECT_EQ(seen, (QStringList{"P", "Q"}));
}

TEST_F(MaintenanceTags, PackWithNothingDeletedLeavesTheFileAsItIs)
{
    {
        Table t(&db, QStringLiteral("ARCART_V"));
        t.open();
        for (int i = 0; i < 50; ++i)
            add(t, 50 - i, QStringLiteral("R%1").arg(i));
    }
    const QByteArray before = readAll(file());
    ASSERT_FALSE(before.isEmpty());
    db.packTable(QStringLiteral("ARCART_V"));
    EXPECT_EQ(readAll(file()), before);
    Database unread(dir.path()); // the table not read yet on this connection
    unread.packTable(QStringLiteral("ARCART_V"));
    unread.rebuildTags(QStringLiteral("ARCART_V"));
    EXPECT_EQ(readAll(file()), before);
    const QStringList order = walk(db, QStringLiteral("NUMREG"));
    ASSERT_EQ(order.size(), 50);
    EXPECT_EQ(order.front(), QStringLiteral("1:R49"));
    EXPECT_EQ(order.back(), QStringLiteral("50:R0"));

    // One deleted row: now the file is written again without it.
    {
        Table t(&db, QStringLiteral("ARCART_V"));
        t.open();
        t.deleteRecord();
    }
    Database other(dir.path());
    other.packTable(QStringLiteral("ARCART_V")); // not read there: found by reading the file
    EXPECT_NE(readAll(file()), before);
    EXPECT_EQ(DbfFile::open(file())->recordCount(), 49u);
    EXPECT_EQ(DbfFile::open(file())->deletedCount(), 0u);
    db.close();
    EXPECT_EQ(walk(db, QStringLiteral("NUMREG")).back(), QStringLiteral("49:R1"));
}

// The deleted rows are counted as the file is read, in pieces: rows on either side of the pieces'
// edges, the first and the last.
TEST(DbfDeletedCount, CountedAsTheFileIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LARGE.DBF"));
    DbfFile::create(path, {col("TESTO", FieldType::Character, 250)});
    const uint32_t rows = 70000; // about 17 MB: several blocks, each read in several pieces
    const std::vector<uint32_t> marked = {0, 1, 1043, 1044, 1045, 16383, 16384, 30000, rows - 1};
    {
        auto f = DbfFile::open(path);
        std::vector<char> rec(size_t(f->recordLength()), ' ');
        for (uint32_t r = 0; r < rows; ++r)
            f->appendRecord(rec.data());
        for (const uint32_t r : marked)
            f->setDeleted(r, true);
    }
    auto f = DbfFile::open(path);
    ASSERT_EQ(f->recordCount(), rows);
    EXPECT_EQ(f->deletedCount(), uint32_t(marked.size()));
    for (const uint32_t r : marked)
        EXPECT_TRUE(f->isDeleted(r)) << r;

    // Looked for without keeping the rows, by a few readers: only the last row, then none.
    EXPECT_TRUE(DbfFile::anyDeleted(path));
    for (const uint32_t r : marked)
        if (r != rows - 1)
            f->setDeleted(r, false);
    EXPECT_TRUE(DbfFile::anyDeleted(path));
    f->setDeleted(rows - 1, false);
    bool repaired = true;
    EXPECT_FALSE(DbfFile::anyDeleted(path, &repaired));
    EXPECT_FALSE(repaired);
}
