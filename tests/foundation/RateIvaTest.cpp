// Instalment plans from payment-term texts, and the VAT slots.
#include "Peers.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Iva.h"
#include "foundation/shared/Rate.h"
#include "foundation/shared/Routines.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace {

// The instalment tests pass a payment-term text, a document date and a total to CalcPianoRate,
// which returns the number of instalments and leaves their dates and amounts in the global arrays
// DataRata and ImportoRata, slots 1 to 4. The helpers beneath it, FindNumero and CalcScadenza, are
// checked alone, and then the whole calculation is compared with a second implementation in
// Python. The VAT tests feed AddIva and read the global slots 1 to 5, so each begins with
// AzzeraIva. Because the results and DecTot are globals, this fixture puts DecTot back to 2 around
// each of its tests.
class RateTest : public ::testing::Test {
  protected:
    void SetUp() override { DecTot = 2; }
    void TearDown() override { DecTot = 2; }
};

TEST_F(RateTest, PaymentTermsGiveTheirInstalments)
{
    // rate is the expected return value. date and importi hold one entry for each instalment,
    // counted from 0, while the global arrays count from 1.
    struct Caso {
        const char *pagamento;
        const char *data;
        double totale;
        int rate;
        std::vector<const char *> date;
        std::vector<double> importi;
    };
    // First row traced: 15/01/2024 plus 30, 60 and 90 days is 14/02, 15/03 and 14/04, and FM moves
    // each to its month end. Counts are looked for in rising order and the text is cut after each
    // match, so "GG 60 30" finds 30 first, loses the 60 before it and gives one instalment. In "GG
    // 300 30" the first "30" lies inside 300, so nothing is found.
    const Caso casi[] = {
        {"RIBA 30 60 90 GG FM",
         "15/01/2024",
         1000.00,
         3,
         {"29/02/2024", "31/03/2024", "30/04/2024"},
         {333.33, 333.33, 333.34}},
        {"30/60 GG DF", "31/01/2023", 200, 2, {"02/03/2023", "01/04/2023"}, {100, 100}},
        {"60 GG", "01/03/2024", 100.01, 1, {"30/04/2024"}, {100.01}},
        {"GG 30 60 90", "10/12/2023", 90, 3, {"09/01/2024", "08/02/2024", "09/03/2024"}, {30, 30, 30}},
        {"GG 60 30", "01/01/2024", 50, 1, {"31/01/2024"}, {50}},
        {"Rimessa Diretta", "01/01/2024", 50, 0, {}, {}},
        {"Acconto", "01/01/2024", 50, 0, {}, {}},
        {"BONIFICO 5 GG", "01/01/2024", 50, 0, {}, {}},
        {"GG 300 30", "01/01/2024", 50, 0, {}, {}},
        {"GG 300 30 45", "01/01/2024", 50, 1, {"15/02/2024"}, {50}}, // 45 stands alone
        {"RIBA 30 GG F.M.", "30/01/2024", 10, 1, {"29/02/2024"}, {10}},
        {"RIBA 30 GG FM", "31/01/2024", 10, 1, {"31/03/2024"}, {10}},
        {"RIBA 30 GG FM", "30/01/2100", 10, 1, {"31/03/2100"}, {10}}, // 2100 is not leap
        {"RIBA 30 GG FM", "30/01/2000", 10, 1, {"29/02/2000"}, {10}}, // 2000 is
        {"30 giorni", "15/06/2024", 10, 1, {"15/07/2024"}, {10}},
        {"gg 30 60 90 120 150",
         "01/01/2025",
         1000,
         4,
         {"31/01/2025", "02/03/2025", "01/04/2025", "01/05/2025"},
         {250, 250, 250, 250}},
        {"GG 30 60 90 120",
         "01/01/2025",
         100,
         4,
         {"31/01/2025", "02/03/2025", "01/04/2025", "01/05/2025"},
         {25, 25, 25, 25}},
        {"GG 181", "01/01/2025", 10, 0, {}, {}}, // no count beyond 180
        {"GG 180", "01/01/2025", 10, 1, {"30/06/2025"}, {10}},
        {"RIBA 30 60 GG", "31/02/2024", 10, 0, {}, {}}, // invalid date
        {"RIBA 30 60 GG", "", 10, 0, {}, {}},
        {"RIBA 30 GG", "15/01/99", 10, 1, {"14/02/2099"}, {10}}, // two-digit year: 2099
    };
    for (const Caso &c : casi) {
        for (int k = 1; k <= 4; ++k) { // leftovers of a previous document must go
            DataRata[k] = "01/01/1990";
            ImportoRata[k] = 7;
        }
        SCOPED_TRACE(c.pagamento + std::string(" ") + c.data);
        ASSERT_EQ(CalcPianoRate(c.pagamento, c.data, c.totale), c.rate);
        // All four slots are read, not just the used ones: those past the count must come back as
        // an empty date and a zero amount.
        for (int k = 1; k <= 4; ++k) {
            const bool usata = k <= c.rate;
            EXPECT_EQ(DataRata[k], usata ? QString(c.date[k - 1]) : QString()) << k;
            EXPECT_DOUBLE_EQ(ImportoRata[k], usata ? c.importi[k - 1] : 0.0) << k;
        }
    }
}

