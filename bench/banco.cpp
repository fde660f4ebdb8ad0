// bench_banco: the till on a copy of the ten-year archive. One article rung up by barcode, with
// the totals of the sale updated, set against the yardstick of the same run: the barcode key
// search and the price computation alone on the same articles, whose prices must agree with the
// ones the till wrote into its lines.

#include "platform/Schermi.h"
#include "generator.h"
#include "program.h"
#include "report.h"

#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/ScriptedDialogs.h"
#include "sales/till/Banco.h"
#include "sales/till/BancoRighe.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

std::map<std::string, double> g_seconds; // median of the repetitions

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
    FBanco->Apri({g_testata.get(), true});
    return FBanco;
}

void lineByBarcode(benchmark::State &state)
{
    TFBanco *f = apri();
    int i = 0;
    for (auto _ : state) {
        bench::ownersTurn(state);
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
    bench::asTheOwner(state, [&] {
        const QString b = g_barcodes[i++ % g_barcodes.size()];
        if (t.findKey(b))
            g_prezziMetro[b] = PrezzoBanco(t, 1, DecDet);
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Applicazione app(argc, argv); // as the program delivers events
    const QString scratch = bench::scratchArchive(QStringLiteral("banco"));
    if (scratch.isEmpty())
        return 1;
    plat::ScriptedDialogs dialogs([](const QString &) {});
    dialogs.install();
    g_pannello = bench::openProgram(scratch);
    // Codes of the shop's own price labels begin with "2": the plain list price is compared.
    g_barcodes = bench::describedBarcodes(50, QStringLiteral("2"));

    benchmark::Initialize(&argc, argv);
    const auto add = bench::addMedianCase;
    add("line_by_barcode_with_totals", lineByBarcode);
    bench::addMedianOwnerCase("yardstick_barcode_key_and_price", yardstickKeyAndPrice);
    bench::MedianRecorder r(g_seconds);
    benchmark::RunSpecifiedBenchmarks(&r);
    benchmark::Shutdown();

    std::printf("\nSummary (same run, medians)\n");
    if (g_seconds.count("line_by_barcode_with_totals") &&
        g_seconds.count("yardstick_barcode_key_and_price")) {
        const double s = g_seconds["line_by_barcode_with_totals"];
        const double y = g_seconds["yardstick_barcode_key_and_price"];
        const bool uguali = !g_prezziBanco.empty() && g_prezziBanco == g_prezziMetro;
        bench::targetLine("one article by barcode, totals updated",
                          QStringLiteral("%1 (key and price alone %2, %3x; prices %4)")
                              .arg(bench::milliseconds(s, 3), bench::milliseconds(y, 3))
                              .arg(s / y, 0, 'f', 1)
                              .arg(uguali ? QStringLiteral("agree") : QStringLiteral("DIFFER")),
                          "< 5 ms", s < 0.005 && uguali);
    }
    delete FBanco;
    g_testata.reset();
    bench::closeProgram(g_pannello, scratch);
    return 0;
}
