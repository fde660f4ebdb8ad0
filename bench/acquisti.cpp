// bench_acquisti: the purchase invoice editor and the deferred purchase invoice on a copy of the
// ten-year archive. Each target is set against a yardstick measured in the same run on the same
// data, and the yardstick's answer is checked against ours:
//   save of a 50-line purchase invoice      vs rewriting the same 50 lines with the engine alone
//   opening a stored 50-line purchase        vs reading its lines with the engine alone; the
//                                              editor's total equals the stored one
//   one line entered by barcode              vs the barcode key search alone
//   a deferred invoice of 200 delivery notes vs /usr/bin/python3 with python3-dbfread totalling
//   opened and totalled                        the same notes (same total, same 200 notes)
// Before the cases the editors read the generated data back: a supplier with 200 notes not yet
// invoiced lists 200, and a generated 50-line invoice opens with its 50 lines.

#include "platform/Schermi.h"
#include "editor.h"
#include "generator.h"
#include "program.h"
#include "report.h"

#include "foundation/shared/Documenti.h"
#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"
#include "purchases/deferred/ASemplice.h"
#include "purchases/editor/AAcqPage.h"
#include "purchases/editor/AprireAcquisto.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

std::map<std::string, double> g_seconds; // median of the repetitions
QStringList g_problems;

QWidget *g_pannello = nullptr;
QString g_dati;
std::unique_ptr<db::Table> g_testata;
QStringList g_barcodes; // 50 articles that have a barcode
int g_numReg = 0;       // the invoice the save case left
int g_lunga = 0;        // a generated 50-line purchase invoice
int g_differita = 0;    // the deferred invoice gathering a supplier's 200 notes
const int g_fornitore = bench::kFornitoriConBolle[0];

db::Table &testata(const char *tabella)
{
    ChiudiEditoriAcquisto(*g_testata);
    g_testata = std::make_unique<db::Table>(&FDB->Database, QLatin1String(tabella));
    g_testata->open();
    return *g_testata;
}

TFAAcqPage *nuova()
{
    TFAAcqPage *p = NuovaFatturaAcquisto(g_pannello, testata("ACQUISTI"));
    p->testata()->fieldByName("NUMFOR").setString(QString::number(g_fornitore));
    p->DBClienteChange();
    p->testata()->fieldByName("NUMERO").setString(QStringLiteral("B/%1").arg(qint64(p->NumFat)));
    return p;
}

void perBarcode(TFAAcqPage *p, const QString &b)
{
    p->LookUpCodice->setText(b);
    p->LookUpCodiceInvio();
}

// A new purchase invoice with 50 lines entered by barcode, saved.
void saveAcquisto(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TFAAcqPage *p = nuova();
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

double g_totaleAperto = 0;

void openAcquisto(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        TFAAcqPage *p = ApriAcquistoPerNumReg(g_pannello, testata("ACQUISTI"), 0, g_lunga);
        benchmark::DoNotOptimize(p->Totale);
        state.PauseTiming();
        g_totaleAperto = p->Totale;
        p->BUscitaClick();
        state.ResumeTiming();
    }
}

void lineByBarcode(benchmark::State &state)
{
    TFAAcqPage *p = nuova();
    int i = 0;
    for (auto _ : state) {
        bench::ownersTurn(state);
        perBarcode(p, g_barcodes[i++ % g_barcodes.size()]);
        if (p->TElementi.recNo() > 240) {
            state.PauseTiming();
            p->BUscitaClick(); // "Salvare i cambiamenti?" is answered No by the script
            p = nuova();
            state.ResumeTiming();
        }
    }
    p->BUscitaClick();
}

int g_bolleAperte = 0;
double g_totaleDifferita = 0;

void openDifferita(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        TFASemplice *p = ApriFatturaDifferitaPerNumReg(g_pannello, testata("ACQUISTI"), g_differita);
        benchmark::DoNotOptimize(p->Totale);
        state.PauseTiming();
        g_bolleAperte = int(p->Bolle.size());
        g_totaleDifferita = p->Totale;
        p->BUscitaClick();
        state.ResumeTiming();
    }
}

// The supplier chosen on a new deferred invoice: its notes not yet invoiced listed.
int g_libere = 0;

