// The end of a table file after a kill or a cut copy, and memo pointers that point at no block.
#include "db/Table.h"

#include "Columns.h"
#include "Peers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace db;

namespace {

class TableEnd : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("VENDITE.DBF"));
    int headerLength = 0;
    int recordLength = 0;

    // `n` rows "riga 0".."riga n-1", each with the memo "nota i".
    void make(int n)
    {
        DbfFile::create(path, {col("NOME", FieldType::Character, 12), col("NOTE", FieldType::Memo)});
        auto t = DbfFile::open(path);
        std::vector<char> rec(size_t(t->recordLength()), ' ');
        for (int i = 0; i < n; ++i) {
            cell::setText(rec.data(), t->fields()[0], QStringLiteral("riga %1").arg(i));
            cell::setBlockNumber(rec.data(), t->fields()[1],
                                 t->writeBlob(QByteArray("nota ") + QByteArray::number(i)));
            t->appendRecord(rec.data());
        }
        recordLength = t->recordLength();
        headerLength = int(QFile(path).size()) - 1 - n * recordLength;
    }

    QByteArray bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The file as a kill or a copy cut off long ago left it: nobody writes it any more.
    void writeBytes(const QByteArray &b) const
    {
        writeFresh(b);
        leftLongAgo();
    }

    // The same as a program still writing it leaves it: written just now.
    void writeFresh(const QByteArray &b) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }

    void leftLongAgo() const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    static QByteArray le32(uint32_t v)
    {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (8 * i)) & 0xFF);
        return b;
    }

    uint32_t headerCount() const
    {
        const QByteArray b = bytes();
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(static_cast<unsigned char>(b[4 + i])) << (8 * i);
        return v;
    }

    // The rows' names and memos as python3-dbfread reads the file.
    QStringList dbfread() const
    {
        const peers::Result r = peers::python(QStringLiteral(R"(
import sys, dbfread
for row in dbfread.DBF(sys.argv[1], encoding='cp1252'):
    print(row['NOME'] + '|' + (row['NOTE'] or ''))
)"),
                                              {path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static QStringList expected(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QStringLiteral("riga %1|nota %1").arg(i);
        return out;
    }

    // Appends one row through a cursor.
    static void append(Database &base, const QString &name)
    {
        Table t(&base, QStringLiteral("VENDITE"));
        t.open();
        t.append();
        t[QStringLiteral("NOME")].setString(name);
        t[QStringLiteral("NOTE")].setString(QStringLiteral("nuova"));
        t.post();
    }
};

} // namespace

// A kill between writing an appended row and its count leaves a row the header does not count.
TEST_F(TableEnd, RowsPastTheHeaderCountAreCountedAndNeverOverwritten)
{
    for (const uint32_t counted : {2u, 0u}) {
        SCOPED_TRACE(counted);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        make(3);
        QByteArray b = bytes();
        b.replace(4, 4, le32(counted));
        writeBytes(b);
        ASSERT_EQ(dbfread(), expected(3)); // the rows are there for other readers

        Database base(dir.path());
        base.open();
        EXPECT_EQ(base.repairedTables(), QStringList{QStringLiteral("VENDITE")});
        EXPECT_EQ(headerCount(), 3u);
        {
            Table t(&base, QStringLiteral("VENDITE"));
            t.open();
            EXPECT_EQ(t.recordCount(), 3);
            t.last();
            EXPECT_EQ(t[QStringLiteral("NOME")].asString(), QStringLiteral("riga 2"));
        }
        append(base, QStringLiteral("nuova"));
        EXPECT_EQ(dbfread(), expected(3) << QStringLiteral("nuova|nuova"));
        EXPECT_EQ(headerCount(), 4u);
    }
}

// Each case leaves four complete rows and `cutBytes` of a fifth, written long ago. An appended row
// cut short before its count is put right by an opening; a file shorter than its header, however
// old, only by "Verifica" (the folder opened mending its ends): a start leaves it byte for byte.
TEST_F(TableEnd, AFileEndingInsideARowOpensWithItsCompleteRowsAndKeepsTheCutBytes)
{
    struct Case {
        const char *name;
        uint32_t headerSays;
        int cutBytes;
    } cases[] = {
        {"cut inside the last counted row", 5, 7},
        {"cut after the first byte of the last row", 5, 1},
        {"appended row cut short before its count", 4, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        make(5);
        QByteArray b = bytes();
        const QByteArray lastRow = b.mid(headerLength + 4 * recordLength, recordLength);
        b.truncate(headerLength + 4 * recordLength + c.cutBytes);
        b.replace(4, 4, le32(c.headerSays));
        writeBytes(b);
        const bool shorter = c.headerSays > 4;
        if (shorter) {
            Database start(dir.path());
            start.open();
            EXPECT_TRUE(start.repairedTables().isEmpty());
            Table t(&start, QStringLiteral("VENDITE"));
            t.open();
            EXPECT_EQ(t.recordCount(), 4);
            EXPECT_THROW(append(start, QStringLiteral("nuova")), DbError);
            EXPECT_EQ(bytes(), b);
        }

        Database base(dir.path());
        base.open(shorter);
        EXPECT_EQ(base.repairedTables(), QStringList{QStringLiteral("VENDITE")});
        QFile side(dir.filePath(QStringLiteral("VENDITE.CUT")));
        ASSERT_TRUE(side.open(QIODevice::ReadOnly));
        EXPECT_EQ(side.readAll(), lastRow.left(c.cutBytes));
        EXPECT_EQ(bytes().size(), headerLength + 4 * recordLength + 1);
        EXPECT_EQ(headerCount(), 4u);
        EXPECT_EQ(dbfread(), expected(4));

        append(base, QStringLiteral("nuova"));
        EXPECT_EQ(dbfread(), expected(4) << QStringLiteral("nuova|nuova"));
    }
}

TEST_F(TableEnd, ASecondRepairKeepsTheFirstSideFile)
{
    make(3);
    for (const char *side : {"VENDITE.CUT", "VENDITE-2.CUT"}) {
        QFile(path).resize(QFile(path).size() - 3); // the mark and two bytes of the last row
        leftLongAgo();
        QString cut;
        EXPECT_TRUE(DbfFile::repairEnd(path, &cut, true));
        EXPECT_EQ(cut, dir.filePath(QString::fromLatin1(side)));
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("VENDITE.CUT"))));
    }
    EXPECT_EQ(dbfread(), expected(1));
}

