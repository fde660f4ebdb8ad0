// bench_banco: the till on a copy of the ten-year archive. One article rung up by barcode, with
// the totals of the sale updated, set against the yardstick of the same run: the barcode key
// search and the price computation alone on the same articles, whose prices must agree with the
// ones the till wrote into its lines.

#include "generator.h"

#include "foundation/Config.h"
#include "foundation/ConfigGlobals.h"
#include "foundation/Data.h"
#include "platform/ScriptedDialogs.h"
#include "sales/Banco.h"
#include "sales/BancoRighe.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

std::map<std::string, double> g_seconds; // median of the repetitions

class Recorder : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                g_seconds[r.run_name.function_name] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

QWidget *g_pannello = nullptr;
std::unique_ptr<db::Table> g_testata;
QStringList g_barcodes;                  // 50 articles that have a barcode
std::map<QString, double> g_prezziBanco; // price each barcode got in the till's lines
std::map<QString, double> g_prezziMetro; // price the yardstick computed

TFBanco *apri()
{
    delete FBanco;
    g_testata = std::make_unique<db::Table>(&FDB->Database, QStringLiteral("BANCO"));
    g_testata->open();
    FBanco = new TFBanco(g_pannello);
    FBanco->Testata = g_testata.get();
    FBanco->Nuovo = 1;
    FBanco->resize(g_pannello->size());
    FBanco->show();
    return FBanco;
}

void lineByBarcode(benchmark::State &state)
{
    TFBanco *f = apri();
    int i = 0;
    for (auto _ : state) {
        const QString b = g_barcodes[i++ % g_barcodes.size()];
        f->LookUpCodice->setText(b);
        f->LookUpCodiceInvio();
        state.PauseTiming();
        f->TElementi.prior();
        g_prezziBanco[b] = f->TElementi["PREZZO"].asFloat();
        f->TElementi.next();
        if (f->TElementi.recNo() > 240) {
            f->bannullaClick();
            f = apri();
        }
        state.ResumeTiming();
    }
    f->bannullaClick();
}

void yardstickKeyAndPrice(benchmark::State &state)
{
    db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("BARCODE"));
    t.open();
    int i = 0;
    for (auto _ : state) {
        const QString b = g_barcodes[i++ % g_barcodes.size()];
        if (t.findKey(b))
            g_prezziMetro[b] = PrezzoBanco(t, 1, DecDet);
    }
}

void line(const char *what, const QString &result, const char *target, bool met)
{
    std::printf("  %-40s %-52s %-10s %s\n", what, qPrintable(result), target, met ? "met" : "MISSED");
}

QString ms(double s)
{
    return QString::number(s * 1e3, 'f', 3) + QStringLiteral(" ms");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString scratch;
    try {
        const QString dati = bench::ensureArchive();
        // A scratch program folder with a copy of the archive, so the sales leave it as it was.
        scratch =
            QDir::tempPath() + QStringLiteral("/zest-bench-banco-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(scratch + QStringLiteral("/DATI"));
        for (const QString &f : QDir(dati).entryList(QDir::Files))
            QFile::copy(dati + QLatin1Char('/') + f, scratch + QStringLiteral("/DATI/") + f);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    plat::ScriptedDialogs dialogs([](const QString &) {});
    dialogs.install();
    PathProgramma = scratch + QLatin1Char('/');
    FDB = new TFDB;
    FDB->FDBCreate();
    FConfig = new TFConfig;
    g_pannello = new QWidget;
    g_pannello->resize(1000, 640);
    g_pannello->show();
    {
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("BARCODE"));
        a.open();
        // Codes of the shop's own price labels begin with "2": the plain list price is compared.
        for (a.first(); !a.eof() && g_barcodes.size() < 50; a.next())
            if (!a["BARCODE"].asString().isEmpty() && !a["BARCODE"].asString().startsWith(QLatin1Char('2')) &&
                !a["DESCRIZION"].asString().isEmpty())
                g_barcodes << a["BARCODE"].asString();
    }

    benchmark::Initialize(&argc, argv);
    const auto add = [](const char *name, void (*fn)(benchmark::State &)) {
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    add("line_by_barcode_with_totals", lineByBarcode);
    add("yardstick_barcode_key_and_price", yardstickKeyAndPrice);
    Recorder r;
    benchmark::RunSpecifiedBenchmarks(&r);
    benchmark::Shutdown();

    std::printf("\nSummary (same run, medians)\n");
    if (g_seconds.count("line_by_barcode_with_totals") &&
        g_seconds.count("yardstick_barcode_key_and_price")) {
        const double s = g_seconds["line_by_barcode_with_totals"];
        const double y = g_seconds["yardstick_barcode_key_and_price"];
        const bool uguali = !g_prezziBanco.empty() && g_prezziBanco == g_prezziMetro;
        line("one article by barcode, totals updated",
             QStringLiteral("%1 (key and price alone %2, %3x; prices %4)")
                 .arg(ms(s), ms(y))
                 .arg(s / y, 0, 'f', 1)
                 .arg(uguali ? QStringLiteral("agree") : QStringLiteral("DIFFER")),
             "< 5 ms", s < 0.005 && uguali);
    }
    delete FBanco;
    g_testata.reset();
    delete g_pannello;
    delete FConfig;
    delete FDB;
    QDir(scratch).removeRecursively();
    return 0;
}