void sceltaFornitoreDifferita(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TFASemplice *p = NuovaFatturaDifferitaAcquisto(g_pannello, testata("ACQUISTI"));
        p->testata()->fieldByName("NUMFOR").setString(QString::number(bench::kFornitoriConBolle[1]));
        bench::turn();
        state.ResumeTiming();
        p->DBClienteChange();
        state.PauseTiming();
        g_libere = int(p->Libere.size());
        p->BUscitaClick();
        state.ResumeTiming();
    }
}

// /usr/bin/python3 with python3-dbfread: the notes of `numReg` and their total with the editors'
// rounding (each line to cents, taxable and tax rounded once), timed inside Python.
struct Python {
    double seconds = -1, totale = 0;
    int bolle = 0;
};

Python pythonDifferita(int numReg)
{
    const char *script = R"PY(
import sys, time
from dbfread import DBF
dati, numreg = sys.argv[1], int(sys.argv[2])
def R(x, n): return float("%.*f" % (n, x + (1e-9 if x >= 0 else -1e-9)))
t = time.perf_counter()
bolle = set(int(r['NUMREG']) for r in DBF(dati + '/BOLLEACQ.DBF', encoding='cp1252')
            if int(r['NRIFPERBOL'] or 0) == numreg)
n = v = 0.0
for r in DBF(dati + '/ARCART_C.DBF', encoding='cp1252'):
    if int(r['NUMREG'] or 0) in bolle:
        a = R(r['IMPORTO'] or 0, 2)
        n += a; v += a * (r['IVA'] or 0) / 100
tot = R(n, 2) + R(v, 2)
print(time.perf_counter() - t, tot, len(bolle))
)PY";
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QString::fromLatin1(script), g_dati, QString::number(numReg)});
    py.waitForFinished(300000);
    const QStringList out =
        QString::fromLatin1(py.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    Python p;
    if (out.size() < 3) {
        g_problems << QStringLiteral("python3-dbfread: ") + QString::fromLocal8Bit(py.readAllStandardError());
        return p;
    }
    p.seconds = out[0].toDouble();
    p.totale = out[1].toDouble();
    p.bolle = out[2].toInt();
    return p;
}

// The first generated purchase invoice with 50 lines.
int fatturaLunga()
{
    db::Table t(&FDB->Database, QStringLiteral("ACQUISTI"), QStringLiteral("NUMREG"));
    t.open();
    for (t.first(); !t.eof(); t.next())
        if (t["TIPO"].asString() == QLatin1String("F") &&
            LeggiRighe(FDB->Database, QStringLiteral("ARCART_A"), t["NUMREG"].asInteger()).size() ==
                bench::kRigheLunghe)
            return t["NUMREG"].asInteger();
    return 0;
}

// The deferred invoice of the supplier's 200 free notes, gathered and saved through the editor.
int salvaDifferita()
{
    TFASemplice *p = NuovaFatturaDifferitaAcquisto(g_pannello, testata("ACQUISTI"));
    p->testata()->fieldByName("NUMFOR").setString(QString::number(g_fornitore));
    p->DBClienteChange();
    if (p->Libere.size() != bench::kBolleDaFatturare)
        g_problems << QStringLiteral("supplier %1 lists %2 notes to invoice, the archive holds %3")
                          .arg(g_fornitore)
                          .arg(p->Libere.size())
                          .arg(bench::kBolleDaFatturare);
    for (int i = 0; i < p->Libere.size(); ++i) {
        p->DBGrid1->setCurrentCell(i, 0);
        p->BAddClick();
    }
    p->testata()->fieldByName("NUMERO").setString(QStringLiteral("FD/200"));
    p->BSalvaClick();
    return p->NumReg;
}

