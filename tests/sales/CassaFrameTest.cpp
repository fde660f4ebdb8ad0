// Frames, checks and number texts of the register records, against values worked out by hand.
#include "CassaHarness.h"
#include "sales/register/CashRegister.h"
#include "sales/register/CassaText.h"
#include "sales/register/DataprocessDriver.h"
#include "sales/register/ElaDriver.h"
#include "sales/register/MwcrDriver.h"
#include "sales/register/OptimaDriver.h"
#include "sales/register/RchDriver.h"
#include "sales/register/RegisterIo.h"

#include <gtest/gtest.h>

using namespace cassa;

namespace {

// Checks the bytes the register drivers build, mostly without a simulated register: frames and
// their check characters, number and department texts, and the cleaning of descriptions. The later
// tests run one-line sales, either tick by tick over ScriptedIo or to the end through runCassa, to
// pin down timing, the rounding of quantities, closing records and driver options.
QByteArray hex(const QByteArray &b)
{
    return b.toHex(' ');
}

// A line that answers every write at once and records what was written; lets a test count ticks.
class ScriptedIo : public RegisterIo {
  public:
    int inputQueued() override { return static_cast<int>(queued.size()); }
    QByteArray read(int maxBytes) override
    {
        // Hands out at most maxBytes and removes exactly what was handed out, so an emptied queue
        // shows that the driver has read the reply.
        const QByteArray b = queued.left(maxBytes);
        queued.remove(0, b.size());
        return b;
    }
    // Puts nothing in queued: the test itself has to supply the bytes the driver is to read.
    bool write(const QByteArray &bytes) override
    {
        writes.push_back(bytes);
        return true;
    }
    QByteArray queued;
    std::vector<QByteArray> writes;
};

// The amount is after discount and not rounded, but the cash tendered is before discount: 3 x 1,20
// less 7,5% gives an amount of 3,33 and 3,60 tendered.
CassaSale oneLine(double q, double p, double sc, const QString &dep = QStringLiteral("2"))
{
    CassaSale s;
    s.lines.push_back({QStringLiteral("PANE"), q, p, sc, q * p * (1 - sc / 100), 4, dep, false});
    s.tendered = q * p;
    return s;
}

} // namespace

TEST(CassaFrame, OlivettiFramesCarryLengthBytesAndTheByteSum)
{
    // The length byte is 0x20 plus the field length, so 4 characters give 0x24, "$". The sum
    // covers the length bytes and the text but not the enclosing control bytes: 36 + 49 + 51 + 50
    // + 50 = 236, written as the four hex digits 00EC.
    EXPECT_EQ(ElaDriver::frame(ElaDriver::lengthField("1322")), QByteArray("\x02$132200EC\x03"));
    const QByteArray payment =
        ElaDriver::lengthField("1329") + ElaDriver::lengthField("20,00") + ElaDriver::lengthField("CONTANTI");
    EXPECT_EQ(ElaDriver::frame(payment), QByteArray("\x02$1329%20,00(CONTANTI048E\x03"));
    const QByteArray item = ElaDriver::lengthField("1325") + ElaDriver::lengthField("7,00") +
                            ElaDriver::lengthField("PANE") + ElaDriver::lengthField("22") +
                            ElaDriver::lengthField("3,50 x 2") + ElaDriver::lengthField("0");
    EXPECT_EQ(item, QByteArray("$1325$7,00$PANE\"22(3,50 x 2!0"));
    EXPECT_EQ(item.size(), 29);
    EXPECT_EQ(ElaDriver::frame(item), "\x02" + item + "05CB\x03");
    EXPECT_EQ(ElaDriver::frame(ElaDriver::lengthField("912") + ElaDriver::lengthField("1")),
              QByteArray("\x02#912!10111\x03"));
}

TEST(CassaFrame, DataprocessAndHtlChecks)
{
    // Sequence 00 and the record V121700: 48+48 + 86+49+50+49+55+48+48 = 481, so 81.
    EXPECT_EQ(DataprocessDriver::frame(0, "V121700"), QByteArray("\x02"
                                                                 "00V12170081\x03"));
    // The sequence digits "00" (96) and a record of 1138 add up to 1234: check digits 34.
    QByteArray rec(9, 'z');
    // Nine "z" make 9 x 122 = 1098, so the tenth byte has to be 40 to reach 1138.
    rec += char(1138 - 9 * 122);
    EXPECT_EQ(DataprocessDriver::frame(0, rec).right(3), QByteArray("34\x03"));
    // The sequence keeps two digits: 101 goes out as 01, and the frame does not grow.
    EXPECT_EQ(DataprocessDriver::frame(101, "X").mid(1, 2), QByteArray("01"));

    // HTL: a byte sum of 0x1A5 gives c = 0x5A, sent as ":" and "5".
    QByteArray sum1a5(3, char(0x7F));
    // Three bytes of 0x7F make 0x17D, and the last one, 0x28, brings the sum to 0x1A5. Its low
    // byte 0xA5 is inverted to 0x5A and sent low half first, each half added to 0x30: 0xA becomes
    // 0x3A, ":", and 5 becomes "5".
    sum1a5 += char(0x1A5 - 3 * 0x7F);
    EXPECT_EQ(OptimaDriver::check(sum1a5), QByteArray(":5"));
    const QByteArray f = OptimaDriver::frame(1, "CC00000002000");
    EXPECT_EQ(f.left(16), QByteArray("\x02"
                                     "CC0000000200001"));
    // The sequence digits follow the record and count in the check; the leading control byte does
    // not.
    EXPECT_EQ(f.mid(16, 2), OptimaDriver::check("CC0000000200001"));
}

