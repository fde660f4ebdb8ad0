// Values a filter or a key search must not take at face value: NaN and infinity, characters the
// tables cannot hold, and prefixes followed by accented letters.
#include "db/NumberText.h"
#include "db/Table.h"
#include "db/Values.h"

#include "Columns.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace db;

namespace {

// Each test gets its own directory and a ten-row table, written through DbfFile first and then
// read through a Table cursor. The cursor opens with no order chosen, so view() returns names in
// the order they were appended, and the expected lists depend on that. A test that calls
// setIndexName changes the order for whatever follows it.
class FilterValues : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    // Built from dir.path(), so it must stay declared after dir; t comes last and is therefore
    // destroyed before both.
    Database base{dir.path()};
    std::unique_ptr<Table> t;

    // CODICE 1..n with the names below; the last row's CODICE holds the text "nan" as some
    // other program wrote it.
    const QStringList names{QStringLiteral("?"),          QStringLiteral("a?b"),   QStringLiteral("Città"),
                            QStringLiteral("Cittadella"), QStringLiteral("CITTÀ"), QStringLiteral("Citto"),
                            QStringLiteral("Caffè"),      QStringLiteral("Caff"),  QStringLiteral("Cit"),
                            QStringLiteral("Zeta")};

    void SetUp() override
    {
        const QString path = dir.filePath(QStringLiteral("CLIENTI.DBF"));
        DbfFile::create(path,
                        {col("CODICE", FieldType::Numeric, 6, 0), col("NOME", FieldType::Character, 20)});
        {
            // The inner block ends the life of f before the tag is added and the table is opened.
            auto f = DbfFile::open(path);
            // Starts as blanks because the first byte of a DBF record is its deletion mark, and a
            // blank there means a live row.
            std::vector<char> rec(size_t(f->recordLength()), ' ');
            for (int i = 0; i < names.size(); ++i) {
                cell::setNumber(rec.data(), f->fields()[0], i + 1, f->tableName());
                // The buffer is not blanked between rows, so setText has to pad the field: "Caff"
                // is written right after "Caffè" and would otherwise keep its last letter.
                cell::setText(rec.data(), f->fields()[1], names[i]);
                // Written over the 10 just stored, as raw bytes, because setNumber refuses NaN.
                // The six characters fill the whole width of CODICE.
                if (i == names.size() - 1)
                    std::memcpy(rec.data() + f->fields()[0].offset, "   nan", 6);
                f->appendRecord(rec.data());
            }
        }
        base.addTag(QStringLiteral("CLIENTI"), {QStringLiteral("NOME"), QStringLiteral("NOME"), false});
        t = std::make_unique<Table>(&base, QStringLiteral("CLIENTI"));
        t->open();
    }

    // The case flag is set before the filter and stays on the cursor afterwards; the filter is
    // cleared so that later searches see every row. If setFilter throws, the clearing is skipped,
    // so tests expecting a throw clear it themselves.
    QStringList view(const Filter &f, bool caseInsensitive = false)
    {
        t->setCaseInsensitiveFilter(caseInsensitive);
        t->setFilter(f);
        QStringList out;
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName("NOME").asString();
        t->clearFilter();
        return out;
    }
};

} // namespace

TEST_F(FilterValues, NotANumberAndInfinityAreNoNumbers)
{
    // "1e999" is well-formed but too large for a double, so it would become infinity.
    for (const char *text : {"nan", "NaN", "-nan", "NAN", "inf", "-Inf", "+inf", "infinity", "1e999"}) {
        SCOPED_TRACE(text);
        double v = 0;
        EXPECT_FALSE(numtext::tryParse(text, int(std::strlen(text)), v));
        // Starts true so that a conversion which never touches the flag fails the test; the check
        // on ordinary numbers starts it false for the same reason.
        bool ok = true;
        values::toNumber(QString::fromLatin1(text), &ok);
        EXPECT_FALSE(ok);
        EXPECT_THROW(t->setFilter(Filter::eq(QStringLiteral("CODICE"), QString::fromLatin1(text))), DbError);
        t->clearFilter();
    }
    for (const double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(d);
        bool ok = true;
        values::toNumber(d, &ok);
        EXPECT_FALSE(ok);
        std::vector<char> rec(8, ' ');
        FieldDef f = col("CODICE", FieldType::Numeric, 6, 0);
        // This field does not come from an opened file, so its place is set by hand: bytes 1 to 6
        // of the 8, after the deletion mark.
        f.offset = 1;
        try {
            cell::setNumber(rec.data(), f, d, QStringLiteral("CLIENTI"));
            ADD_FAILURE() << "stored";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("non numerico"))) << e.what();
        }
        // A double that is not finite is refused on the text column as well as on the numeric one.
        for (const char *column : {"CODICE", "NOME"}) {
            EXPECT_THROW(t->setFilter(Filter::eq(QString::fromLatin1(column), d)), DbError);
            t->clearFilter();
        }
    }
    // Ordinary numbers still read.
    for (const char *text : {"12", " -3.5 ", "1e3", "0,5"}) {
        bool ok = false;
        values::toNumber(QString::fromLatin1(text), &ok);
        EXPECT_TRUE(ok) << text;
    }
}