double secondi(const char *nome)
{
    return bench::recorded(g_seconds, nome);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Applicazione app(argc, argv); // as the program delivers events
    const QString scratch = bench::scratchArchive(QStringLiteral("acquisti"));
    if (scratch.isEmpty())
        return 1;
    g_dati = scratch + QStringLiteral("/DATI");
    plat::Clock::setFixed(QDateTime(QDate(2024, 12, 20), QTime(9, 0))); // the archive's last month
    plat::ScriptedDialogs dialogs([](const QString &) {});
    dialogs.install();
    g_pannello = bench::openProgram(scratch);
    g_testata = std::make_unique<db::Table>(&FDB->Database, QStringLiteral("ACQUISTI"));
    g_barcodes = bench::describedBarcodes(50);

    // The generated data read back by the editors.
    g_lunga = fatturaLunga();
    if (g_lunga == 0)
        g_problems << QStringLiteral("no purchase invoice of 50 lines in the archive");
    g_differita = salvaDifferita();
    const Python py = pythonDifferita(g_differita);

    benchmark::Initialize(&argc, argv);
    const auto add = bench::addMedianCase;
    add("save_purchase_50_lines", saveAcquisto);
    add("open_purchase_50_lines", openAcquisto);
    add("line_by_barcode", lineByBarcode);
    add("open_deferred_200_notes", openDifferita);
    add("supplier_chosen_200_free_notes", sceltaFornitoreDifferita);
    bench::MedianRecorder prima(g_seconds);
    benchmark::RunSpecifiedBenchmarks(&prima);
    // The yardsticks need the invoice the save left.
    const int salvate =
        int(bench::runEditorYardsticks(g_seconds, QStringLiteral("ARCART_A"), g_numReg, g_lunga, g_barcodes)
                .size());
    benchmark::Shutdown();

    // The stored 50-line invoice: the editor's total is the header's.
    double totaleLunga = -1;
    {
        db::Table t(&FDB->Database, QStringLiteral("ACQUISTI"), QStringLiteral("NUMREG"));
        t.open();
        if (t.findKey(g_lunga))
            totaleLunga = t["TOTALE"].asFloat();
    }

    std::printf("\nSummary (same run, medians)\n");
    const double sa = secondi("save_purchase_50_lines"), ys = secondi("yardstick_rewrite_50_lines");
    bench::targetLine("save of a 50-line purchase invoice",
                      QStringLiteral("%1 (lines alone %2, %3x; %4 lines)")
                          .arg(bench::milliseconds(sa, 2), bench::milliseconds(ys, 2))
                          .arg(sa / ys, 0, 'f', 1)
                          .arg(salvate),
                      "< 20 ms", sa >= 0 && sa < 0.020 && salvate == 50);
    const double op = secondi("open_purchase_50_lines"), yr = secondi("yardstick_read_50_lines");
    bench::targetLine("opening a 50-line purchase invoice",
                      QStringLiteral("%1 (lines alone %2; total %3 / stored %4)")
                          .arg(bench::milliseconds(op, 2), bench::milliseconds(yr, 2))
                          .arg(g_totaleAperto, 0, 'f', 2)
                          .arg(totaleLunga, 0, 'f', 2),
                      "< 50 ms", op >= 0 && op < 0.050 && std::fabs(g_totaleAperto - totaleLunga) < 0.005);
    const double lb = secondi("line_by_barcode"), yb = secondi("yardstick_barcode_key");
    bench::targetLine("one line by barcode",
                      QStringLiteral("%1 (key search alone %2)")
                          .arg(bench::milliseconds(lb, 2), bench::milliseconds(yb, 3)),
                      "< 5 ms", lb >= 0 && lb < 0.005);
    const double di = secondi("open_deferred_200_notes");
    const bool uguali = py.bolle == g_bolleAperte && std::fabs(py.totale - g_totaleDifferita) < 0.005;
    bench::targetLine("deferred invoice, 200 notes, opened",
                      QStringLiteral("%1 (python3-dbfread %2; %3 notes, %4 / %5 notes, %6)")
                          .arg(bench::milliseconds(di, 2), bench::milliseconds(py.seconds, 0))
                          .arg(g_bolleAperte)
                          .arg(g_totaleDifferita, 0, 'f', 2)
                          .arg(py.bolle)
                          .arg(py.totale, 0, 'f', 2),
                      "< 100 ms",
                      di >= 0 && di < 0.100 && uguali && g_bolleAperte == bench::kBolleDaFatturare);
    const double sf = secondi("supplier_chosen_200_free_notes");
    bench::targetLine("new deferred invoice, 200 notes listed",
                      QStringLiteral("%1 (%2 notes)").arg(bench::milliseconds(sf, 2)).arg(g_libere),
                      "< 100 ms", sf >= 0 && sf < 0.100 && g_libere == bench::kBolleDaFatturare);
    for (const QString &p : g_problems)
        std::printf("  ** %s\n", qPrintable(p));
    ChiudiEditoriAcquisto(*g_testata);
    g_testata.reset();
    bench::closeProgram(g_pannello, scratch);
    return g_problems.isEmpty() ? 0 : 1;
}
