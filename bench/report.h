#pragma once

// What the benchmark programs share in reporting: cases run for a median, the median of each
// case's repetitions and the target lines they print.

#include <QString>
#include <QtGlobal>

#include <benchmark/benchmark.h>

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

} // namespace bench
