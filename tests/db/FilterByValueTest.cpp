// A filter holding `column = value` on a tagged column looks only at the rows holding that value.
// Whatever the order, range and later changes, the view must be the one a walk over every row
// gives: the same filter joined by OR to a never-true branch is always walked, and is the yardstick.
#include "db/Table.h"

#include "Columns.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace db;

namespace {

// NUMCLI texts as other programs wrote them: the same customer in several spellings.
const char *const kNumcli[] = {"12", " 12", "012", "12.0", "12   ", "", "abc", "120", "1", "-12", "7", "  7"};
const char *const kNomi[] = {"Rossi", "ROSSI", "rossi  ", "Bianchi", "Verdi", ""};

class FilterByValue : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    Database base{dir.path()};

    void SetUp() override
    {
        const QString path = dir.filePath(QStringLiteral("PROVE.DBF"));
        DbfFile::create(path, {col("NUMCLI", FieldType::Character, 10), col("CLIENTE", FieldType::Character, 20),
                               col("TIPO", FieldType::Character, 1), col("MYDATA", FieldType::Numeric, 8),
                               col("TOTALE", FieldType::Numeric, 10, 2)});
        {
            auto f = DbfFile::open(path);
            std::vector<char> rec(size_t(f->recordLength()), ' ');
            for (int i = 0; i < 300; ++i) {
                std::fill(rec.begin(), rec.end(), ' ');
                const char *numcli = kNumcli[(i * 7) % std::size(kNumcli)];
                std::memcpy(rec.data() + f->fields()[0].offset, numcli, std::strlen(numcli));
                cell::setText(rec.data(), f->fields()[1], QString::fromUtf8(kNomi[i % std::size(kNomi)]));
                cell::setText(rec.data(), f->fields()[2], QString(QChar(u"FNS"[i % 3])));
                if (i % 11 != 0) // some dates left blank
                    cell::setNumber(rec.data(), f->fields()[3], 20240101 + (i * 13) % 40, f->tableName());
                cell::setNumber(rec.data(), f->fields()[4], (i * 37) % 101, f->tableName());
                f->appendRecord(rec.data());
            }
        }
        for (const char *c : {"NUMCLI", "CLIENTE", "MYDATA", "TIPO"})
            base.addTag(QStringLiteral("PROVE"), {QString::fromLatin1(c), QString::fromLatin1(c), false});
        base.addTag(QStringLiteral("PROVE"), {QStringLiteral("DATAGIU"), QStringLiteral("MYDATA"), true});
    }

    static QList<Bookmark> forward(Table &t)
    {
        QList<Bookmark> out;
        for (t.first(); !t.eof(); t.next())
            out << t.bookmark();
        return out;
    }
    static QList<Bookmark> backward(Table &t)
    {
        QList<Bookmark> out;
        for (t.last(); !t.bof(); t.prior())
            out.prepend(t.bookmark());
        return out;
    }

    // The list of the rows in view, read from the cursor on row `at` (-1: first): it stays there.
    static QList<Bookmark> listed(Table &t, Bookmark at)
    {
        t.first();
        if (at >= 0)
            t.gotoBookmark(at);
        const Bookmark here = t.bookmark();
        const bool eof = t.eof(), bof = t.bof();
        const auto rows = t.rowsInView();
        EXPECT_EQ(t.bookmark(), here);
        EXPECT_EQ(t.eof(), eof);
        EXPECT_EQ(t.bof(), bof);
        return QList<Bookmark>(rows->begin(), rows->end());
    }

    // Everything a screen asks of a view, side by side on two cursors.
    static void expectSameView(Table &fast, Table &walked)
    {
        const QList<Bookmark> rows = forward(walked);
        ASSERT_EQ(forward(fast), rows);
        EXPECT_EQ(backward(fast), backward(walked));
        EXPECT_EQ(fast.recordCount(), walked.recordCount());
        EXPECT_EQ(fast.recordCount(), rows.size());
        // The list a grid and its totals share: the rows of the walk, whatever row the cursor is
        // on, and asked again it is the same.
        for (Table *t : {&fast, &walked}) {
            EXPECT_EQ(listed(*t, -1), rows);
            EXPECT_EQ(listed(*t, rows.isEmpty() ? -1 : rows.back()), rows);
            EXPECT_EQ(t->rowsInView(), t->rowsInView());
            EXPECT_EQ(t->recordCount(), rows.size());
        }
        // A row's value read from the list is the one the cursor shows on that row.
        for (const Bookmark r : rows) {
            walked.gotoBookmark(r);
            EXPECT_EQ(fast["TOTALE"].asFloatAt(r), walked["TOTALE"].asFloat());
        }
        for (int i = 0; i < rows.size(); ++i) {
            fast.gotoBookmark(rows[i]);
            ASSERT_EQ(fast.recNo(), i + 1);
        }
        // From any row, in view or not, the next and the previous row in view.
        Table all(walked.database(), walked.tableName());
        all.open();
        for (all.first(); !all.eof(); all.next()) {
            for (const bool ahead : {true, false}) {
                fast.gotoBookmark(all.bookmark());
                walked.gotoBookmark(all.bookmark());
                if (ahead) {
                    fast.next();
                    walked.next();
                } else {
                    fast.prior();
                    walked.prior();
                }
                ASSERT_EQ(fast.eof(), walked.eof());
                ASSERT_EQ(fast.bof(), walked.bof());
                ASSERT_EQ(fast.bookmark(), walked.bookmark()) << "from row " << all.bookmark();
            }
        }
        for (const char *nome : {"Verdi", "ROSSI", "Nessuno"}) {
            const bool found = walked.locate(QStringLiteral("CLIENTE"), QString::fromLatin1(nome));
            ASSERT_EQ(fast.locate(QStringLiteral("CLIENTE"), QString::fromLatin1(nome)), found);
            if (found) {
                EXPECT_EQ(fast.bookmark(), walked.bookmark());
            }
        }
    }

