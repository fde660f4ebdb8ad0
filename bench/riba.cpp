// bench_riba: the bank-receipt file of "Ri. Ba." on the ten-year archive, median of five:
//   "riba"   10,000 instalments of the archive's latest invoices by bank receipt, credit notes netted,
//            checked, built and written to the file                                        (< 1 s)
// The yardstick is /usr/bin/python3 with python3-dbfread reading the same VENDITE and applying the
// same selection and netting (timed inside Python, run once); it must find the same number of
// receipts and the same total.
#include "platform/Schermi.h"
#include "program.h"
#include "report.h"

#include "db/Table.h"
#include "platform/Clock.h"
#include "salesarchives/riba/RibaRun.h"

#include <QApplication>
#include <QDateTime>
#include <QProcess>
#include <QSaveFile>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

// A floor, not an exact count: preparaRate finishes the day on which it is reached, so the number
// prepared can be higher.
constexpr int Rate = 10000;

// Ends with a separator, as workFolder returns it; openProgram adds its own, so callers there pass
// it chopped by one character.
QString g_root;
riba::Creditore g_creditore;
riba::RibaOpzioni g_opzioni;
// Overwritten by each iteration; main checks what the last one left here.
riba::RibaEsito g_esito;
std::map<std::string, double> g_median;

// The latest invoices by bank receipt, newest first, get four open instalments each (due dates,
// amounts, the customer's bank) until there are 10,000; the whole of the last day is taken so no
// invoice of the period is left without a plan. Returns the first day of the period.
QDate preparaRate(int &rate)
{
    db::Table t(&FDB->Database, QStringLiteral("VENDITE"), QStringLiteral("MYDATA"));
    t.open();
    QDate primo;
    rate = 0;
    // The table is walked backwards in MYDATA order while it is edited; the loop writes no MYDATA,
    // so a posted row keeps its place in the index.
    for (t.last(); !t.bof(); t.prior()) {
        if (t["TP"].asString() != QLatin1String("RB") || t["TIPO"].asString() == QLatin1String("N"))
            continue;
        const QDate giorno = QDate::fromString(t["MYDATA"].asString(), QStringLiteral("yyyyMMdd"));
        // The count is tested only when the date changes. If 10,000 is reached halfway through a
        // day, the other RB invoices of that day still get their instalments, and the first one of
        // an earlier day ends the loop.
        if (rate >= Rate && giorno != primo)
            break;
        primo = giorno;
        const double totale = t["TOTALE"].asFloat();
        // Rounded to the cent, with the fourth instalment taking the remainder so that the four
        // add up to the total: 100.03 gives three of 25.01 and a last one of 25.00.
        const double quarto = std::round(totale / 4 * 100) / 100;
        t.edit();
        for (int k = 1; k <= 4; ++k) {
            t[QStringLiteral("LRATA%1").arg(k)].setBoolean(true);
            t[QStringLiteral("SRATA%1").arg(k)].setBoolean(false);
            t[QStringLiteral("PRATA%1").arg(k)].setFloat(
                k < 4 ? quarto : std::round((totale - 3 * quarto) * 100) / 100);
            t[QStringLiteral("DRATA%1").arg(k)].setDate(giorno.addDays(30 * k));
        }
        t["ABI"].setString(QStringLiteral("01005"));
        t["CAB"].setString(QStringLiteral("03200"));
        t.post();
        rate += 4;
    }
    // The day of the oldest invoice changed, or an invalid date when none matched.
    return primo;
}

// The time covers preparing the receipts, writing them and committing the file; only the turn
// before them is left out.
void flusso(benchmark::State &state)
{
    const QString nome = g_root + QStringLiteral("RIBA.TXT");
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_esito = riba::PreparaRiba(FDB->Database, g_creditore, g_opzioni);
        QSaveFile f(nome);
        // A short write counts as a failure too. A run marked with an error is passed over by
        // MedianRecorder, so it gives no median.
        if (!f.open(QIODevice::WriteOnly) || f.write(g_esito.flusso) != g_esito.flusso.size() || !f.commit())
            state.SkipWithError("file not written");
    }
}

// The same selection and netting in Python over python3-dbfread: receipts, total cents, seconds.
struct Python {
    // Values no real run can give, so a script that fails shows up in main as a mismatch.
    long long ricevute = -1, centesimi = -1;
    double secondi = -1;
};