TEST_F(FilterValues, ACellHoldingNanEqualsNothing)
{
    // CODICE runs from 1 to 9 and then "nan", so a row found here would mean that the bad cell had
    // been read as 0.
    EXPECT_EQ(view(Filter::eq(QStringLiteral("CODICE"), 0)), QStringList());
    EXPECT_EQ(view(Filter::eq(QStringLiteral("CODICE"), 3)), QStringList{QStringLiteral("Città")});
    // All ten rows: the "nan" cell equals nothing, hence it differs from 0, yet it is not below 2
    // in the next check.
    EXPECT_EQ(view(Filter::ne(QStringLiteral("CODICE"), 0)).size(), names.size());
    EXPECT_EQ(view(Filter::le(QStringLiteral("CODICE"), 2)),
              (QStringList{QStringLiteral("?"), QStringLiteral("a?b")}));
}

TEST_F(FilterValues, ACharacterTheTablesCannotHoldMatchesNothing)
{
    EXPECT_EQ(outsideCodepage(QStringLiteral("aΩb")), QStringLiteral("Ω"));
    // This character takes two QChars, and both must come back together.
    EXPECT_EQ(outsideCodepage(QStringLiteral("x\U0001F600y")), QStringLiteral("\U0001F600"));
    EXPECT_EQ(outsideCodepage(QStringLiteral("Città € œ ’ «»")), QString());

    for (const bool ci : {false, true}) {
        SCOPED_TRACE(ci);
        // The rows "?" and "a?b" are there for this: if Ω were replaced by a question mark on
        // conversion, "Ω" would find the first and "aΩb" the second.
        for (const QString &value :
             {QStringLiteral("Ω"), QStringLiteral("aΩb"), QStringLiteral("\U0001F600")}) {
            EXPECT_EQ(view(Filter::eq(QStringLiteral("NOME"), value), ci), QStringList());
            EXPECT_EQ(view(Filter::prefix(QStringLiteral("NOME"), value), ci), QStringList());
            EXPECT_EQ(view(Filter::ne(QStringLiteral("NOME"), value), ci).size(), names.size());
            EXPECT_EQ(view(!Filter::eq(QStringLiteral("NOME"), value), ci).size(), names.size());
        }
    }
    EXPECT_FALSE(t->locate(QStringLiteral("NOME"), QStringLiteral("Ω")));
    // findKey searches the current order, so NOME has to be selected first. In it "?" sorts before
    // the letters, which is why first() lands on that row.
    t->setIndexName(QStringLiteral("NOME"));
    t->first();
    EXPECT_FALSE(t->findKey(QStringLiteral("Ω")));
    EXPECT_FALSE(t->findKey(QStringLiteral("aΩb")));
    EXPECT_EQ(t->fieldByName("NOME").asString(), QStringLiteral("?")) << "a failed search stays put";
    // A real question mark is still found, so the two failures above are due to the Ω alone.
    EXPECT_TRUE(t->findKey(QStringLiteral("a?b")));
}

TEST_F(FilterValues, APrefixFindsEveryValueStartingWithIt)
{
    // Ignoring case does not ignore accents: "città" finds "CITTÀ" but not "Cittadella". A value
    // shorter than the prefix never matches, as "Caff" with "Caffè", and "?" is an ordinary
    // character, not a wildcard.
    struct Case {
        const char *prefix;
        bool ci;
        QStringList found;
    } cases[] = {
        {"Citt", false, {"Città", "Cittadella", "Citto"}},
        {"Citt", true, {"Città", "Cittadella", "CITTÀ", "Citto"}},
        {"città", true, {"Città", "CITTÀ"}},
        {"Caff", false, {"Caffè", "Caff"}},
        {"Caffè", false, {"Caffè"}},
        {"Cit", false, {"Città", "Cittadella", "Citto", "Cit"}},
        {"Cittadellas", false, {}},
        {"?", false, {"?"}},
        {"Z", false, {"Zeta"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + (c.ci ? " ignoring case" : ""));
        EXPECT_EQ(view(Filter::prefix(QStringLiteral("NOME"), QString::fromUtf8(c.prefix)), c.ci), c.found);
    }
    // An empty prefix begins every value, so no row is left out.
    EXPECT_EQ(view(Filter::prefix(QStringLiteral("NOME"), QString())), names);
    // A number column: its digits as written.
    EXPECT_EQ(view(Filter::prefix(QStringLiteral("CODICE"), QStringLiteral("1"))),
              (QStringList{QStringLiteral("?")}));
}