// A table cut short inside its rows while the program runs, left so for an hour: a cursor opening
// it reads its complete rows and the file stays as it is; "Verifica" mends it and names it.
TEST_F(TableEnd, ACutTableIsLeftAsItIsUntilVerificaNamesItAsRepaired)
{
    make(2);
    Database base(dir.path());
    base.open();
    EXPECT_TRUE(base.repairedTables().isEmpty());
    QFile(path).resize(QFile(path).size() - 5);
    leftLongAgo();
    const QByteArray cut = bytes();
    {
        Table t(&base, QStringLiteral("vendite"));
        t.open();
        EXPECT_EQ(t.recordCount(), 1);
    }
    EXPECT_TRUE(base.repairedTables().isEmpty());
    EXPECT_EQ(bytes(), cut);
    base.close();
    base.open(true);
    EXPECT_EQ(base.repairedTables(), QStringList{QStringLiteral("VENDITE")});
    EXPECT_EQ(dbfread(), expected(1));
}

TEST_F(TableEnd, SoundFilesAreLeftAsTheyAre)
{
    make(2);
    const QByteArray before = bytes();
    for (const QByteArray &tail : {QByteArray(), QByteArray("\x1A"), QByteArray("\x1A\x1A garbage"),
                                   QByteArray("junk"), QByteArray(40, 'x')}) {
        SCOPED_TRACE(tail.toStdString());
        writeBytes(before.left(before.size() - 1) + tail);
        EXPECT_FALSE(DbfFile::repairEnd(path));
        auto t = DbfFile::open(path);
        EXPECT_FALSE(t->repaired());
        EXPECT_EQ(t->recordCount(), 2u);
        EXPECT_EQ(bytes(), before.left(before.size() - 1) + tail);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("VENDITE.CUT"))));
}

