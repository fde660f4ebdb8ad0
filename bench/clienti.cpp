// bench_clienti: the customer archive and the account statement on the ten-year archive, each
// against python3-dbfread computing the same figures from the same files in the same run (median
// of three each):
//   "Apertura"  the customer archive opens with its balances and totals      (< 300 ms)
//   "Estratto"  the statement of the busiest customer over the ten years     (< 100 ms)
// The yardsticks are the reference readers of the files, far slower than the targets; the
// targets are absolute and the ratios are shown beside them. The work runs on a copy of the
// archive, so the cached archive is left as it was.
#include "platform/Schermi.h"
#include "generator.h"
#include "program.h"
#include "report.h"

#include "foundation/accounts/Clienti.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/accounts/EstrattoConto.h"
#include "foundation/shared/Routines.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The copy's folder, ending in a separator: dati() appends the folder name straight to it.
QString g_root;
// Kept as the text found in NUMCLI. It is converted to a number only for the key search in
// CLIENTI.
QString g_codice; // the customer with the most documents
// The customer's DARE, handed to both the program and the script as the opening balance. It stays
// 0 when the customer isn't found.
double g_apertura = 0;
std::map<std::string, double> g_median;
QStringList g_problems;
// Program and script figures as text. They are compared as strings, so both sides must be
// formatted alike, down to the decimals.
QString g_totali, g_totaliPy, g_footer, g_footerPy;

QString dati()
{
    return g_root + QStringLiteral("DATI");
}

// Runs a script passed as text and waits without a time limit. The arguments reach it from
// sys.argv[1] on, and the trimmed standard output is the result.
QByteArray python(const QString &script, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(-1);
    // A failing script is recorded as a problem, which makes the whole run exit with 1. The error
    // text is cut to 300 characters.
    if (p.exitCode() != 0)
        g_problems << QStringLiteral("python: ") + QString::fromUtf8(p.readAllStandardError()).left(300);
    return p.readAllStandardOutput().trimmed();
}

// Example: a VENDITE row of 100 with one settled instalment of 40 adds 100 to billed and 40 to
// paid; a row of 20 with TIPO "N" then takes billed to 80. Codes outside 0 to 29999 are dropped
// from the movements, and CLIENTI rows from 30000 up are left out, so both sides of the sum cover
// the same customers.
const char *kSaldiPy = R"py(
import os, sys
from dbfread import DBF
d = sys.argv[1]
def t(n):
    f = [x for x in os.listdir(d) if x.upper() == n + '.DBF'][0]
    return DBF(os.path.join(d, f), encoding='cp1252')
def code(v):
    try:
        k = int(str(v).strip())
    except ValueError:
        return None
    return k if 0 <= k <= 29999 else None
billed, paid = {}, {}
for r in t('VENDITE'):
    k = code(r['NUMCLI'])
    if k is None: continue
    neg = r['TIPO'] in ('N', 'R')
    tot = r['TOTALE'] or 0
    billed[k] = billed.get(k, 0) + (-tot if neg else tot)
    p = sum((r['PRATA%d' % i] or 0) for i in range(1, 5) if r['SRATA%d' % i])
    if p > 0: paid[k] = paid.get(k, 0) + (-p if neg else p)
for r in t('ACCONTI'):
    k = code(r['NUMCLI'])
    if k is None or not r['ISCLIENTE']: continue
    paid[k] = paid.get(k, 0) + (r['ACCONTO'] or 0)
for r in t('RICEVUTE'):
    k = code(r['NUMCLI'])
    if k is None: continue
    billed[k] = billed.get(k, 0) + (r['TOTALE'] or 0)
dare = avere = 0
for r in t('CLIENTI'):
    try:
        k = int(r['CODICE'])
    except (TypeError, ValueError):
        continue
    if k >= 30000: continue
    dare += (r['DARE'] or 0) + billed.get(k, 0)
    avere += paid.get(k, 0)
print('%.2f %.2f' % (dare, avere))
)py";

