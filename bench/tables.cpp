// bench_tables: the engine on the ten-year archive. The line cases run on ARCART_V (1,000,000 rows),
// the period filter on VENDITE. Both files are copied to a scratch folder first, so the appends
// leave the cached archive as it was. Every case runs several repetitions and the summary takes
// the median of them; it compares, within this one run:
//   scan of four columns vs python3-dbfread reading the same columns of the same file (>= 200x)
//   scan vs `cat` reading the file (<= 1x, median of several runs of cat)
//   scan vs a plain loop over the same mapped rows parsing the same cells (<= 1.2x)
//   the owner's first scan after the start, the open and the first walk, vs `cat` (<= 2x)
//   open with tags (< 1 s), one document's range (< 0.1 ms), appending 50 lines (< 5 ms)
//   resident memory vs the size of the files opened (< 2x)
// The yardsticks must have computed what the scan computed (rows, sums, bytes), or the ratio is
// not reported as met. The engine counts the owner's turns as the program does, and every case is
// timed action by action after a turn of its own (bench::asTheOwner): each action's reads look at
// the table's file once, its writes every time.
#include "generator.h"
#include "report.h"

#include "db/Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

QString g_scratch;                                    // DATI copy the cases work on
std::map<std::string, std::vector<double>> g_seconds; // per iteration, one per repetition, by case name

// What the scan computed, for the yardsticks to agree with.
struct ScanAnswer {
    long rows = 0;
    double sum = 0;      // CODICE + QUANTITA over every row, in record order
    long long chars = 0; // characters of TIPO and DATAREG
};
ScanAnswer g_scan;

const QString kLines = QStringLiteral("ARCART_V");
const QString kHeaders = QStringLiteral("VENDITE");