// "-1" used to read as block 1, the memo of another row.
TEST_F(TableEnd, AMemoPointerThatIsNoBlockReadsEmpty)
{
    make(2);
    struct Case {
        const char *cell;
        const char *reads;
    } cases[] = {
        {"        -1", ""},       {"-1        ", ""},       {"        +1", ""},       {"    1 2   ", ""},
        {"       1x ", ""},       {"abc       ", ""},       {"99999999999", ""},      {"          ", ""},
        {"         1", "nota 0"}, {"0000000001", "nota 0"}, {"1         ", "nota 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cell);
        {
            auto t = DbfFile::open(path);
            std::vector<char> rec(t->record(1), t->record(1) + t->recordLength());
            std::memcpy(rec.data() + t->fields()[1].offset, c.cell, 10);
            t->writeRecord(1, rec.data());
        }
        Database base(dir.path());
        Table t(&base, QStringLiteral("VENDITE"));
        t.open();
        t.last();
        EXPECT_EQ(t[QStringLiteral("NOTE")].asString(), QString::fromLatin1(c.reads));
        t.first();
        EXPECT_EQ(t[QStringLiteral("NOTE")].asString(), QStringLiteral("nota 0"));
    }
}

// A header that counts a row the file never got, the file ending with its end-of-file mark: mended
// by "Verifica", the count is put right and no side file holds the mark alone.
TEST_F(TableEnd, ACountPastTheRowsWithOnlyTheEndMarkWritesNoSideFile)
{
    make(4);
    QByteArray b = bytes();
    ASSERT_EQ(b.size(), headerLength + 4 * recordLength + 1);
    ASSERT_EQ(b.back(), '\x1A');
    b.replace(4, 4, le32(5));
    writeBytes(b);

    Database base(dir.path());
    base.open(true);
    EXPECT_EQ(base.repairedTables(), QStringList{QStringLiteral("VENDITE")});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("VENDITE.CUT"))));
    EXPECT_EQ(headerCount(), 4u);
    EXPECT_EQ(bytes().size(), headerLength + 4 * recordLength + 1);
    EXPECT_EQ(dbfread(), expected(4));
}

// Just written, as a kill leaves it at once: rows past the count, and an appended row cut short,
// are what an append leaves between its row and its count, and are put right on opening whatever
// their age. A file shorter than its count just written is a copy under way: opened, it is left as
// it is, read as far as it holds rows and refused every write until it agrees with its header.
TEST_F(TableEnd, AJustWrittenFileShorterThanItsCountIsLeftAsItIsUntilItAgrees)
{
    struct Case {
        const char *name;
        uint32_t headerSays;
        int rows;
        int cutBytes;
        bool putRight;
    } cases[] = {
        {"rows past the count", 2, 3, 0, true},
        {"an appended row cut short", 4, 4, 9, true},
        {"a copy under way, inside a row", 5, 4, 7, false},
        {"a copy under way, at the end of a row", 5, 3, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        make(5);
        const QByteArray whole = bytes();
        QByteArray b = whole.left(headerLength + c.rows * recordLength + c.cutBytes);
        b.replace(4, 4, le32(c.headerSays));
        writeFresh(b);

        Database base(dir.path());
        base.open();
        EXPECT_EQ(base.repairedTables().isEmpty(), !c.putRight);
        Table t(&base, QStringLiteral("VENDITE"));
        t.open();
        EXPECT_EQ(t.recordCount(), c.rows);
        if (c.putRight) {
            append(base, QStringLiteral("nuova"));
            EXPECT_EQ(dbfread(), expected(c.rows) << QStringLiteral("nuova|nuova"));
            continue;
        }
        EXPECT_EQ(bytes(), b);
        EXPECT_THROW(append(base, QStringLiteral("nuova")), DbError);
        EXPECT_EQ(bytes(), b);
        // The other program ends its copy.
        writeFresh(whole);
        t.first();
        EXPECT_EQ(t.recordCount(), 5);
        append(base, QStringLiteral("nuova"));
        EXPECT_EQ(dbfread(), expected(5) << QStringLiteral("nuova|nuova"));
    }
}