TEST(CassaFrame, RchKeysAndBcc)
{
    EXPECT_EQ(RchDriver::keys(QStringLiteral("2,5")), QByteArray("120210461205"));
    EXPECT_EQ("u1067" + RchDriver::keys(numberText(12.5)) + "1015", QByteArray("u1067120112021046120510"
                                                                               "15"));
    // The check is the XOR from STX to ETX, both included. The characters of p110 give 0x40, and
    // STX with ETX turns that into 0x41, "A". The address 01 before STX stays out; counting it
    // would give 0x40.
    EXPECT_EQ(RchDriver::selection("p110").back(), 'A');
    EXPECT_EQ(RchDriver::selection("p100").back(), '@');
    EXPECT_EQ(RchDriver::data("u10351001\x19").back(), 'j');
    // The literals are split because a hex escape in C++ takes in all the hex digits that follow:
    // unsplit, "\x0401" would be one escape.
    EXPECT_EQ(hex(RchDriver::selection("p110")), hex(QByteArray("\x04"
                                                                "01\x02p110\x03"
                                                                "A")));
    EXPECT_EQ(hex(RchDriver::data("r")), hex(QByteArray("\x01"
                                                        "0100\x02r\x03s")));
}

TEST(CassaFrame, NumbersAndTextsOfTheRecords)
{
    struct NumberCase {
        double v;
        const char *number, *amount, *whole, *z7;
    };
    // The 2.5 row shows a half rounded up to 3, and 0.1 + 0.2 that binary residue does not reach
    // the text. Padding counts the sign as a character and puts the zeros before it, giving
    // 00000-5, and a number longer than the width is kept whole, as with 12345678.
    const NumberCase numbers[] = {
        {1500, "1500", "1500,00", "1500", "0001500"},
        {2.5, "2,5", "2,50", "3", "0000003"},
        {0.1 + 0.2, "0,3", "0,30", "0", "0000000"},
        {2.675 * 100, "267,5", "267,50", "268", "0000268"},
        {-5, "-5", "-5,00", "-5", "00000-5"},
        {12345678, "12345678", "12345678,00", "12345678", "12345678"},
    };
    for (const auto &c : numbers) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(numberText(c.v), QString::fromLatin1(c.number));
        EXPECT_EQ(amountText(c.v), QString::fromLatin1(c.amount));
        EXPECT_EQ(wholeText(c.v), QString::fromLatin1(c.whole));
        EXPECT_EQ(zeroPadded(c.v, 7), QString::fromLatin1(c.z7));
    }
    EXPECT_EQ(dept2(QStringLiteral("4")), QStringLiteral("04"));
    EXPECT_EQ(dept2(QStringLiteral("0")), QStringLiteral("00"));
    EXPECT_EQ(dept2(QStringLiteral("12")), QStringLiteral("12"));
    // No department is not the same as department 0: blank becomes 01, while "0" stays 00.
    EXPECT_EQ(dept2({}), QStringLiteral("01"));
    EXPECT_EQ(MwcrDriver::department(QStringLiteral("12")), QByteArray("R1"));
    EXPECT_EQ(MwcrDriver::department(QStringLiteral("0")), QByteArray("R0"));
    EXPECT_EQ(MwcrDriver::department({}), QByteArray("R1"));

    // Cleaned before cut: control bytes and the family's delimiters become blanks; on a 7-bit
    // line so do the letters a 7-bit line would strip.
    EXPECT_EQ(field(QStringLiteral("\"A\"\x02\x03\r\nB"), 6, false, "\"", false), QByteArray(" A    "));
    EXPECT_EQ(field(QStringLiteral("CAFFÈ €"), 10, true, {}, false), QByteArray("CAFF\xC8 \x80   "));
    EXPECT_EQ(field(QStringLiteral("CAFFÈ €"), 10, true, {}, true), QByteArray("CAFF             ").left(10));
    // Without padding the two characters stay two although 29 are allowed, and "!" is kept because
    // it was not named as a delimiter.
    EXPECT_EQ(field(QStringLiteral("!5"), 29, false, {}, false), QByteArray("!5"));
}

