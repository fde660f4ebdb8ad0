// Each register family takes the fixture sale from the link over a pseudo-terminal; the simulated
// register decodes what it received and the transcript must match the family's table.
#include "CassaHarness.h"

#include <gtest/gtest.h>

namespace {

using State = cassa::CassaDriver::State;

// Runs one fixture sale through the drivers of register families 1 to 7 and compares what the
// simulated register decoded with a table of expected records. The same tables serve the fault
// runs: a fault that can be read through must still give the full transcript, while the others
// must end in the Failed state with a known message and a shorter transcript. A last test pins how
// many ticks family 1 waits for a silent register.
struct FamilyCase {
    int marca;
    QStringList transcript;
};

// One string with line breaks lets a failed comparison show the records that differ as a
// line-by-line diff.
std::string join(const QStringList &l)
{
    return l.join(QLatin1Char('\n')).toStdString();
}

// One long description cut to 14, 16, 20, 29 and 60 characters, the number in each name being its
// length. In L14 the quotation mark is already a blank, because family 5 puts the description
// itself between quotation marks.
const QString L14 = QStringLiteral("FORMAGGIO  PAR");
const QString L16 = QStringLiteral("FORMAGGIO \"PARMI");
const QString L20 = QStringLiteral("FORMAGGIO \"PARMIGIAN");
const QString L29 = QStringLiteral("FORMAGGIO \"PARMIGIANO\" REGGIA");
const QString L60 = QStringLiteral("FORMAGGIO \"PARMIGIANO\" REGGIANO STAGIONATO 24 MESI CONFEZION");

// The entries must stay in the order of marca, from 1 to 7 without gaps, because the fault test
// finds a table by the index marca - 1.
std::vector<FamilyCase> familyCases()
{
    // The same line looks different per family. Line A, 2,5 pieces at 1,20, is the amount 3,00
    // with the text "1,20 x 2,5" for family 1, but 0002500 thousandths and 120 hundredths for
    // family 2, and the keys "2." and "50*" for family 6. Family 1 sends the VAT rate (10 for A)
    // where the others send the department (0 for A). A line without a department goes out as 01
    // or 1, as SERVIZIO CAFFÈ shows. In family 4 a digit d is keyed as 120d and the comma as 1046.
    return {
        {1,
         {"1322", "1325|3,20|PANE|4||0", "1325|10,00|" + L29 + "|22|5,00 x 2|0", "1327|1,00|10%",
          "1325|3,00|A|10|1,20 x 2,5|0", "1325|1,20|MELE GOLDEN|4||0", "1325|2,00|SERVIZIO CAFFÈ|0||0",
          "1325|0,00|OMAGGIO !5|22||0", "1327|0,00|5%", "1332", "1329|20,00|CONTANTI", "1323", "912|1"}},
        {2,
         {"V121700", "ACK", "V1003|PANE            |0001000|000000320|04",
          "V1004|" + L16 + "|0002000|000000500|12", "V1023001000", "ACK",
          "V1005|A               |0002500|000000120|00", "V1005|MELE GOLDEN     |0000500|000000240|04",
          "V1003|SERVIZIO CAFFÈ  |0001000|000000200|01", "V1003|OMAGGIO !5      |0001000|000000000|04",
          "V1023000500", "ACK", "V103600000002000", "ACK", "ACK"}},
        {3,
         {"RS00|04|00000320|000001000|PANE|010", "ACK 50", "RS00|12|00000500|000002000|" + L60 + "|000",
          "ACK 51", "CP00000001000", "ACK 52", "RS00|00|00000120|000002500|A|000", "ACK 53",
          "RS00|04|00000240|000000500|MELE GOLDEN|000", "ACK 54",
          "RS00|01|00000200|000001000|SERVIZIO CAFFÈ|010", "ACK 55",
          "RS00|04|00000000|000001000|OMAGGIO !5|010", "ACK 56", "CP00000000500", "ACK 57", "CC00000002000",
          "ACK 58"}},
        {4,
         {// quantity 1, no discount
          "select p110", "poll", "ACK", "sale|PANE                |00000320|04",
          // quantity 2 keyed first, then the sale, then the discount keyed
          "select p100", "poll", "ACK", "data u12021053", "EOT", "select p110", "poll", "ACK",
          "sale|" + L20 + "|00000500|12", "select p100", "poll", "ACK", "data u1067120112001015", "EOT",
          // 2,5 and 0,5
          "select p100", "poll", "ACK", "data u1202104612051053", "EOT", "select p110", "poll", "ACK",
          "sale|A                   |00000120|00", "select p100", "poll", "ACK", "data u1200104612051053",
          "EOT", "select p110", "poll", "ACK", "sale|MELE GOLDEN         |00000240|04",
          // free line, then the zero line with its discount
          "select p110", "poll", "ACK", "sale|SERVIZIO CAFFÈ      |00000200|01", "select p110", "poll", "ACK",
          "sale|OMAGGIO !5          |00000000|04", "select p100", "poll", "ACK", "data u106712051015", "EOT",
          // payment
          "select p100", "poll", "ACK", "data u10351001", "EOT"}},
        {5,
         {"320 \"PANE\" X", "2 x 500 \"" + L14 + "\" X", "A 10 B", "2,5 x 120 \"A\" X",
          "0,5 x 240 \"MELE GOLDEN\" X", "200 \"SERVIZIO CAFFÈ\" X", "0 \"OMAGGIO !5\" X", "A 5 B", "="}},
        {6,
         {"KXDT", "KX320R4 PANE", "KX2* ", "KX500R1 " + L16, "KX- ", "KX10% ", "KX2. ", "KX50* ", "KX120R0 A",
          "KX0. ", "KX50* ", "KX240R4 MELE GOLDEN", "KX200R1 SERVIZIO CAFFÈ", "KX0R4 OMAGGIO !5", "KX- ",
          "KX5% ", "KXT1", "KXAT"}},
        {7,
         {"a", "\"PANE\"320H4R",
          "\"FORMAGGIO  PARMIGIANO  REGGIANO STAGIONATO 24 MESI CONFEZIONE SOTTOVUOTO\"2*500H12R", "10*1M",
          "\"A\"2,5*120H0R", "\"MELE GOLDEN\"0,5*240H4R", "\"SERVIZIO CAFFÈ\"200HR", "0H3M", "2000H1T"}},
    };
}

} // namespace

