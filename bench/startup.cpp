// bench_startup: from the start of the program to the shown main window, on the ten-year archive
// with a current layout (target: under 1 s). The start-up forms are built as the program entry
// builds them; the archive is only read.
#include "platform/Schermi.h"
#include "generator.h"

#include "foundation/startup/Aboutr.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "app/Main.h"
#include "foundation/startup/quit.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

std::vector<double> g_starts; // seconds of every start

void startOnce()
{
    QCoreApplication::processEvents();
    FMain = new TFMain;
    QCoreApplication::processEvents();
    FDB = new TFDB(FMain);
    FDB->FDBCreate();
    QCoreApplication::processEvents();
    FConfig = new TFConfig(FMain);
    if (!FConfig->ControlloAccesso())
        throw std::runtime_error("the benchmark archive has a program password");
    FQuit = new TFQuit(FMain);
    FAboutr = new TFAboutr(FMain);
    FMain->show();
    QCoreApplication::processEvents();
}

void stop()
{
    delete FMain; // owns the other forms
    FMain = nullptr;
    FDB = nullptr;
    FConfig = nullptr;
    FQuit = nullptr;
    FAboutr = nullptr;
}

void BM_StartToMainWindow(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        startOnce();
        g_starts.push_back(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Applicazione app(argc, argv); // as the program delivers events
    const QString dati = bench::ensureArchive();
    PathProgramma = QFileInfo(dati).absolutePath() + QLatin1Char('/');
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::sort(g_starts.begin(), g_starts.end());
    const double median = g_starts.empty() ? 0 : g_starts[g_starts.size() / 2];
    std::printf("start-up to the shown main window: %.3f s, median of %zu (target < 1 s)  %s\n", median,
                g_starts.size(), median > 0 && median < 1.0 ? "met" : "MISSED");
    benchmark::Shutdown();
    return 0;
}