Python python(const QString &dati, const QString &dal, const QString &al)
{
    // Credit is totalled per customer from notes dated dal or later, then used up across that
    // customer's instalments in date order, which is why the invoices are sorted by customer
    // first. With 30.00 of credit and instalments of 25.00, the first nets to zero and gives no
    // receipt, 5.00 carries over, and the second becomes a receipt of 20.00. The first instalment
    // is taken whatever LRATA1 says; the others need their flag. Amounts are whole cents, so the
    // totals can be compared exactly. The clock starts after the imports, leaving out the
    // interpreter's start.
    const char *script = R"PY(
import sys, time, math
from dbfread import DBF
t0 = time.perf_counter()
dal, al = sys.argv[2], sys.argv[3]
rows = list(DBF(sys.argv[1], encoding='cp1252'))
cents = lambda v: int(math.floor((v or 0) * 100 + 0.5))
fatture = [r for r in rows if (r['TP'] or '').strip() == 'RB' and (r['TIPO'] or '').strip() != 'N'
           and dal <= (r['MYDATA'] or '') <= al]
fatture.sort(key=lambda r: ((r['NUMCLI'] or '').strip(), r['MYDATA']))
note = {}
for r in rows:
    if (r['TIPO'] or '').strip() == 'N' and (r['MYDATA'] or '') >= dal:
        c = (r['NUMCLI'] or '').strip()
        note[c] = note.get(c, 0) + cents(r['TOTALE'])
ricevute = totale = 0
credito, cliente = 0, None
for r in fatture:
    c = (r['NUMCLI'] or '').strip()
    if c != cliente:
        cliente, credito = c, note.get(c, 0)
    for k in range(1, 5):
        if k > 1 and not r['LRATA%d' % k]:
            continue
        if r['SRATA%d' % k]:
            continue
        v = cents(r['PRATA%d' % k])
        netto = max(v - credito, 0)
        credito = max(credito - v, 0)
        if netto > 0:
            ricevute += 1
            totale += netto
print(ricevute, totale, time.perf_counter() - t0)
)PY";
    QProcess p;
    // After -c the script sees the table's path as sys.argv[1] and the two dates as sys.argv[2]
    // and sys.argv[3].
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script),
                                                 dati + QStringLiteral("/VENDITE.DBF"), dal, al});
    p.waitForFinished(-1);
    Python r;
    const QStringList parti = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '));
    // Success prints one line of three values parted by spaces; empty output splits into a single
    // part and lands in the error branch.
    if (parti.size() == 3) {
        r.ricevute = parti[0].toLongLong();
        r.centesimi = parti[1].toLongLong();
        r.secondi = parti[2].toDouble();
    } else {
        std::fprintf(stderr, "python3: %s\n", p.readAllStandardError().constData());
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::headless();
    plat::Applicazione app(argc, argv); // as the program delivers events
    g_root = bench::workFolder(QStringLiteral("riba"));
    if (g_root.isEmpty()) {
        std::fprintf(stderr, "no archive\n");
        return 1;
    }
    // The period's end is read from this clock, so the selection is the same whatever day the
    // benchmark runs.
    plat::Clock::setFixed(QDateTime(QDate(2024, 12, 31), QTime(9, 0))); // the archive's last day
    QWidget *pannello = bench::openProgram(g_root.chopped(1));
    int rate = 0;
    // Needs the database opened just above, and runs once, outside the timed loop.
    g_opzioni.dal = preparaRate(rate);
    g_opzioni.oggi = plat::Clock::today();
    g_opzioni.noteAccredito = true;
    // Filled by position, so the order must follow the members of Creditore; the fifth is left
    // empty.
    g_creditore = {QStringLiteral("A1B2C"),
                   QStringLiteral("03069"),
                   QStringLiteral("01600"),
                   QStringLiteral("FERRAMENTA ROSSI"),
                   {},
                   QStringLiteral("VIA ROMA 1"),
                   QStringLiteral("20100 MILANO"),
                   QStringLiteral("01234567890")};

    benchmark::Initialize(&argc, argv);
    bench::addMedianCase("riba", flusso);
    bench::MedianRecorder reporter(g_median);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The dates are passed in the form MYDATA holds, where comparing text is comparing dates.
    const Python py =
        python(g_root + QStringLiteral("DATI"), g_opzioni.dal.toString(QStringLiteral("yyyyMMdd")),
               g_opzioni.oggi.toString(QStringLiteral("yyyyMMdd")));
    QStringList problemi;
    if (!g_esito.errore.isEmpty())
        problemi << QStringLiteral("run refused: ") + g_esito.errore;
    if (py.ricevute != g_esito.ricevute || py.centesimi != g_esito.totaleCentesimi)
        problemi << QStringLiteral("receipts %1, total %2 cents; python3-dbfread %3, %4")
                        .arg(g_esito.ricevute)
                        .arg(g_esito.totaleCentesimi)
                        .arg(py.ricevute)
                        .arg(py.centesimi);
    // Two records plus seven for each receipt, 122 bytes apiece: 1,000 receipts make 7,002
    // records, or 854,244 bytes.
    if (g_esito.flusso.size() != (2 + 7LL * g_esito.ricevute) * 122)
        problemi << QStringLiteral("the file has %1 bytes").arg(g_esito.flusso.size());

    const auto i = g_median.find("riba");
    // Without a median, -1 makes the target count as missed and keeps the speed ratio at 0.
    const double s = i == g_median.end() ? -1 : i->second;
    std::printf("\nBank-receipt file on the ten-year archive: %d instalments of %d invoices from %s, %d "
                "receipts after credit notes, median of five:\n",
                rate, rate / 4, qPrintable(g_opzioni.dal.toString(QStringLiteral("dd/MM/yyyy"))),
                g_esito.ricevute);
    bench::targetLine("Ri. Ba. file, 10,000 instalments",
                      QStringLiteral("%1 (python3-dbfread %2 s: %3x faster)")
                          .arg(bench::milliseconds(s, 1))
                          .arg(py.secondi, 0, 'f', 2)
                          .arg(s > 0 ? py.secondi / s : 0, 0, 'f', 1),
                      "< 1 s", s >= 0 && s < 1.0 && problemi.isEmpty());
    for (const QString &p : problemi)
        std::printf("  ** %s\n", qPrintable(p));
    benchmark::Shutdown();
    // Removes the work folder with its tables and RIBA.TXT, so it has to come after the Python
    // run.
    bench::closeProgram(pannello, g_root.chopped(1));
    // The exit code reflects only the checks on the result; a correct but slow run prints MISSED
    // and still returns 0.
    return problemi.isEmpty() ? 0 : 1;
}