    struct Pair {
        Table fast, walked;
        Pair(Database *db, const QString &tag, const Filter &f, bool caseInsensitive)
            : fast(db, QStringLiteral("PROVE"), tag), walked(db, QStringLiteral("PROVE"), tag)
        {
            for (Table *t : {&fast, &walked}) {
                t->setCaseInsensitiveFilter(caseInsensitive);
                t->open();
            }
            fast.setFilter(f);
            walked.setFilter(f || Filter::none());
        }
    };
};

Filter eq(const char *column, const QVariant &v)
{
    return Filter::eq(QString::fromLatin1(column), v);
}

} // namespace

TEST_F(FilterByValue, EveryOrderShowsTheRowsAWalkShows)
{
    const struct {
        const char *what;
        Filter filter;
        bool caseInsensitive = false;
    } cases[] = {
        {"number against text: every spelling of 12", eq("NUMCLI", 12)},
        {"with the other conditions", eq("NUMCLI", qint64(12)) && Filter::ne(QStringLiteral("TIPO"), QStringLiteral("N")) &&
                                          Filter::between(QStringLiteral("MYDATA"), 20240105, 20240130)},
        {"the value last among the conditions", Filter::gt(QStringLiteral("TOTALE"), 20) && eq("NUMCLI", 7)},
        {"text: trailing blanks ignored, leading ones not", eq("NUMCLI", QStringLiteral("12"))},
        {"text with trailing blanks", eq("NUMCLI", QStringLiteral("7  "))},
        {"a value no row holds", eq("NUMCLI", 999)},
        {"the empty text", eq("NUMCLI", QString())},
        {"OR is walked", eq("NUMCLI", 12) || eq("NUMCLI", 7)},
        {"NOT is walked", !eq("NUMCLI", 12)},
        {"numeric column, blank reads 0", eq("MYDATA", 0)},
        {"numeric column against digits", eq("MYDATA", QStringLiteral(" 20240105"))},
        {"many rows hold the value", eq("TIPO", QStringLiteral("F"))},
        {"exact case", eq("CLIENTE", QStringLiteral("ROSSI"))},
        {"case ignored", eq("CLIENTE", QStringLiteral("rossi")), true},
        {"column without a tag", eq("TOTALE", 37)},
    };
    for (const auto &c : cases) {
        for (const char *tag : {"", "NUMCLI", "CLIENTE", "MYDATA", "DATAGIU", "TIPO"}) {
            SCOPED_TRACE(std::string(c.what) + ", order " + tag);
            Pair p(&base, QString::fromLatin1(tag), c.filter, c.caseInsensitive);
            expectSameView(p.fast, p.walked);
            if (QByteArray(tag).contains("DATA")) {
                const bool down = QByteArray(tag) == "DATAGIU";
                for (Table *t : {&p.fast, &p.walked})
                    t->setRange(down ? 20240120 : 20240103, down ? 20240103 : 20240120);
                expectSameView(p.fast, p.walked);
                for (Table *t : {&p.fast, &p.walked})
                    t->cancelRange();
                expectSameView(p.fast, p.walked);
            }
            // Another order on the same cursors.
            for (Table *t : {&p.fast, &p.walked})
                t->setIndexName(QByteArray(tag) == "CLIENTE" ? QStringLiteral("DATAGIU") : QStringLiteral("CLIENTE"));
            expectSameView(p.fast, p.walked);
        }
    }
}

