// bench_journal: what all-or-nothing costs a document save on the ten-year archive. One save puts
// a document of VENDITE back with 50 lines: the header edited, its old lines in ARCART_V
// (1,000,000 rows) deleted, 50 new ones appended, the COUNTERS row edited. The same saves run
// three ways, each on its own copy of the tables:
//   committed  inside a transaction (journal written and flushed, tables flushed, journal removed)
//   plain      the same writes without a transaction (written through, nothing flushed)
//   flushed    the same writes, then the three tables flushed (the least a save that reports
//              success only once on disk can do)
// The summary gives the committed save's median time against the save's 20 ms budget and its
// ratio to the two yardsticks, and checks that the three copies end with the same rows.
#include "generator.h"
#include "report.h"

#include "db/SharedTable.h"
#include "db/Table.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

enum class Way { Committed, Plain, Flushed };

std::map<Way, QString> g_folder;
std::map<std::string, double> g_median; // seconds per save, by case name
const QStringList kTables = {QStringLiteral("ARCART_V"), QStringLiteral("VENDITE"),
                             QStringLiteral("COUNTERS")};

void writeDocument(db::Database &base, int numreg, int version)
{
    db::Table head(&base, QStringLiteral("VENDITE"), QStringLiteral("NUMREG"));
    head.open();
    if (!head.findKey(numreg))
        throw db::DbError(QStringLiteral("documento %1 mancante").arg(numreg));
    head.edit();
    head.fieldByName("TOTALE").setFloat(50 * 3.75 + version);
    head.post();

    db::Table lines(&base, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
    lines.open();
    lines.setRange(numreg, numreg);
    while (!lines.isEmpty()) {
        lines.first();
        lines.deleteRecord();
    }
    lines.cancelRange();
    for (int i = 0; i < 50; ++i) {
        lines.append();
        lines.fieldByName("NUMREG").setInteger(numreg);
        lines.fieldByName("CODICE").setInteger(1 + i * 37);
        lines.fieldByName("BARCODE").setString(QStringLiteral("8000000000017"));
        lines.fieldByName("DESCRIZION").setString(QStringLiteral("VITE INOX 4X20"));
        lines.fieldByName("QUANTITA").setFloat(3);
        lines.fieldByName("PREZZO").setFloat(1.25);
        lines.fieldByName("IMPORTO").setFloat(3.75);
        lines.fieldByName("TIPO").setString(QStringLiteral("F"));
        lines.fieldByName("DATAREG").setString(QStringLiteral("14/12/2026"));
        lines.post();
    }

    db::Table counters(&base, QStringLiteral("COUNTERS"));
    counters.open();
    counters.first();
    counters.edit();
    counters.fieldByName("ACCONTI").setInteger(version);
    counters.post();
}

void save(benchmark::State &state, Way way)
{
    db::Database base(g_folder[way]);
    base.open();
    // The tables stay open across saves, as in the program.
    db::Table keepLines(&base, QStringLiteral("ARCART_V"), QStringLiteral("NUMREG"));
    keepLines.open();
    db::Table keepHeaders(&base, QStringLiteral("VENDITE"), QStringLiteral("NUMREG"));
    keepHeaders.open();
    int version = 0;
    for (auto _ : state) {
        bench::ownersTurn(state);
        ++version;
        const int numreg = 1 + (version * 7919) % 36000;
        switch (way) {
        case Way::Committed: {
            db::Transaction tx(base);
            writeDocument(base, numreg, version);
            tx.commit();
            break;
        }
        case Way::Plain:
            writeDocument(base, numreg, version);
            break;
        case Way::Flushed:
            writeDocument(base, numreg, version);
            for (const QString &t : kTables)
                base.acquire(t)->file().flush();
            break;
        }
    }
}

void line(const char *what, const QString &measured, const QString &target, bool ok)
{
    std::printf("  %-46s %-30s %-10s %s\n", what, qPrintable(measured), qPrintable(target),
                ok ? "met" : "MISSED");
}

// The table files with the day of the last write left out of their headers.
QByteArray contents(const QString &folder)
{
    QByteArray all;
    for (const QString &t : kTables) {
        QFile f(folder + QLatin1Char('/') + t + QStringLiteral(".DBF"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = f.readAll();
        if (bytes.size() > 4)
            bytes.replace(1, 3, "\0\0\0", 3);
        all += bytes;
    }
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    db::Database::lookOncePerTurn(); // as the program does from its start
    benchmark::Initialize(&argc, argv);

    QString dati;
    try {
        dati = bench::ensureArchive(true);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::vector<std::unique_ptr<QTemporaryDir>> scratch;
    for (Way way : {Way::Committed, Way::Plain, Way::Flushed}) {
        scratch.push_back(
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zest-bench-XXXXXX")));
        g_folder[way] = scratch.back()->path();
        for (const QString &t : kTables) {
            const QString from = dati + QLatin1Char('/') + t + QStringLiteral(".DBF");
            if (!QFile::copy(from, g_folder[way] + QLatin1Char('/') + t + QStringLiteral(".DBF"))) {
                std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
                return 1;
            }
        }
        db::Database base(g_folder[way]);
        db::Table counters(&base, QStringLiteral("COUNTERS"));
        counters.open();
        if (counters.isEmpty()) {
            counters.append();
            counters.post();
        }
    }

    const auto add = [](const char *name, Way way) {
        benchmark::RegisterBenchmark(name, [way](benchmark::State &s) { save(s, way); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    add("save_50_lines_committed", Way::Committed);
    add("save_50_lines_plain", Way::Plain);
    add("save_50_lines_flushed", Way::Flushed);
    bench::MedianRecorder recorder(g_median);
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    std::printf("\nSummary (same run, medians of 5 repetitions)\n");
    const bool all = g_median.count("save_50_lines_committed") && g_median.count("save_50_lines_plain") &&
                     g_median.count("save_50_lines_flushed");
    if (!all) {
        std::printf("  run all three cases for the summary\n");
        return 0;
    }
    const double committed = g_median["save_50_lines_committed"];
    const double plain = g_median["save_50_lines_plain"];
    const double flushed = g_median["save_50_lines_flushed"];
    line("committed 50-line save (engine's share)", QStringLiteral("%1 ms").arg(committed * 1e3, 0, 'f', 2),
         QStringLiteral("< 20 ms"), committed < 20e-3);
    line("committed vs the same writes, no transaction",
         QStringLiteral("%1 ms vs %2 ms: %3x")
             .arg(committed * 1e3, 0, 'f', 2)
             .arg(plain * 1e3, 0, 'f', 2)
             .arg(committed / plain, 0, 'f', 1),
         QStringLiteral("-"), true);
    line("committed vs the same writes, then flushed",
         QStringLiteral("%1 ms vs %2 ms: %3x")
             .arg(committed * 1e3, 0, 'f', 2)
             .arg(flushed * 1e3, 0, 'f', 2)
             .arg(committed / flushed, 0, 'f', 1),
         QStringLiteral("-"), true);
    const QByteArray reference = contents(g_folder[Way::Plain]);
    const bool same = !reference.isEmpty() && contents(g_folder[Way::Committed]) == reference &&
                      contents(g_folder[Way::Flushed]) == reference;
    line("the three ways leave the same tables", same ? QStringLiteral("yes") : QStringLiteral("no"),
         QStringLiteral("same"), same);
    return 0;
}