TEST_F(RateTest, LastInstalmentTakesTheRounding)
{
    ASSERT_EQ(CalcPianoRate("30 60 GG", "01/01/2024", 100.01), 2);
    EXPECT_EQ(FormatNumero(ImportoRata[1], 2), "50,01"); // 50.005 is stored just above the half
    EXPECT_EQ(FormatNumero(ImportoRata[2], 2), "50,00");
    EXPECT_EQ(Arrotonda(ImportoRata[1] + ImportoRata[2], 2), 100.01);

    // With three decimals each share of 100 is 33.333 and the last instalment becomes 33.334, so
    // the rounding follows DecTot.
    DecTot = 3;
    ASSERT_EQ(CalcPianoRate("30 60 90 GG", "01/01/2024", 100), 3);
    EXPECT_DOUBLE_EQ(ImportoRata[1], 33.333);
    EXPECT_DOUBLE_EQ(ImportoRata[3], 100 - 2 * 33.333);
}

TEST_F(RateTest, FindNumeroLooksAtTheFirstOccurrenceOnly)
{
    // The second value is the lowest number to try; the search climbs from there to 180. A number
    // counts only if no digit touches it, so "1800" gives 0 while the letters in "RIBA30GG" do no
    // harm.
    const std::tuple<const char *, int, int> casi[] = {
        {"GG 300 30", 7, 0}, {"GG 60 30", 7, 30}, {"GG 60 30", 31, 60}, {"RIBA30GG", 7, 30},
        {"30 GG", 181, 0},   {"", 7, 0},          {"7", 7, 7},          {"GG 5", 7, 0},
        {"A 180 B", 7, 180}, {"1800", 7, 0},
    };
    for (const auto &[testo, inizio, atteso] : casi)
        EXPECT_EQ(FindNumero(testo, inizio), atteso) << testo << " " << inizio;
}

TEST_F(RateTest, DueDatesCountDayByDay)
{
    // Years below 100 gain 2000 and years from 100 to 1999 gain 100 before the days are added:
    // 1999 becomes 2099 and 24 becomes 2024. The 365 days from 01/03/2023 stop at 29/02/2024
    // because the leap day is counted.
    EXPECT_EQ(CalcScadenza(30, false, QDate(2023, 12, 10)), "09/01/2024");
    EXPECT_EQ(CalcScadenza(0, true, QDate(2024, 2, 3)), "29/02/2024");
    EXPECT_EQ(CalcScadenza(365, false, QDate(2023, 3, 1)), "29/02/2024");
    EXPECT_EQ(CalcScadenza(30, false, QDate(1999, 1, 15)), "14/02/2099");
    EXPECT_EQ(CalcScadenza(30, false, QDate(24, 1, 15)), "14/02/2024");
}

