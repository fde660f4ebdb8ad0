// bench_sales: the sales document editor on a copy of the ten-year archive. Each target is set
// against a yardstick measured in the same run on the same data, and the yardstick's answer is
// checked against ours:
//   save of a 50-line invoice        vs rewriting the same 50 lines with the engine alone
//   opening a stored 50-line invoice vs reading its lines with the engine alone
//   one line entered by barcode      vs the barcode key search alone
//   totals after one line change     vs /usr/bin/python3 computing the same 200 lines

#include "platform/Schermi.h"
#include "editor.h"
#include "generator.h"
#include "program.h"
#include "report.h"

#include "articles/articoli.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/Documenti.h"
#include "platform/DBLookupCombo.h"
#include "platform/ScriptedDialogs.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/Vendpage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

std::map<std::string, double> g_seconds; // median of the repetitions

QWidget *g_pannello = nullptr;
std::unique_ptr<db::Table> g_testata;
QStringList g_barcodes; // 50 articles that have a barcode
int g_numReg = 0;       // the invoice the open case reads

TFVendPage *apri(int nuovo, int numReg = 0)
{
    delete FVendPage;
    g_testata = std::make_unique<db::Table>(&FDB->Database, QStringLiteral("VENDITE"));
    g_testata->open();
    if (!nuovo) {
        g_testata->setIndexName(QStringLiteral("NUMREG"));
        g_testata->findKey(numReg);
    }
    FVendPage = new TFVendPage(g_pannello);
    FVendPage->Apri({g_testata.get(), bool(nuovo), 0});
    return FVendPage;
}

void scegliCliente(TFVendPage *p)
{
    p->DBCliente->setCurrentIndex(1);
    emit p->DBCliente->activated(1);
}

void perBarcode(TFVendPage *p, const QString &b)
{
    p->LookUpCodice->setText(b);
    p->LookUpCodiceInvio();
}

// A new invoice with 50 lines entered by barcode, saved.
void saveInvoice(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TFVendPage *p = apri(1);
        scegliCliente(p);
        for (const QString &b : g_barcodes)
            perBarcode(p, b);
        bench::turn();
        state.ResumeTiming();
        p->BSalvaClick();
        state.PauseTiming();
        g_numReg = p->NumReg;
        state.ResumeTiming();
    }
}

void openInvoice(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        TFVendPage *p = apri(0, g_numReg);
        // To the painted invoice: a document is opened for what it shows.
        if (!bench::untilPainted(p))
            state.SkipWithError("the invoice was not painted");
        benchmark::DoNotOptimize(p->Totale);
        state.PauseTiming();
        p->BUscitaClick();
        state.ResumeTiming();
    }
}

void lineByBarcode(benchmark::State &state)
{
    TFVendPage *p = apri(1);
    scegliCliente(p);
    int i = 0;
    for (auto _ : state) {
        bench::ownersTurn(state);
        perBarcode(p, g_barcodes[i++ % g_barcodes.size()]);
        if (p->TElementi.recNo() > 240) {
            state.PauseTiming();
            p->BUscitaClick(); // "Salvare i cambiamenti?" is answered No by the script
            p = apri(1);
            scegliCliente(p);
            state.ResumeTiming();
        }
    }
    p->BUscitaClick();
}

double g_totale = 0;

void totalsAfterOneChange(benchmark::State &state)
{
    TFVendPage *p = apri(1);
    scegliCliente(p);
    for (const char *c : {"SCONTO", "SPESEI", "SPESET"}) // the yardstick totals the lines alone
        (*g_testata)[c].setFloat(0);
    p->cmanuale->setChecked(true);
    p->TElementi.first();
    for (int r = 0; r < 200; ++r) {
        p->TElementi.edit();
        p->TElementi["DESCRIZION"].setString(QStringLiteral("RIGA %1").arg(r));
        p->TElementi["QUANTITA"].setFloat(1 + r % 7);
        p->TElementi["PREZZO"].setFloat(1.37 * (r + 1)); // stored with 5 decimals
        p->TElementi["SCONTO"].setFloat(r % 3 == 0 ? 10 : 0);
        p->TElementi["IVA"].setFloat(r % 2 ? 22 : 10);
        p->TElementi.post();
        p->TElementi.next();
    }
    p->TElementi.first();
    int q = 0;
    for (auto _ : state) {
        bench::ownersTurn(state);
        p->TElementi.edit();
        p->TElementi["QUANTITA"].setFloat(1 + (q++ % 5)); // the change runs RecalcTable
    }
    p->TElementi["QUANTITA"].setFloat(1);
    p->TElementi.post();
    p->RecalcTable();
    g_totale = p->Totale;
    p->BUscitaClick();
}