TEST(CassaDriver, EachFamilyReceivesTheFixtureSaleAsItsTableSays)
{
    for (const FamilyCase &c : familyCases()) {
        SCOPED_TRACE(c.marca);
        const CassaRun run = runCassa(c.marca, fixtureSale());
        // This ends the whole test, not just the current family: without an open line the checks
        // below would mean nothing.
        ASSERT_TRUE(run.opened);
        EXPECT_EQ(run.state, State::Done) << run.error.toStdString();
        EXPECT_TRUE(run.problems.isEmpty()) << join(run.problems);
        EXPECT_EQ(join(run.transcript), join(c.transcript));
    }
}

// The expected outcome follows from the error text of each case: empty means the fault must be
// overcome, anything else means the run must stop with that text in its message.
TEST(CassaDriver, FaultsEndTheRunWithAMessageOrAreReadThrough)
{
    const QString silence = QStringLiteral("Il Reg. di Cassa non risponde!");
    const QString nak = QStringLiteral("(NAK)");
    const QString invalid = QStringLiteral("Risposta non valida");
    struct Case {
        int marca;
        SimFault fault;
        QString error; // empty: the run completes with the family's full transcript
    };
    std::vector<Case> cases;
    // Four cases for each of the 7 families make 28; the five added below bring the total to 33.
    for (int marca = 1; marca <= 7; ++marca) {
        cases.push_back({marca, {SimFault::Silence, 0}, silence});
        cases.push_back({marca, {SimFault::Silence, 3}, silence});
        cases.push_back({marca, {SimFault::Nak, 2}, nak});
        cases.push_back({marca, {SimFault::Dribble}, {}});
    }
    // The framed families: answers that arrive together are counted one by one, and an answer
    // that stops half way is waited for to its end.
    cases.push_back({2, {SimFault::Merge}, {}});
    cases.push_back({3, {SimFault::Merge}, {}});
    cases.push_back({2, {SimFault::Split}, {}});
    cases.push_back({3, {SimFault::Split}, {}});
    // An HTL answer too short to hold the sequence digits it must echo.
    cases.push_back({3, {SimFault::ShortReply}, invalid});

    const auto tables = familyCases();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "marca " << c.marca << " fault " << c.fault.kind << " at " << c.fault.at);
        const CassaRun run = runCassa(c.marca, fixtureSale(), c.fault);
        ASSERT_TRUE(run.opened);
        // Checked for the faulty runs too: a disturbed answer must not lead the driver to send
        // something the register side reports as a problem.
        EXPECT_TRUE(run.problems.isEmpty()) << join(run.problems);
        if (c.error.isEmpty()) {
            EXPECT_EQ(run.state, State::Done) << run.error.toStdString();
            EXPECT_EQ(join(run.transcript), join(tables[c.marca - 1].transcript));
        } else {
            EXPECT_EQ(run.state, State::Failed);
            // The message may hold more than the expected words, so they are searched for and not
            // compared whole.
            EXPECT_TRUE(run.error.contains(c.error)) << run.error.toStdString();
            // Nothing past the point of failure reached the register.
            EXPECT_LT(run.transcript.size(), tables[c.marca - 1].transcript.size());
        }
    }
}

// The fault test checks the message but not how long the wait took; here a changed wait shows up
// as another tick count.
TEST(CassaDriver, OlivettiGivesUpAfterTwoHundredAndOneSilentTicks)
{
    const CassaRun run = runCassa(1, fixtureSale(), {SimFault::Silence, 0});
    EXPECT_EQ(run.state, State::Failed);
    EXPECT_EQ(run.ticks + 1, 202); // the tick after the 201st silent one
    // One entry means that neither a second copy of the opening record nor any later record was
    // received.
    EXPECT_EQ(run.transcript, QStringList{QStringLiteral("1322")});
}