// The form is built outside the clock, so the time is that of OpenArchive alone. Each repetition
// calls this function again and starts from a new form.
void apertura(benchmark::State &state)
{
    TFClienti form;
    for (auto _ : state) {
        bench::turn();
        QElapsedTimer t;
        t.start();
        form.OpenArchive();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    // The totals are taken from the labels, so the check covers what the user reads and not just
    // the sums behind it.
    g_totali = form.pd->text() + QLatin1Char(' ') + form.pa->text();
}

// The time includes starting the interpreter and importing dbfread, besides reading the files.
void aperturaPython(benchmark::State &state)
{
    for (auto _ : state) {
        bench::turn();
        QElapsedTimer t;
        t.start();
        const QByteArray out = python(QString::fromUtf8(kSaldiPy), {dati()});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        const QStringList v = QString::fromUtf8(out).split(' ');
        // The script prints two plain numbers. They pass through FormatNumero with DecTot to match
        // the labels; any other output leaves the text as it was, and the comparison in main shows
        // it.
        if (v.size() == 2)
            g_totaliPy = FormatNumero(v[0].toDouble(), DecTot) + QLatin1Char(' ') +
                         FormatNumero(v[1].toDouble(), DecTot);
    }
}

void estratto(benchmark::State &state)
{
    TotaliEstratto tot;
    for (auto _ : state) {
        QString dal = QStringLiteral("01/01/2015");
        bench::turn();
        QElapsedTimer t;
        t.start();
        tot = BuildEstrattoConto(FDB->Database, true, g_codice, g_apertura, dal, QStringLiteral("31/12/2024"),
                                 false);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    // Two decimals and a space between, the form in which the script's first two words are kept.
    g_footer = QStringLiteral("%1 %2").arg(tot.dare, 0, 'f', 2).arg(tot.avere, 0, 'f', 2);
}

void estrattoPython(benchmark::State &state)
{
    // The script is read once before the loop, so loading it is not timed.
    QFile f(QStringLiteral(ZEST_SOURCE_DIR "/tests/foundation/estratto_peer.py"));
    f.open(QIODevice::ReadOnly);
    const QString script = QString::fromUtf8(f.readAll());
    for (auto _ : state) {
        bench::turn();
        QElapsedTimer t;
        t.start();
        // Also checks every row the statement wrote.
        const QByteArray out =
            python(script, {dati(), QStringLiteral("C"), g_codice, QString::number(g_apertura, 'f', 5),
                            QStringLiteral("01/01/2015"), QStringLiteral("31/12/2024"), QStringLiteral("0")});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        // Only the first two words, the two totals, are kept for the comparison with g_footer.
        g_footerPy = QString::fromUtf8(out).section(QLatin1Char(' '), 0, 1);
    }
}

// Manual time makes the library use the values given to SetIterationTime, so what lies outside the
// inner timer doesn't count. The function's name becomes the benchmark's name, which line() uses
// as its key.
#define CASE(f)                                                                                              \
    BENCHMARK(f)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(          \
        benchmark::kMillisecond)
CASE(apertura);
CASE(aperturaPython);
CASE(estratto);
CASE(estrattoPython);

// A benchmark that didn't run reads as 0 from the map. The a > 0 test then prints MISSED instead
// of passing it as infinitely fast, and b > 0 avoids dividing by zero.
void line(const char *what, const char *mine, const char *yard, double limitSeconds)
{
    const double a = g_median[mine], b = g_median[yard];
    std::printf("  %-9s %8.3f s  python3-dbfread %8.3f s  ratio %.3f  (target < %.3f s)  %s\n", what, a, b,
                b > 0 ? a / b : 0, limitSeconds, a > 0 && a < limitSeconds ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    // A platform already chosen in the environment is respected, so the run can also be watched on
    // a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Applicazione app(argc, argv); // as the program delivers events
    g_root = bench::workFolder(QStringLiteral("clienti"));
    if (g_root.isEmpty()) {
        std::printf("cannot copy the archive\n");
        return 1;
    }
    PathProgramma = g_root;
    FDB = new TFDB;
    FDB->FDBCreate();
    {
        // The busiest customer.
        std::map<QString, int> docs;
        db::Table v(&FDB->Database, QStringLiteral("VENDITE"));
        v.open();
        for (; !v.eof(); v.next())
            ++docs[v.fieldByName("NUMCLI").asString()];
        int best = 0;
        // The test is strict, so on a tie the first code in text order wins: with 40 documents
        // each, "12" is taken before "7". Documents without a code are counted under the empty
        // text but never chosen.
        for (const auto &[code, n] : docs)
            if (n > best && !code.isEmpty()) {
                best = n;
                g_codice = code;
            }
        db::Table c(&FDB->Database, QStringLiteral("CLIENTI"), QStringLiteral("CODICE"));
        c.open();
        if (c.findKey(g_codice.toInt()))
            g_apertura = c.fieldByName("DARE").asFloat();
        std::printf("statement of customer %s (%d documents)\n", qPrintable(g_codice), best);
    }

    // From here the benchmarks may run: g_codice and g_apertura must already be set, since both
    // statement cases read them.
    benchmark::Initialize(&argc, argv);
    bench::MedianRecorder reporter(g_median);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_totali != g_totaliPy)
        g_problems << QStringLiteral("archive totals %1, python %2").arg(g_totali, g_totaliPy);
    if (g_footer != g_footerPy)
        g_problems << QStringLiteral("statement footer %1, python %2").arg(g_footer, g_footerPy);
    std::printf("\nCustomer archive and statement, median of three:\n");
    line("Apertura", "apertura", "aperturaPython", 0.300);
    line("Estratto", "estratto", "estrattoPython", 0.100);
    for (const QString &p : g_problems)
        std::printf("  ** %s\n", qPrintable(p));
    benchmark::Shutdown();
    // The database object goes first, then the folder its tables were opened from.
    delete FDB;
    QDir(g_root).removeRecursively();
    return g_problems.isEmpty() ? 0 : 1;
}