long residentKiB()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Remembers every repetition's real time per iteration for the summary.
class Recorder : public benchmark::ConsoleReporter {
  public:
    Recorder() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                g_seconds[r.run_name.function_name].push_back(r.GetAdjustedRealTime() /
                                                              benchmark::GetTimeUnitMultiplier(r.time_unit));
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void openLines(benchmark::State &state)
{
    bench::asTheOwner(state, [] {
        db::Database base(g_scratch);
        base.open();
        db::Table t(&base, kLines, QStringLiteral("NUMREG"));
        t.open();
        benchmark::DoNotOptimize(t.recordCount());
    });
}

// The four columns of the current row, read straight from it (db::CurrentRow).
struct ScanColumns {
    explicit ScanColumns(db::Table &t)
        : codice(t.fieldByName(QStringLiteral("CODICE"))), quantita(t.fieldByName(QStringLiteral("QUANTITA"))),
          tipo(t.fieldByName(QStringLiteral("TIPO"))), datareg(t.fieldByName(QStringLiteral("DATAREG")))
    {
    }
    void add(const db::CurrentRow &r, ScanAnswer &a) const
    {
        a.sum += r.number(codice) + r.number(quantita);
        a.chars += r.bytes(tipo).size() + r.bytes(datareg).size();
        ++a.rows;
    }
    db::Field codice, quantita, tipo, datareg;
};

// Every row in the order of `tag` (record order when empty), reading the stock recount's columns.
ScanAnswer scan(benchmark::State &state, const QString &tag)
{
    db::Database base(g_scratch);
    base.open();
    db::Table t(&base, kLines, tag);
    t.setReadOnly(true);
    t.open();
    const ScanColumns c(t);
    ScanAnswer a;
    bench::asTheOwner(state, [&] {
        a = ScanAnswer();
        for (t.first(); !t.eof(); t.next())
            c.add(t.row(), a);
        benchmark::DoNotOptimize(a);
    });
    state.counters["rows"] = double(a.rows);
    return a;
}

// The same through a Field per column, each read making the table's checks again.
void scanByFields(benchmark::State &state)
{
    db::Database base(g_scratch);
    base.open();
    db::Table t(&base, kLines);
    t.setReadOnly(true);
    t.open();
    const ScanColumns c(t);
    ScanAnswer a;
    bench::asTheOwner(state, [&] {
        a = ScanAnswer();
        for (t.first(); !t.eof(); t.next()) {
            a.sum += c.codice.asFloat() + c.quantita.asFloat();
            a.chars += c.tipo.asString().size() + c.datareg.asString().size();
            ++a.rows;
        }
        benchmark::DoNotOptimize(a);
    });
}

// The owner's first scan after the program starts: a fresh connection opens the table (its file
// read and mapped, nothing built before) and walks it once.
ScanAnswer g_firstScan;
void firstScan(benchmark::State &state)
{
    bench::asTheOwner(state, [&] {
        db::Database base(g_scratch);
        base.open();
        db::Table t(&base, kLines);
        t.setReadOnly(true);
        t.open();
        const ScanColumns c(t);
        g_firstScan = ScanAnswer();
        for (t.first(); !t.eof(); t.next())
            c.add(t.row(), g_firstScan);
        benchmark::DoNotOptimize(g_firstScan);
    });
}

// The yardstick of the reads: a plain loop over the same rows as the engine maps them, taken one
// run of rows after another (DbfFile::recordRun) and the same four cells parsed as the engine
// parses them, with no cursor at all.
ScanAnswer g_plain;
void plainLoop(benchmark::State &state)
{
    db::Database base(g_scratch);
    base.open();
    db::Table t(&base, kLines);
    t.setReadOnly(true);
    t.open();
    const db::DbfFile &file = t.file();
    const auto def = [&](const char *n) { return file.fields()[size_t(file.fieldIndex(QLatin1String(n)))]; };
    const db::FieldDef codice = def("CODICE"), quantita = def("QUANTITA"), tipo = def("TIPO"), datareg = def("DATAREG");
    const size_t length = size_t(file.recordLength());
    const auto trimmed = [](const char *p, int w) {
        while (w > 0 && (p[w - 1] == ' ' || p[w - 1] == '\0'))
            --w;
        return w;
    };
    bench::asTheOwner(state, [&] {
        ScanAnswer a;
        const uint32_t rows = file.recordCount();
        for (uint32_t r = 0; r < rows;) {
            uint32_t first = 0, count = 0;
            const char *rec = file.recordRun(r, first, count) + size_t(r - first) * length;
            for (const uint32_t end = std::min(rows, first + count); r < end; ++r, rec += length) {
                if (rec[0] == '*')
                    continue;
                a.sum += db::numtext::parseCell(rec, codice.offset, codice.width) +
                         db::numtext::parseCell(rec, quantita.offset, quantita.width);
                a.chars += trimmed(rec + tipo.offset, tipo.width) + trimmed(rec + datareg.offset, datareg.width);
                ++a.rows;
            }
        }
        g_plain = a;
        benchmark::DoNotOptimize(a);
    });
}

void scanLines(benchmark::State &state)
{
    g_scan = scan(state, QString());
}

// The same in barcode order, which jumps about the file (an article's lines across ten years).
void scanLinesByBarcode(benchmark::State &state)
{
    scan(state, QStringLiteral("BARCODE"));
}

void rangeOfOneDocument(benchmark::State &state)
{
    db::Database base(g_scratch);
    base.open();
    db::Table t(&base, kLines, QStringLiteral("NUMREG"));
    t.setReadOnly(true);
    t.open();
    db::Field codice = t.fieldByName(QStringLiteral("CODICE"));
    std::mt19937 rng(7);
    long lines = 0;
    bench::asTheOwner(state, [&] {
        const int numreg = 1 + int(rng() % 36000);
        t.setRange(numreg, numreg);
        for (t.first(); !t.eof(); t.next()) {
            benchmark::DoNotOptimize(codice.asFloat());
            ++lines;
        }
    });
    state.counters["lines/doc"] = double(lines) / double(state.iterations());
}

void periodFilter(benchmark::State &state)
{
    db::Database base(g_scratch);
    base.open();
    db::Table t(&base, kHeaders);
    t.setReadOnly(true);
    t.open();
    db::Field totale = t.fieldByName(QStringLiteral("TOTALE"));
    long rows = 0;
    bench::asTheOwner(state, [&] {
        t.setFilter(db::Filter::between(QStringLiteral("MYDATA"), QStringLiteral("20230101"),
                                        QStringLiteral("20231231")));
        double sum = 0;
        rows = 0;
        for (t.first(); !t.eof(); t.next()) {
            sum += totale.asFloat();
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
    });
    state.counters["rows"] = double(rows);
}

void appendLines(db::Table &t, int numreg)
{
    for (int i = 0; i < 50; ++i) {
        t.append();
        t.fieldByName(QStringLiteral("NUMREG")).setInteger(numreg);
        t.fieldByName(QStringLiteral("CODICE")).setInteger(1 + i * 37);
        t.fieldByName(QStringLiteral("BARCODE")).setString(QStringLiteral("8000000000017"));
        t.fieldByName(QStringLiteral("DESCRIZION")).setString(QStringLiteral("VITE INOX 4X20"));
        t.fieldByName(QStringLiteral("QUANTITA")).setFloat(3);
        t.fieldByName(QStringLiteral("PREZZO")).setFloat(1.25);
        t.fieldByName(QStringLiteral("IMPORTO")).setFloat(3.75);
        t.fieldByName(QStringLiteral("TIPO")).setString(QStringLiteral("F"));
        t.fieldByName(QStringLiteral("DATAREG")).setString(QStringLiteral("14/12/2026"));
        t.post();
    }
}

int g_numreg = 900000;

// A document's 50 lines on a table that has already taken rows since it was opened.
void append50(benchmark::State &state)
{
    db::Database base(g_scratch);
    base.open();
    db::Table t(&base, kLines, QStringLiteral("NUMREG"));
    t.open();
    appendLines(t, ++g_numreg);
    bench::asTheOwner(state, [&] { appendLines(t, ++g_numreg); });
}

// The first 50 lines after the table is opened (the open itself not timed).
void append50AfterOpen(benchmark::State &state)
{
    for (auto _ : state) {
        auto base = std::make_unique<db::Database>(g_scratch);
        base->open();
        auto t = std::make_unique<db::Table>(base.get(), kLines, QStringLiteral("NUMREG"));
        t->open();
        bench::turn();
        const auto start = std::chrono::steady_clock::now();
        appendLines(*t, ++g_numreg);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// python3-dbfread reading the four columns of every row, timed inside Python; its sums too.
struct Yardstick {
    double seconds = -1;
    ScanAnswer answer;
};

Yardstick dbfread(const QString &file)
{
    QProcess p;
    p.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import sys, time, dbfread\n"
             "t0 = time.perf_counter()\n"
             "s = 0.0; n = 0; rows = 0\n"
             "for r in dbfread.DBF(sys.argv[1], load=False):\n"
             "    s += (r['CODICE'] or 0) + (r['QUANTITA'] or 0); n += len(r['TIPO']) + len(r['DATAREG'])\n"
             "    rows += 1\n"
             "print(time.perf_counter() - t0, rows, repr(s), n)\n"),
         file});
    Yardstick y;
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "dbfread failed: %s\n", p.readAllStandardError().constData());
        return y;
    }
    const QList<QByteArray> out = p.readAllStandardOutput().simplified().split(' ');
    if (out.size() != 4)
        return y;
    y.seconds = out[0].toDouble();
    y.answer.rows = out[1].toLong();
    y.answer.sum = out[2].toDouble();
    y.answer.chars = out[3].toLongLong();
    return y;
}