// The due dates computed again by Python's datetime and calendar from the same rule, on a few
// hundred generated terms and dates.
TEST_F(RateTest, DueDatesAgreeWithPython)
{
    // The fixed seed gives the same terms on each run of a build, so a failing row can be
    // reproduced.
    std::mt19937 gen(20240115);
    auto pick = [&](const std::vector<QString> &v) { return v[gen() % v.size()]; };
    const std::vector<QString> prefissi{"", "RIBA ", "RB ", "BONIFICO ", "RIMESSA DIRETTA ", "Ri.Ba. "};
    // "G.G." and the empty entry contain neither GG nor GIORN, so those terms must give no
    // instalments.
    const std::vector<QString> giorni{"GG", "gg", "GIORNI", "giorni", "G.G.", ""};
    const std::vector<QString> fine{"", " FM", " F.M.", " DF", " D.F.", " fm"};
    // The empty separator runs counts together: 30 and 60 become "3060", where neither stands
    // alone.
    const std::vector<QString> sep{" ", "/", "-", " - ", ""};
    // 5 is below the lowest accepted count, 7, and the values from 181 up are above the highest,
    // 180.
    const std::vector<int> conti{5, 7, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180, 181, 200, 300, 600};

    QStringList righe;
    for (int i = 0; i < 400; ++i) {
        QString t = pick(prefissi);
        // Up to five counts, one more than the four instalments a plan can hold.
        const int n = 1 + int(gen() % 5);
        for (int k = 0; k < n; ++k)
            t += (k ? pick(sep) : QString()) + QString::number(conti[gen() % conti.size()]);
        t += QLatin1Char(' ') + pick(giorni) + pick(fine);
        // Century years and leap years weigh more: that is where the day count can go wrong.
        const int speciali[] = {1900, 1999, 2000, 2023, 2024, 2099, 2100, 2200, 2400};
        const int anno = (gen() % 2) ? speciali[gen() % 9] : 1990 + int(gen() % 111);
        const QDate d = QDate(anno, 1, 1).addDays(gen() % 366);
        const double totale = double(gen() % 1000000) / 100.0;
        righe << t + QLatin1Char('\t') + TestoData(d) + QLatin1Char('\t') + TestoNumero(totale);
    }

    // Each input line gives one output line: the count, the dates, then the amounts. For three
    // instalments of 100, q is 33.33 and the last amount is 100 - 2 * 33.33.
    const QString script = QStringLiteral(R"PY(
import sys, re, calendar, datetime

def find_numero(t, start):
    for n in range(start, 181):
        m = re.search(re.escape(str(n)), t)
        if m and not re.match(r'\d', t[m.start()-1:m.start()] or 'x') and not re.match(r'\d', t[m.end():m.end()+1] or 'x'):
            return n
    return 0

def scadenza(days, fm, d):
    y = d.year + (2000 if d.year < 100 else 100 if d.year < 2000 else 0)
    r = datetime.date(y, d.month, d.day) + datetime.timedelta(days=days)
    if fm:
        r = r.replace(day=calendar.monthrange(r.year, r.month)[1])
    return r.strftime('%d/%m/%Y')

for line in sys.stdin.read().splitlines():
    term, data, total = line.split('\t')
    total = float(total)
    d = datetime.datetime.strptime(data, '%d/%m/%Y').date()
    t = term.upper()
    out = []
    if 'GG' in t or 'GIORN' in t:
        fm = 'FM' in t or 'F.M.' in t
        prev = 6
        while len(out) < 4:
            n = find_numero(t, prev + 1)
            if not n:
                break
            out.append(scadenza(n, fm, d))
            t = t[t.find(str(n)) + len(str(n)):]
            prev = n
    k = len(out)
    amounts = []
    if k == 1:
        amounts = [total]
    elif k > 1:
        q = float('%.2f' % (total * [0, 0, 0.5, 1.0 / 3.0, 0.25][k]))
        amounts = [q] * (k - 1) + [total - (k - 1) * q]
    print('|'.join([str(k)] + out + [repr(a) for a in amounts]))
)PY");
    const peers::Result r = peers::python(script, {}, righe.join(QLatin1Char('\n')).toUtf8());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList attesi = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Results are paired with terms by position, so the two lists must have equal length.
    ASSERT_EQ(attesi.size(), righe.size());

    int conRate = 0;
    for (int i = 0; i < righe.size(); ++i) {
        const QStringList c = righe[i].split(QLatin1Char('\t'));
        const int n = CalcPianoRate(c[0], c[1], c[2].toDouble());
        // Same layout as the Python line: the count at 0, dates at 1 to n, amounts at n + 1 to 2n.
        QStringList noi{QString::number(n)};
        for (int k = 1; k <= n; ++k)
            noi << DataRata[k];
        for (int k = 1; k <= n; ++k)
            noi << QString::fromStdString([&] {
                // Seventeen significant digits bring a double back unchanged, so the amounts can
                // be compared exactly.
                char b[64];
                std::snprintf(b, sizeof b, "%.17g", ImportoRata[k]);
                return std::string(b);
            }());
        // Python's repr is the shortest text; compare the values, not the texts.
        const QStringList loro = attesi[i].split(QLatin1Char('|'));
        // This must stop the test on a mismatch, since the loops below index both lists up to 2n.
        ASSERT_EQ(loro.size(), noi.size()) << righe[i].toStdString() << " -> " << attesi[i].toStdString();
        for (int k = 0; k <= n; ++k)
            EXPECT_EQ(noi[k], loro[k]) << righe[i].toStdString();
        for (int k = 1; k <= n; ++k)
            EXPECT_EQ(noi[n + k].toDouble(), loro[n + k].toDouble()) << righe[i].toStdString();
        conRate += n > 0;
    }
    EXPECT_GT(conRate, 100); // the generator must reach the interesting cases
}