TEST_F(FilterByValue, ChangesAfterTheFilterShowAtOnce)
{
    const Filter f = eq("NUMCLI", 12) && Filter::gt(QStringLiteral("TOTALE"), 10);
    for (const char *tag : {"", "NUMCLI", "CLIENTE"}) {
        SCOPED_TRACE(tag);
        Pair p(&base, QString::fromLatin1(tag), f, false);
        expectSameView(p.fast, p.walked);
        const int before = p.walked.recordCount();
        Table w(&base, QStringLiteral("PROVE"));
        w.open();
        const auto change = [&](const QString &numcli, double totale) {
            w.edit();
            w["NUMCLI"].setString(numcli);
            w["TOTALE"].setFloat(totale);
            w.post();
        };

        w.append();
        change(QStringLiteral("12"), 50);
        expectSameView(p.fast, p.walked);
        EXPECT_EQ(p.fast.recordCount(), before + 1);

        ASSERT_TRUE(w.locate(QStringLiteral("NUMCLI"), 7));
        change(QStringLiteral(" 12"), 50); // into the view
        expectSameView(p.fast, p.walked);
        ASSERT_TRUE(w.locate(QStringLiteral("NUMCLI"), 12));
        change(QStringLiteral("13"), 50); // out of it
        expectSameView(p.fast, p.walked);
        ASSERT_TRUE(w.locate(QStringLiteral("NUMCLI"), 12));
        w.edit();
        const double stored = w["TOTALE"].asFloat();
        w["TOTALE"].setFloat(0); // a column without a tag
        EXPECT_EQ(w["TOTALE"].asFloatAt(w.bookmark()), stored); // the row as stored until the post
        w.post();
        EXPECT_EQ(w["TOTALE"].asFloatAt(w.bookmark()), 0);
        expectSameView(p.fast, p.walked);
        ASSERT_TRUE(w.locate(QStringLiteral("NUMCLI"), 12));
        const Bookmark gone = w.bookmark();
        w.deleteRecord();
        expectSameView(p.fast, p.walked);
        EXPECT_THROW(p.fast["TOTALE"].asFloatAt(gone), DbError);
        EXPECT_THROW(p.fast["TOTALE"].asFloatAt(-1), DbError);
        EXPECT_THROW(p.fast["TOTALE"].asFloatAt(100000), DbError);

        // A save given up puts every row back, and the view follows.
        const QList<Bookmark> saved = forward(p.walked);
        base.beginTransaction();
        w.append();
        change(QStringLiteral("012"), 99);
        ASSERT_TRUE(w.locate(QStringLiteral("NUMCLI"), 12));
        w.deleteRecord();
        ASSERT_TRUE(w.locate(QStringLiteral("NUMCLI"), 1));
        change(QStringLiteral("12"), 99);
        expectSameView(p.fast, p.walked);
        base.rollback();
        EXPECT_EQ(forward(p.walked), saved);
        expectSameView(p.fast, p.walked);
    }
}

// The owner going back and forth between customers: a filter set again finds its rows as the
// table is now, whatever changed while another one was in use, and a filter set again with the
// letter case ignored (or no longer ignored) reads the case as it is asked now.
TEST_F(FilterByValue, AFilterSetAgainShowsTheRowsAsTheyAreNow)
{
    const Filter dodici = eq("NUMCLI", qint64(12)) && Filter::ne(QStringLiteral("TIPO"), QStringLiteral("N"));
    const Filter sette = eq("NUMCLI", qint64(7)) && Filter::ne(QStringLiteral("TIPO"), QStringLiteral("N"));
    const Filter rossi = eq("CLIENTE", QStringLiteral("rossi"));
    for (const char *tag : {"", "NUMCLI", "CLIENTE", "DATAGIU"}) {
        SCOPED_TRACE(tag);
        Table fast(&base, QStringLiteral("PROVE"), QString::fromLatin1(tag));
        fast.open();
        Table w(&base, QStringLiteral("PROVE"));
        w.open();
        bool ignorato = false;
        // The yardstick: a cursor of its own each time, walked.
        const auto scegli = [&](const Filter &f) {
            fast.setFilter(f);
            Table walked(&base, QStringLiteral("PROVE"), QString::fromLatin1(tag));
            walked.setCaseInsensitiveFilter(ignorato);
            walked.open();
            walked.setFilter(f || Filter::none());
            expectSameView(fast, walked);
        };
        scegli(sette);
        scegli(dodici);
        const QList<Bookmark> prima = forward(fast);
        ASSERT_GE(prima.size(), 2);
        const Bookmark esce = prima.front(), cancellata = prima.back();
        scegli(sette);
        // While the other customer is shown: a row of 7 becomes one of 12, a row of 12 an "N".
        ASSERT_TRUE(w.locate(QStringLiteral("NUMCLI"), 7));
        const Bookmark entra = w.bookmark();
        w.edit();
        w["NUMCLI"].setString(QStringLiteral("12"));
        w["TIPO"].setString(QStringLiteral("F"));
        w.post();
        w.gotoBookmark(esce);
        w.edit();
        w["TIPO"].setString(QStringLiteral("N"));
        w.post();
        scegli(dodici);
        EXPECT_TRUE(forward(fast).contains(entra));
        EXPECT_FALSE(forward(fast).contains(esce));
        scegli(sette);
        // A row of 12 deleted in a save given up while 7 is shown: gone, then back.
        base.beginTransaction();
        w.gotoBookmark(cancellata);
        w.deleteRecord();
        scegli(dodici);
        EXPECT_FALSE(forward(fast).contains(cancellata));
        scegli(sette);
        base.rollback();
        scegli(dodici);
        EXPECT_TRUE(forward(fast).contains(cancellata));

        // The letter case as asked at each setting.
        for (const bool ci : {false, true, false, true}) {
            ignorato = ci;
            fast.setCaseInsensitiveFilter(ci);
            scegli(rossi);
            scegli(dodici);
            scegli(rossi);
        }
    }
}
