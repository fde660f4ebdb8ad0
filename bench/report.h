#pragma once

// What the benchmark programs share in reporting: cases run for a median, the median of each
// case's repetitions and the target lines they print.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QString>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The programs run without a display, as on a build machine: offscreen unless a platform is asked
// for. Call before the application object is made.
inline void headless()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Passes the runs on to the console and keeps the median real time of every case, in seconds.
class MedianRecorder : public benchmark::ConsoleReporter {
  public:
    explicit MedianRecorder(std::map<std::string, double> &seconds) : m_seconds(seconds) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                m_seconds[r.run_name.function_name] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

  private:
    std::map<std::string, double> &m_seconds;
};

// The median a recorder kept for case `name`; `missing` when the case did not run.
inline double recorded(const std::map<std::string, double> &seconds, const std::string &name,
                       double missing = -1)
{
    const auto i = seconds.find(name);
    return i == seconds.end() ? missing : i->second;
}

// A turn of the owner's, as a key or a click makes one: a posted event delivered, with every
// event the program itself posted meanwhile (its queued calls, layouts, repaints). The program
// looks at each table's file at the first read after a turn (db::Database::lookOncePerTurn), so a
// case that gives none would skip the look. Delivering every posted event, not only the calls,
// keeps the queue as short as the message loop keeps it: a queue left to grow is walked at every
// turn and leaves the caches cold for whatever is timed next, the yardsticks too.
inline void turn()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents();
}

// Delivers what an action left to the message loop (its layouts, the repaint it asked for) until
// `screen` has been painted and a pass of the loop after that paints it no more: the result is on
// the display then, as the owner sees it. False when no paint came within a second (the action
// changed nothing to be seen).
inline bool untilPainted(QWidget *screen)
{
    class Paints : public QObject {
      public:
        QWidget *screen = nullptr;
        int n = 0;

      protected:
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && o->isWidgetType() &&
                (o == screen || screen->isAncestorOf(static_cast<QWidget *>(o))))
                ++n;
            return false;
        }
    } paints;
    paints.screen = screen;
    QCoreApplication::instance()->installEventFilter(&paints);
    const auto start = std::chrono::steady_clock::now();
    QTimer wake; // the loop waits for the paint, never past the second
    wake.start(5);
    while (paints.n == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(1))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (int seen = -1; seen != paints.n;) {
        seen = paints.n;
        QCoreApplication::processEvents();
    }
    QCoreApplication::instance()->removeEventFilter(&paints);
    return paints.n > 0;
}

// The same inside a case's loop timed by the library: the turn itself is not timed. For cases of
// a millisecond or more; a faster one is timed action by action (asTheOwner).
inline void ownersTurn(benchmark::State &state)
{
    state.PauseTiming();
    turn();
    state.ResumeTiming();
}

// Each iteration is one action of the owner's: a turn, then `action`, which alone is timed. Cases
// timed so are registered with UseManualTime().
template <class Action> void asTheOwner(benchmark::State &state, Action &&action)
{
    for (auto _ : state) {
        turn();
        const auto start = std::chrono::steady_clock::now();
        action();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// One line of the targets report.
inline void targetLine(const char *what, const QString &result, const char *target, bool met)
{
    std::printf("  %-40s %-52s %-10s %s\n", what, qPrintable(result), target, met ? "met" : "MISSED");
}

inline QString milliseconds(double seconds, int decimals)
{
    return QString::number(seconds * 1e3, 'f', decimals) + QStringLiteral(" ms");
}

// A case run five times, in milliseconds, reported by its aggregates (the median among them).
inline void addMedianCase(const char *name, void (*fn)(benchmark::State &))
{
    benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

// The same for a case timed action by action (asTheOwner).
inline void addMedianOwnerCase(const char *name, void (*fn)(benchmark::State &))
{
    benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->UseManualTime();
}

} // namespace bench
