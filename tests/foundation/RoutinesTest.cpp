// Texts of amounts, quantities, postal codes, dates and document keys, with the Italian locale
// the test program sets; the article number a code cell holds.
#include "foundation/shared/Routines.h"
#include "Columns.h"
#include "db/Table.h"
#include "foundation/shared/NumeroArticolo.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// messaggi() compares this wording in full, with the carriage return between its two lines, so
// tests that expect a dialog by a shorter text, or by no text, still have the exact message
// checked.
const QString kMsg = QStringLiteral("Data documento non valida!\rusare il formato: GG/MM/AAAA");

// A set clock, scripted dialogs, and settings that do not leak into the next test.
class RoutinesTest : public ::testing::Test {
  protected:
    // The decimals are globals that the formatting functions read, so they start here from a known
    // 2 before a test sets its own.
    void SetUp() override
    {
        DecDet = DecTot = DecQta = 2;
        dialoghi.install();
    }
    void TearDown() override { DecDet = DecTot = DecQta = 2; }
    // The date messages shown since the last call.
    int messaggi()
    {
        // visti holds how many dialogs earlier calls have counted. With 3 shown and visti at 1, n
        // is 2, visti moves to 3 and the loop checks entries 1 and 2. A second call with nothing
        // new returns 0, so a row in a table of cases is not charged with the messages of the row
        // before.
        const int n = int(dialoghi.shown().size()) - visti;
        visti = int(dialoghi.shown().size());
        for (int i = visti - n; i < visti; ++i) {
            EXPECT_EQ(dialoghi.shown()[size_t(i)].kind, plat::DialogKind::Information);
            EXPECT_EQ(dialoghi.shown()[size_t(i)].text, kMsg);
        }
        return n;
    }
    // This date is where the key 20240615 comes from in the cases that fall back to today. As a
    // member it stays in force for the whole test.
    plat::Clock::Fixed orologio{QDateTime(QDate(2024, 6, 15), QTime(10, 0))};
    // A complaint from the scripted dialogs becomes a non-fatal failure, so the test goes on
    // through its remaining cases.
    plat::ScriptedDialogs dialoghi{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    int visti = 0;
};

// The flag picks the global: true takes DecDet, false takes DecTot. The first two rows differ in
// nothing else, and 1234.5 comes out with three decimals and then with two.
TEST_F(RoutinesTest, FormatImportoUsesDetailOrTotalDecimals)
{
    struct Caso {
        bool dettaglio;
        int decDet, decTot;
        double valore;
        const char *atteso;
    };
    const Caso casi[] = {
        {true, 3, 2, 1234.5, "1.234,500"},
        {false, 3, 2, 1234.5, "1.234,50"},
        {false, 2, 2, 0, "0,00"},
        {false, 2, 2, -1234567.891, "-1.234.567,89"},
        {true, 5, 2, 0.1, "0,10000"},
        {false, 2, 2, 999.995, "1.000,00"},          // 999.995 is stored just above the half
        {false, 2, 2, 1.005, "1,00"},                // and 1.005 just below it
        {false, 2, 2, -0.001, "0,00"},               // a value that rounds to zero has no sign
        {false, 2, 2, 1e12, "1.000.000.000.000,00"}, // wider than 13: never cut
        {false, 2, 0, 1234.4, "1.234"},              // no decimals, no comma
        {false, 2, 2, 100, "100,00"},                 // three figures: no group mark
        {false, 2, 2, -12.5, "-12,50"},
    };
    for (const Caso &c : casi) {
        // Both globals are set before the call and before importi is built, so the text and the
        // bytes are made with the same decimals.
        DecDet = c.decDet;
        DecTot = c.decTot;
        EXPECT_EQ(FormatImporto(c.dettaglio, c.valore), QString::fromUtf8(c.atteso)) << c.valore;
        // The same text as the bytes a pass over many amounts sizes a printed column from.
        ImportiInByte importi;
        // The expected amounts are plain ASCII, so one literal serves for the QString and for the
        // bytes.
        EXPECT_EQ(importi(c.dettaglio, c.valore).toByteArray(), QByteArray(c.atteso)) << c.valore;
    }
    // A value with no figures to write: the text FormatImporto gives.
    ImportiInByte importi;
    // Not a number and the two infinities have no expected text of their own here: what matters is
    // that the two ways of writing an amount agree on them.
    for (const double v : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_EQ(QString::fromLatin1(importi(true, v)), FormatImporto(true, v)) << v;
}

// Zero takes DecDet and a nonzero flag, negative included, takes DecTot. In FormatImporto it is
// true that takes DecDet, so the same flag handed to both would mix detail and total decimals. The
// globals differ here so that a swap shows.
TEST_F(RoutinesTest, DecFormatFlagRunsOppositeToFormatImporto)
{
    DecDet = 2;
    DecTot = 3;
    EXPECT_EQ(DecFormat(0), ",0.00");
    EXPECT_EQ(DecFormat(1), ",0.000");
    EXPECT_EQ(DecFormat(-1), ",0.000");
}

TEST_F(RoutinesTest, FormatQuantitaPadsToEightAndShowsDecimalsOnlyWhenNeeded)
{
    struct Caso {
        int decQta;
        double q;
        const char *atteso;
    };
    // A whole quantity drops its decimals even with DecQta at 2, while a fraction shows the full
    // number of them: 2.25 with DecQta 3 gives 2,250. The decision rests on the value before
    // rounding to DecQta or on its result alike for these rows; with DecQta 0, 1.5 is written as
    // 2.
    const Caso casi[] = {
        {2, 3, "       3"},    {2, 1.5, "    1,50"},  {2, -1.5, "   -1,50"},       {0, 1.5, "       2"},
        {3, 2.25, "   2,250"}, {2, 1234, "   1.234"}, {2, 123456.5, "123.456,50"}, // wider: not cut
        {2, 0, "       0"},
    };
    for (const Caso &c : casi) {
        DecQta = c.decQta;
        EXPECT_EQ(FormatQuantita(c.q), QString::fromUtf8(c.atteso)) << c.q;
    }
}

TEST_F(RoutinesTest, LTrimCapAndQuotes)
{
    EXPECT_EQ(LTrim("   "), "");
    EXPECT_EQ(LTrim("  a b "), "a b ");
    EXPECT_EQ(LTrim("\tx"), "\tx"); // only blanks

    // A code is filled with zeros to five figures and followed by one blank: 123 becomes 00123 and
    // the blank. Nothing typed, or more than five figures, gives an empty text without the blank.
    const std::pair<const char *, const char *> cap[] = {
        {"123", "00123 "},   {"", ""},           {"123456", ""},
        {"1", "00001 "},     {"1234", "01234 "}, {"20100", "20100 "},
        {"00100", "00100 "},
    };
    for (const auto &[in, out] : cap)
        EXPECT_EQ(FormatCap(in), out) << in;

    // Quotes already doubled are doubled again, two becoming four, so a text must go through
    // EscapeApici once.
    EXPECT_EQ(EscapeApici("Sant'Agata"), "Sant''Agata");
    EXPECT_EQ(EscapeApici("L'Aquila d'Abruzzo"), "L''Aquila d''Abruzzo");
    EXPECT_EQ(EscapeApici("''"), "''''");
    EXPECT_EQ(EscapeApici("Milano"), "Milano");
}

// A refused date still yields a usable key, today's, so the key alone does not tell the caller
// that the input was wrong: the message is the sign of it.
TEST_F(RoutinesTest, MakeMyDataKeysTypedDates)
{
    struct Caso {
        const char *data;
        const char *chiave;
        bool messaggio;
    };
    const Caso casi[] = {
        {"31/12/2024", "20241231", false},
        {"1/2/04", "20040201", false},    // year 4, then "00" becomes "20"
        {"15/13/2024", "20240615", true}, // today's key after the message
        {"31/02/2024", "20240615", true},
        {"29/02/2024", "20240229", false},
        {"01/01/1999", "20990101", false},     // the century change applies to every "19"
        {"5/6/2025 10:30", "20250605", false}, // year = first four characters
        {"12-05-2024", "20240615", true},
        {"", "20240615", true},
        {"a/b/c", "20240615", true},
        {"10/06/0", "20240615", true}, // no year 0
    };
    for (const Caso &c : casi) {
        // The dialog has to be announced before the call that shows it.
        if (c.messaggio)
            dialoghi.expectInformation(QStringLiteral("Data documento non valida!"));
        EXPECT_EQ(MakeMyData(c.data), c.chiave) << c.data;
        // The count catches a message on a good date as well as a missing or repeated one on a bad
        // date.
        EXPECT_EQ(messaggi(), c.messaggio ? 1 : 0) << c.data;
    }
}

TEST_F(RoutinesTest, ParseDataDocLeavesTheDate)
{
    // The starting date differs from both inputs, so the first check proves that d was written.
    // The failed parse must then leave 7 March 2025 in place.
    QDate d(2000, 1, 1);
    EXPECT_TRUE(ParseDataDoc(d, "7/3/2025"));
    EXPECT_EQ(d, QDate(2025, 3, 7));
    dialoghi.expectInformation();
    EXPECT_FALSE(ParseDataDoc(d, "7/3"));
    EXPECT_EQ(d, QDate(2025, 3, 7));
    // One message for the whole test: the good date showed none.
    EXPECT_EQ(messaggi(), 1);
}

// Unlike MakeMyData, a bad date gives the fixed key 10000000, whose month 00 belongs to no real
// date, and the century is left alone: 1999 stays 1999 and a typed 24 is the year 24, written
// 0024.
TEST_F(RoutinesTest, DataToMyDataIsSilent)
{
    const std::pair<const char *, const char *> casi[] = {
        {"31/02/2024", "10000000"}, {"1/1/2024", "20240101"}, {"", "10000000"},
        {"01/01/1999", "19990101"}, {"1/1/24", "00240101"},   {"32/01/2024", "10000000"},
    };
    for (const auto &[in, out] : casi)
        EXPECT_EQ(DataToMyData(in), out) << in;
    EXPECT_EQ(messaggi(), 0);
}

TEST_F(RoutinesTest, CheckDataAcceptsShortDates)
{
    // The year may have two or four figures; 024, with three, is refused. 29 February fails
    // because 2023 is not a leap year.
    const std::pair<const char *, bool> casi[] = {
        {"31/12/2024", true}, {"1/2/2024", true}, {"01/02/24", true}, {"29/02/2023", false},
        {"1/2", false},       {"1/2/024", false}, {"", false},        {"aa/bb/cccc", false},
    };
    for (const auto &[in, ok] : casi) {
        if (!ok)
            dialoghi.expectInformation();
        EXPECT_EQ(CheckData(in), ok) << in;
        EXPECT_EQ(messaggi(), ok ? 0 : 1) << in;
    }
    // Here a two-figure year is taken as 20xx, where DataToMyData reads the same 24 as the year
    // 24.
    EXPECT_EQ(LeggiData("01/02/24"), QDate(2024, 2, 1));
}

TEST_F(RoutinesTest, NumAnnoHalves)
{
    // The number is padded to five figures behind a leading 1, so 15 gives 100015. Blanks around
    // it are ignored, and text that is not a whole number leaves the 1 alone.
    const std::pair<const char *, const char *> fmt[] = {
        {"15", "100015"}, {"0", "100000"}, {"99999", "199999"}, {"", "1"},
        {"1,5", "1"},     {"abc", "1"},    {" 7 ", "100007"},
    };
    for (const auto &[in, out] : fmt)
        EXPECT_EQ(FormatNumAnno(in), out) << in;

    // The sequence is the last five figures of the whole part: 2024100016 gives 16 and 57.9 gives
    // 57. One step past 2024199999 is 2024200000, which reads as 0, so the sequence has room up to
    // 99999.
    const std::pair<double, int> seq[] = {
        {2024100016, 16},    {57, 57},   {2024200000, 0}, {2024100015 + 1, 16},
        {2024199999, 99999}, {57.9, 57}, {100000, 0},     {0, 0},
    };
    for (const auto &[in, out] : seq)
        EXPECT_EQ(SeqNumAnno(in), out) << in;
}

TEST_F(RoutinesTest, KeyTextsHaveNoExponentNorTrailingZeros)
{
    // Ten figures are more than the six a default printf %g keeps, which would turn this key into
    // an exponent form.
    EXPECT_EQ(TestoNumero(2024100015), "2024100015");
    EXPECT_EQ(TestoNumero(15), "15");
    EXPECT_EQ(TestoNumero(-3), "-3");
    EXPECT_EQ(TestoNumero(12.5), "12.5");
    EXPECT_EQ(TestoNumero(1e15), "1000000000000000");
    EXPECT_EQ(TestoNumero(0.1), "0.1");
}

// The exact comparisons hold because the result is the double nearest to the rounded decimal text,
// the same one the literal compiles to. Scaling, rounding and dividing could differ in the last
// bit or round a near half the other way.
TEST_F(RoutinesTest, ArrotondaReadsBackTheFixedText)
{
    EXPECT_EQ(Arrotonda(50.005, 2), 50.01); // the stored binary value lies just above the half
    EXPECT_EQ(Arrotonda(2.675, 2), 2.67);
    EXPECT_EQ(Arrotonda(0.125, 2), 0.12); // an exact half: to even, as printf
    EXPECT_EQ(Arrotonda(1234.5678, 0), 1235.0);
    EXPECT_EQ(Arrotonda(-0.004, 2), 0.0);
    // Negative zero compares equal to 0.0, so the check above cannot see a leftover sign.
    EXPECT_FALSE(std::signbit(Arrotonda(-0.004, 2)));
    EXPECT_EQ(Arrotonda(333.3333333, 2), 333.33);
}

} // namespace

// The article number of a code cell of each kind: what LeggiIntero reads in the text the cursor
// gives for it, whether it is read from the bytes or from the text.
TEST(NumeroArticolo, ReadsTheWholeNumberTheCellsTextHolds)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    // TESTO is wide enough for leading blanks and eighteen figures, and NUMERO holds exactly
    // twenty characters, as the numeric cases below fill it.
    db::DbfFile::create(cartella.filePath(QStringLiteral("PROVA.DBF")),
                        {col("TESTO", db::FieldType::Character, 24), col("NUMERO", db::FieldType::Numeric, 20, 2),
                         col("GIORNO", db::FieldType::Date, 8)});
    // In a text cell, sign and figures together may take eighteen characters once leading blanks
    // are left out: a sign with seventeen figures passes, a sign with eighteen does not. Nineteen
    // figures are refused even though 1234567890123456789 would fit in a qint64. A date cell gives
    // no number although its bytes are digits.
    struct Caso {
        const char *nome, *colonna;
        QByteArray byte;
        bool numero;
        qint64 atteso;
    } const casi[] = {
        {"vuoto", "TESTO", "", false, 0},
        {"cifre", "TESTO", "12", true, 12},
        {"spazi davanti", "TESTO", "    7", true, 7},
        {"zeri davanti", "TESTO", "0042", true, 42},
        {"meno", "TESTO", "-3", true, -3},
        {"piu", "TESTO", " +5", true, 5},
        {"tabulazioni intorno", "TESTO", "\t5\t", true, 5},
        {"zeri in coda", "TESTO", QByteArrayLiteral("12\0\0"), true, 12},
        {"lettera dopo", "TESTO", "12A", false, 0},
        {"lettera prima", "TESTO", "A12", false, 0},
        {"spazio in mezzo", "TESTO", "1 2", false, 0},
        {"solo il segno", "TESTO", "-", false, 0},
        {"due segni", "TESTO", "+-1", false, 0},
        {"due in apice", "TESTO", "\xb2", false, 0},
        {"diciotto cifre", "TESTO", "123456789012345678", true, 123456789012345678},
        {"diciotto con spazi davanti", "TESTO", "    123456789012345678", true, 123456789012345678},
        {"segno e diciassette cifre", "TESTO", "-12345678901234567", true, -12345678901234567},
        {"diciannove cifre", "TESTO", "1234567890123456789", false, 0},
        {"segno e diciotto cifre", "TESTO", "+123456789012345678", false, 0},
        {"numero intero", "NUMERO", "                  12", true, 12},
        {"numero con decimali nulli", "NUMERO", "               12.00", true, 12},
        {"numero con decimali", "NUMERO", "               12.50", false, 0},
        {"numero negativo", "NUMERO", "                 -40", true, -40},
        {"numero vuoto", "NUMERO", "                    ", false, 0},
        // The text of a double: the 17th digit is not the one stored.
        {"numero di diciassette cifre", "NUMERO", "   12345678901234567", true, 12345678901234568},
        {"numero di venti cifre", "NUMERO", "12345678901234567890", false, 0},
        {"data", "GIORNO", "20240101", false, 0},
    };
    db::Database base(cartella.path());
    db::Table t(&base, QStringLiteral("PROVA"));
    t.open();
    const std::vector<db::FieldDef> colonne = t.file().fields();
    {
        db::Transaction tx(base);
        for (const Caso &c : casi) {
            // The row starts as blanks over its full length, so the columns a case does not name
            // stay empty.
            QByteArray riga(t.file().recordLength(), ' ');
            const db::FieldDef &f = colonne[size_t(t.fieldByName(c.colonna).index())];
            // The bytes go in at the column's own offset and replace as many blanks, keeping the
            // record length. Writing them raw lets a cell hold NULs, the byte b2 or twenty figures
            // exactly as listed, without a conversion from a string or a double.
            riga.replace(f.offset, c.byte.size(), c.byte);
            t.append();
            t.setRowBytes(QByteArrayView(riga));
            t.post();
        }
        tx.commit();
    }
    // Rows were appended in the order of casi, so the cursor and the second loop advance together
    // and each row is checked against the case that wrote it.
    t.first();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_FALSE(t.eof());
        // No case expects -99, so a call that reports a number without storing it fails. When no
        // number is reported, what n holds is left unchecked.
        qint64 n = -99;
        EXPECT_EQ(NumeroArticolo(t.row(), t.fieldByName(c.colonna), n), c.numero);
        if (c.numero) {
            EXPECT_EQ(n, c.atteso);
        }
        t.next();
    }
}