bool sameAnswer(const ScanAnswer &a, const ScanAnswer &b)
{
    return a.rows == b.rows && a.chars == b.chars &&
           std::abs(a.sum - b.sum) <= 1e-12 * std::max(std::abs(a.sum), 1.0);
}

// `cat` reading the file into /dev/null, median of several runs (the file is in the page cache by
// then). Its answer, checked once untimed, is the whole file: every byte comes out.
Yardstick cat(const QString &file, int runs)
{
    Yardstick y;
    QProcess check;
    check.start(QStringLiteral("cat"), {file});
    qint64 bytes = 0;
    while (check.waitForReadyRead(-1))
        bytes += check.readAllStandardOutput().size();
    check.waitForFinished(-1);
    bytes += check.readAllStandardOutput().size();
    if (check.exitCode() != 0 || bytes != QFileInfo(file).size())
        return y;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        p.start(QStringLiteral("cat"), {file});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            return y;
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    y.seconds = median(times);
    return y;
}

void line(const char *what, const QString &measured, const QString &target, bool met)
{
    std::printf("  %-44s %-34s %-10s %s\n", what, qPrintable(measured), qPrintable(target),
                met ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    db::Database::lookOncePerTurn(); // as the program does from its start
    // Five repetitions unless the command line asks for another number: the summary takes medians.
    std::vector<char *> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    if (std::none_of(args.begin(), args.end(),
                     [](const char *a) { return std::strncmp(a, "--benchmark_repetitions", 23) == 0; }))
        args.insert(args.begin() + 1, repetitions);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());

    QString dati;
    try {
        dati = bench::ensureArchive(true);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/zest-bench-XXXXXX"));
    g_scratch = scratch.path();
    qint64 openedBytes = 0;
    for (const QString &name : {kLines, kHeaders}) {
        const QString from = dati + QLatin1Char('/') + name + QStringLiteral(".DBF");
        if (!QFile::copy(from, g_scratch + QLatin1Char('/') + name + QStringLiteral(".DBF"))) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
            return 1;
        }
        openedBytes += QFileInfo(from).size();
    }
    // The yardsticks read the archive's own file: the scratch copy has taken the appended lines by then.
    const QString linesFile = dati + QLatin1Char('/') + kLines + QStringLiteral(".DBF");

    // Memory first, before the cases leave freed blocks behind.
    const long before = residentKiB();
    long after = 0;
    {
        db::Database base(g_scratch);
        base.open();
        db::Table lines(&base, kLines, QStringLiteral("NUMREG"));
        lines.open();
        db::Table headers(&base, kHeaders, QStringLiteral("MYDATA"));
        headers.open();
        after = residentKiB();
    }

    benchmark::RegisterBenchmark("open_ARCART_V_with_tags", openLines)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("scan_4_columns_1M_rows", scanLines)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("plain_loop_4_columns_1M_rows", plainLoop)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("scan_4_columns_1M_rows_fields", scanByFields)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("first_scan_after_start", firstScan)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("scan_4_columns_1M_rows_barcode_order", scanLinesByBarcode)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("range_one_document", rangeOfOneDocument)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("period_filter_VENDITE_one_year", periodFilter)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("append_50_lines", append50)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(100)
        ->UseManualTime();
    benchmark::RegisterBenchmark("append_50_lines_first_after_open", append50AfterOpen)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    const auto has = [](const char *name) { return g_seconds.count(name) != 0; };
    const auto med = [](const char *name) { return median(g_seconds[name]); };
    std::printf("\nSummary (same run; medians of %zu repetitions)\n",
                g_seconds.empty() ? size_t(0) : g_seconds.begin()->second.size());
    if (has("scan_4_columns_1M_rows")) {
        const double scan = med("scan_4_columns_1M_rows");
        const Yardstick py = dbfread(linesFile);
        // cat reads the file the scan read, as the scan found it in the system's cache (a copy
        // written at once reads faster than the archive's file, written a piece at a time).
        const Yardstick c = cat(g_scratch + QLatin1Char('/') + kLines + QStringLiteral(".DBF"), 9);
        const Yardstick archiveCat = cat(linesFile, 9);
        const bool pySame = py.seconds > 0 && sameAnswer(py.answer, g_scan);
        std::printf(
            "  scan: %ld rows, sum %.17g, %lld characters; python3-dbfread: %ld rows, sum %.17g, %lld "
            "characters (%s)\n",
            g_scan.rows, g_scan.sum, g_scan.chars, py.answer.rows, py.answer.sum, py.answer.chars,
            pySame ? "same answer" : "DIFFERENT ANSWER");
        if (c.seconds < 0)
            std::printf("  cat did not put out the whole file\n");
        line("scan vs python3-dbfread (same 4 columns)",
             QStringLiteral("%1 s vs %2 s: %3x faster")
                 .arg(scan, 0, 'f', 3)
                 .arg(py.seconds, 0, 'f', 1)
                 .arg(py.seconds / scan, 0, 'f', 0),
             QStringLiteral(">= 200x"), pySame && py.seconds / scan >= 200);
        line("scan vs cat of the file",
             QStringLiteral("%1 s vs %2 s: %3x cat")
                 .arg(scan, 0, 'f', 3)
                 .arg(c.seconds, 0, 'f', 3)
                 .arg(scan / c.seconds, 0, 'f', 2),
             QStringLiteral("<= 1x"), c.seconds > 0 && scan / c.seconds <= 1);
        if (has("plain_loop_4_columns_1M_rows")) {
            const double plain = med("plain_loop_4_columns_1M_rows");
            const bool same = sameAnswer(g_plain, g_scan);
            std::printf("  plain loop: %ld rows, sum %.17g, %lld characters (%s)\n", g_plain.rows, g_plain.sum,
                        g_plain.chars, same ? "same answer" : "DIFFERENT ANSWER");
            line("scan vs a plain loop over the mapped rows",
                 QStringLiteral("%1 s vs %2 s: %3x").arg(scan, 0, 'f', 3).arg(plain, 0, 'f', 3).arg(scan / plain, 0, 'f', 2),
                 QStringLiteral("<= 1.2x"), same && scan / plain <= 1.2);
        }
        if (has("scan_4_columns_1M_rows_fields"))
            line("the same scan reading through Field",
                 QStringLiteral("%1 s: %2x the scan").arg(med("scan_4_columns_1M_rows_fields"), 0, 'f', 3)
                     .arg(med("scan_4_columns_1M_rows_fields") / scan, 0, 'f', 2),
                 QStringLiteral("-"), true);
        if (has("first_scan_after_start")) {
            const double first = med("first_scan_after_start");
            const bool same = sameAnswer(g_firstScan, g_scan);
            line("first scan after start (open, first walk)",
                 QStringLiteral("%1 s vs cat %2 s: %3x cat%4")
                     .arg(first, 0, 'f', 3)
                     .arg(c.seconds, 0, 'f', 3)
                     .arg(first / c.seconds, 0, 'f', 2)
                     .arg(same ? QString() : QStringLiteral(", DIFFERENT ANSWER")),
                 QStringLiteral("<= 2x"), same && c.seconds > 0 && first / c.seconds <= 2);
        }
        if (archiveCat.seconds > 0)
            std::printf("  (cat of the archive's own copy of the file: %.3f s, %.2fx)\n", archiveCat.seconds,
                        scan / archiveCat.seconds);
    }
    if (has("scan_4_columns_1M_rows_barcode_order")) {
        const double s = med("scan_4_columns_1M_rows_barcode_order");
        line("scan in barcode order", QStringLiteral("%1 s").arg(s, 0, 'f', 3), QStringLiteral("-"), true);
    }
    if (has("open_ARCART_V_with_tags")) {
        const double s = med("open_ARCART_V_with_tags");
        line("open ARCART_V (1M rows) with its tags", QStringLiteral("%1 s").arg(s, 0, 'f', 3),
             QStringLiteral("< 1 s"), s < 1);
    }
    if (has("range_one_document")) {
        const double s = med("range_one_document");
        line("range of one document's lines", QStringLiteral("%1 ms").arg(s * 1e3, 0, 'f', 4),
             QStringLiteral("< 0.1 ms"), s < 1e-4);
    }
    if (has("period_filter_VENDITE_one_year")) {
        const double s = med("period_filter_VENDITE_one_year");
        line("period filter over VENDITE (one year)", QStringLiteral("%1 ms").arg(s * 1e3, 0, 'f', 2),
             QStringLiteral("-"), true);
    }
    if (has("append_50_lines")) {
        const double s = med("append_50_lines");
        line("append 50 lines", QStringLiteral("%1 ms").arg(s * 1e3, 0, 'f', 2), QStringLiteral("< 5 ms"),
             s < 5e-3);
    }
    if (has("append_50_lines_first_after_open")) {
        const double s = med("append_50_lines_first_after_open");
        line("append 50 lines, the first after opening", QStringLiteral("%1 ms").arg(s * 1e3, 0, 'f', 2),
             QStringLiteral("< 5 ms"), s < 5e-3);
    }
    const double ratio = double(after) * 1024 / double(openedBytes);
    line("resident memory vs files opened",
         QStringLiteral("%1 MB vs %2 MB: %3x").arg(after / 1024).arg(openedBytes >> 20).arg(ratio, 0, 'f', 2),
         QStringLiteral("< 2x"), ratio < 2);
    std::printf("  (resident before opening: %ld MB; the tables added %ld MB)\n", before / 1024,
                (after - before) / 1024);
    return 0;
}