TEST(IvaTest, FiveRatesFillFourSlotsAndTheOverflow)
{
    AzzeraIva();
    // The second 22 joins slot 1. The rate 0 is the fifth distinct one and finds slots 1 to 4
    // taken, so it goes to slot 5, whose rate reads 99.
    for (double r : {22.0, 10.0, 4.0, 22.0, 5.0, 0.0})
        AddIva(100, r);
    const double aliquote[] = {22, 10, 4, 5, 99};
    const double imponibili[] = {200, 100, 100, 100, 100};
    const double imposte[] = {44, 10, 4, 5, 0};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(IvaAliquota[k], aliquote[k - 1]) << k;
        EXPECT_DOUBLE_EQ(IvaImponibile[k], imponibili[k - 1]) << k;
        EXPECT_DOUBLE_EQ(IvaImposta[k], imposte[k - 1]) << k;
    }
}

TEST(IvaTest, ZeroIgnoredNegativeAddedOverflowGathersEveryOtherRate)
{
    AzzeraIva();
    // A zero amount claims no slot, so the rate stays at -1.
    AddIva(0, 22);
    EXPECT_EQ(IvaAliquota[1], -1);
    AddIva(-50, 22);
    AddIva(150, 22);
    EXPECT_EQ(IvaAliquota[1], 22);
    EXPECT_DOUBLE_EQ(IvaImponibile[1], 100);
    EXPECT_DOUBLE_EQ(IvaImposta[1], 22);
    // 10, 4 and 5 take slots 2 to 4; the 0 and both 21s gather in slot 5, giving a base of 30 and
    // a tax of 0 + 2.1 + 2.1.
    for (double r : {10.0, 4.0, 5.0, 0.0, 21.0, 21.0})
        AddIva(10, r);
    EXPECT_EQ(IvaAliquota[5], 99);
    EXPECT_DOUBLE_EQ(IvaImponibile[5], 30);
    EXPECT_DOUBLE_EQ(IvaImposta[5], 10 * 0.21 * 2); // each at its own rate
    AddIva(0.1, 10);                                // an existing rate still goes to its own slot
    EXPECT_DOUBLE_EQ(IvaImponibile[2], 10.1);
    AzzeraIva();
    for (int k = 1; k <= 5; ++k) {
        // An empty slot holds -1 because 0 is a real VAT rate.
        EXPECT_EQ(IvaAliquota[k], -1);
        EXPECT_EQ(IvaImponibile[k], 0);
        EXPECT_EQ(IvaImposta[k], 0);
    }
}

} // namespace