// Driven by hand because the number of ticks between two writes is what counts. The reply takes
// two ticks to be accepted, one to see the byte count and one to find it unchanged; then three
// ticks pass without a write and the fourth sends the discount.
TEST(CassaFrame, KabelSendsTheDiscountOnTheFourthTickAfterTheReply)
{
    ScriptedIo io;
    CassaSale sale = oneLine(3, 1.20, 7.5);
    auto driver = CashRegister::makeDriver(5, io, sale, {});
    ASSERT_EQ(driver->tick(), CassaDriver::State::Running); // the item goes out
    ASSERT_EQ(io.writes.size(), 1u);
    EXPECT_EQ(io.writes[0], QByteArray("\x02"
                                       "3 x 120 \"PANE\" X\x03"));
    io.queued = QByteArray(1, ACK);
    driver->tick(); // the count is seen
    driver->tick(); // unchanged: the reply is read
    ASSERT_TRUE(io.queued.isEmpty());
    for (int tick = 1; tick <= 3; ++tick) {
        driver->tick();
        EXPECT_EQ(io.writes.size(), 1u) << tick;
    }
    driver->tick();
    ASSERT_EQ(io.writes.size(), 2u);
    // The discount has a decimal point here, while this family's quantities carry a comma, as in
    // "2,5 x 120".
    EXPECT_EQ(io.writes[1], QByteArray("\x02"
                                       "A 7.5 B\x03"));
}

TEST(CassaFrame, MwcrCarriesRoundedHundredthsIntoTheWholePart)
{
    struct Case {
        double q;
        QStringList keyed;
    };
    // The quantity has to be rounded to hundredths before it is split: 2.999 becomes 300
    // hundredths and is keyed as 3, where splitting first would leave 2 and 100 hundredths. 0.995
    // and 1.004 are still keyed as 1, although a quantity of exactly 1 has no key in the fixture
    // sale.
    const Case cases[] = {
        {2.05, {"KX2. ", "KX05* "}}, {2.5, {"KX2. ", "KX50* "}}, {2.999, {"KX3* "}},
        {0.995, {"KX1* "}},          {1.004, {"KX1* "}},         {3, {"KX3* "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.q);
        const CassaRun run = runCassa(6, oneLine(c.q, 3.00, 0));
        ASSERT_EQ(run.state, CassaDriver::State::Done) << run.error.toStdString();
        const QStringList expected =
            QStringList{"KXDT"} + c.keyed + QStringList{"KX300R2 PANE", "KXT1", "KXAT"};
        EXPECT_EQ(run.transcript, expected);
    }
}

// With calcResto the closing record carries the 20,00 tendered as 2000 hundredths, "2000H1T";
// without it just "1T" is sent and the amount is left out.
TEST(CassaFrame, SaremaClosingWithAndWithoutTheCashAsked)
{
    CassaSale sale = oneLine(2, 1.50, 0, QStringLiteral("3"));
    sale.tendered = 20;
    sale.calcResto = true;
    EXPECT_EQ(runCassa(7, sale).transcript, (QStringList{"a", "\"PANE\"2*150H3R", "2000H1T"}));
    sale.calcResto = false;
    EXPECT_EQ(runCassa(7, sale).transcript, (QStringList{"a", "\"PANE\"2*150H3R", "1T"}));
}

// On a line that drops the eighth bit, È (0xC8) would arrive as 0x48, an "H", and print as CAFFH;
// a blank is sent in its place.
TEST(CassaFrame, SevenBitLinesGetNoLettersTheLineWouldStrip)
{
    CassaSale sale = oneLine(1, 2.00, 0);
    sale.lines[0].description = QStringLiteral("CAFFÈ");
    DriverOptions sevenBit;
    sevenBit.sevenBit = true;
    const CassaRun run = runCassa(5, sale, {}, sevenBit, 2);
    EXPECT_EQ(run.state, CassaDriver::State::Done);
    EXPECT_EQ(run.transcript, (QStringList{"200 \"CAFF \" X", "="}));
}

// A short timeout option must not cut off a sale that the register answers normally. The 4 in the
// item record is the VAT rate of oneLine, whose department 2 does not appear in this family's
// records.
TEST(CassaFrame, OlivettiGoesOnWhateverTheTimeoutSetting)
{
    DriverOptions options;
    options.timeout = 5; // a hand-edited TIMEOUT
    const CassaRun run = runCassa(1, oneLine(2, 3.50, 0), {}, options);
    EXPECT_EQ(run.state, CassaDriver::State::Done) << run.error.toStdString();
    EXPECT_EQ(run.transcript, (QStringList{"1322", "1325|7,00|PANE|4|3,50 x 2|0", "1332",
                                           "1329|7,00|CONTANTI", "1323", "912|1"}));
}