// /usr/bin/python3 totalling the same 200 lines, timed inside Python; its total to compare.
std::pair<double, double> pythonTotals()
{
    const char *script = R"PY(
import time
def R(x, n): return float("%.*f" % (n, x))
rows = [(1 + r % 7 if r else 1, R(1.37 * (r + 1), 5), 10 if r % 3 == 0 else 0, 22 if r % 2 else 10) for r in range(200)]
best = 1e9
for _ in range(50):
    t = time.perf_counter()
    n = v = 0.0
    for q, p, sc, iva in rows:
        a = R(q * p * (1 - sc * 0.01), 2)
        n += a; v += a * iva * 0.01
    tot = R(n, 2) + R(v, 2)
    best = min(best, time.perf_counter() - t)
print(best, tot)
)PY";
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    py.waitForFinished(60000);
    const QStringList out = QString::fromLatin1(py.readAllStandardOutput()).split(QLatin1Char(' '));
    if (out.size() < 2)
        return {0, 0};
    return {out[0].toDouble(), out[1].toDouble()};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Applicazione app(argc, argv); // as the program delivers events
    const QString scratch = bench::scratchArchive(QStringLiteral("sales"));
    if (scratch.isEmpty())
        return 1;
    plat::ScriptedDialogs dialogs([](const QString &) {});
    dialogs.install();
    g_pannello = bench::openProgram(scratch);
    g_barcodes = bench::describedBarcodes(50);

    benchmark::Initialize(&argc, argv);
    const auto add = bench::addMedianCase;
    add("save_invoice_50_lines", saveInvoice);
    add("open_invoice_50_lines", openInvoice);
    add("line_by_barcode", lineByBarcode);
    add("totals_after_one_change_200_lines", totalsAfterOneChange);
    // The yardsticks need the invoice the save left.
    bench::MedianRecorder prima(g_seconds);
    benchmark::RunSpecifiedBenchmarks(&prima);
    const QList<QVariantMap> salvate =
        bench::runEditorYardsticks(g_seconds, QStringLiteral("ARCART_V"), g_numReg, g_numReg, g_barcodes);
    benchmark::Shutdown();

    std::printf("\nSummary (same run, medians)\n");
    const auto has = [](const char *n) { return g_seconds.count(n) != 0; };
    if (has("save_invoice_50_lines") && has("yardstick_rewrite_50_lines")) {
        const double s = g_seconds["save_invoice_50_lines"], y = g_seconds["yardstick_rewrite_50_lines"];
        const int dopo = LeggiRighe(FDB->Database, QStringLiteral("ARCART_V"), g_numReg).size();
        bench::targetLine("save of a 50-line invoice",
                          QStringLiteral("%1 (lines alone %2, %3x; %4 lines both)")
                              .arg(bench::milliseconds(s, 2), bench::milliseconds(y, 2))
                              .arg(s / y, 0, 'f', 1)
                              .arg(dopo),
                          "< 20 ms", s < 0.020 && dopo == salvate.size() && dopo == 50);
    }
    if (has("open_invoice_50_lines") && has("yardstick_read_50_lines")) {
        const double s = g_seconds["open_invoice_50_lines"], y = g_seconds["yardstick_read_50_lines"];
        bench::targetLine("opening a 50-line invoice, painted",
                          QStringLiteral("%1 (lines alone %2, %3x)")
                              .arg(bench::milliseconds(s, 2), bench::milliseconds(y, 2))
                              .arg(s / y, 0, 'f', 1),
                          "< 50 ms", s < 0.050);
    }
    if (has("line_by_barcode") && has("yardstick_barcode_key")) {
        const double s = g_seconds["line_by_barcode"], y = g_seconds["yardstick_barcode_key"];
        bench::targetLine("one line by barcode",
                          QStringLiteral("%1 (key search alone %2)")
                              .arg(bench::milliseconds(s, 2), bench::milliseconds(y, 2)),
                          "< 5 ms", s < 0.005);
    }
    if (has("totals_after_one_change_200_lines")) {
        const double s = g_seconds["totals_after_one_change_200_lines"];
        const auto [py, tot] = pythonTotals();
        bench::targetLine("totals after one change, 200 lines",
                          QStringLiteral("%1 (python3 %2; totals %3 / %4)")
                              .arg(bench::milliseconds(s, 2), bench::milliseconds(py, 2))
                              .arg(g_totale, 0, 'f', 2)
                              .arg(tot, 0, 'f', 2),
                          "< 10 ms", s < 0.010 && std::abs(g_totale - tot) < 1e-9);
    }
    delete FVendPage;
    g_testata.reset();
    bench::closeProgram(g_pannello, scratch);
    return 0;
}
