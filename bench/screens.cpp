// bench_screens: what the owner waits for, screen by screen, on the ten-year archive. Each case
// runs in a fresh process (so each screen opens as the first time in a session does): the real
// program starts on a copy of the archive, offscreen, the owner's clicks are made by component
// name, and the time runs from the last click until the screen asked for has been painted and the
// program has nothing left to do. Each line names the screen, says "cold", gives the median of
// the repetitions, its target and "met" or "MISSED", beside SQLite computing the same rows over
// a copy of the tables in the same run; the figures the screen shows must be SQLite's. A window
// that stays frozen for more than 300 ms without a busy cursor misses its target too. Each line
// also gives the main thread's processor time with a target of its own: on a busy machine a line
// that misses only its wall-clock time was slowed by the machine, one that misses its processor
// time by the program. The start-up runs the real program on an X server of the benchmark's own
// (Xvfb), timed by the server to the moment the main window is drawn whole.
//
//   build-bench/bench/bench_screens [--repetitions N] [--only REGEX] [--list] [--offscreen]
//
// The cases that change the archive (a conversion) run last.

#include "program.h"
#include "screens_cases.h"
#include "screens_driver.h"
#include "screens_sqlite.h"
#include "screens_x.h"

#include "app/Program.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

namespace bench::screens {
namespace {

// --- child ----------------------------------------------------------------------------------

constexpr qint64 kQuietNs = 250'000'000; // nothing but the poll for this long: the program is idle
constexpr qint64 kGiveUpNs = 120'000'000'000;
// The hourglass may stay this long after the screen's last paint (the passes of the loop that
// tell nothing more is to be painted).
constexpr qint64 kHourglassAfterNs = 50'000'000;
// Work without the hourglass for longer than this is a freeze the owner is not told of.
constexpr qint64 kFreezeNs = 50'000'000;

// Opens nothing outside: a page handed to the desktop is only noted.
class Desktop : public QObject {
    Q_OBJECT
  public slots:
    void open(const QUrl &url) { emitLine("opened", url.toLocalFile()); }
};

class Driver : public QObject {
  public:
    Driver(DriverApp &app, const Case &c, int rep, qint64 spawned) : m_app(app), m_case(c), m_rep(rep)
    {
        m_app.driver = this;
        m_app.driverTimer = &m_poll;
        m_waitFrom = monotonicNs();
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
        m_watch = std::make_unique<FreezeWatch>(m_app.activity(), kFreezeNs);
        if (c.startup) {
            m_start = spawned;
            m_app.watch(c.painted);
            m_watch->start();
            m_step = int(c.before.size());
            m_phase = Phase::Cold;
            m_timing = true;
            if (const std::optional<int> fine = startProgram()) {
                emitLine("problem", QStringLiteral("the program ended at start with %1").arg(*fine));
                finish();
            }
        } else if (const std::optional<int> fine = startProgram()) {
            emitLine("problem", QStringLiteral("the program ended at start with %1").arg(*fine));
            finish();
        }
        m_waitFrom = monotonicNs();
        m_ready = true;
    }

  private:
    void poll()
    {
        if (!m_ready)
            return; // the start-up passes messages before the driver is ready
        const qint64 now = monotonicNs();
        if (now - m_waitFrom > kGiveUpNs) {
            emitLine("problem", QStringLiteral("no idle screen after %1 s").arg(kGiveUpNs / 1e9));
            finish();
        }
        if (m_debug && now - m_lastDebug > 1'000'000'000) {
            m_lastDebug = now;
            std::fprintf(stderr, "poll: step %d timing %d running %d painted %d idle %lld ms\n", m_step,
                         int(m_timing), int(m_running), int(m_app.painted()),
                         (now - m_app.lastWork()) / 1000000);
            for (QWidget *t : QApplication::topLevelWidgets())
                if (t->isVisible())
                    std::fprintf(stderr, "  top %s %s %dx%d+%d+%d exposed %d\n", t->metaObject()->className(),
                                 qPrintable(t->objectName()), t->width(), t->height(), t->x(), t->y(),
                                 int(t->windowHandle() && t->windowHandle()->isExposed()));
        }
        if (m_running)
            return;
        const bool painted = m_case.painted.isEmpty() || (m_app.painted() && findWidget(m_case.painted) &&
                                                          findWidget(m_case.painted)->isVisible());
        if (m_timing && m_case.firstPaint && painted) {
            measured(m_app.firstPaint());
            return;
        }
        if (now - m_app.lastWork() < kQuietNs)
            return;
        if (m_timing) {
            if (painted)
                measured(m_app.lastWork());
            return;
        }
        // The next step, run from the event loop so a modal window it opens runs on it.
        const int step = m_step++;
        const bool warm = m_phase == Phase::Back;
        const size_t steps = warm ? std::max<size_t>(m_case.back.size(), 1) : m_case.before.size();
        m_running = true;
        // Posted to an object of its own: the driver's events are not the program's work, the
        // owner's click is.
        QTimer::singleShot(0, &m_actor, [this, step, warm, steps] {
            const bool last = step == int(steps);
            if (last) {
                m_phase = warm ? Phase::Warm : Phase::Cold;
                m_app.watch(m_case.painted);
                m_timing = true;
                m_watch->start();
                m_start = monotonicNs();
                m_cpuStart = cpuNs();
            }
            m_running = false; // a modal window keeps this call open: the poll goes on meanwhile
            m_waitFrom = monotonicNs();
            try {
                if (last)
                    m_case.action(m_rep);
                else if (!warm)
                    m_case.before[size_t(step)](m_rep);
                else if (m_case.back.empty())
                    pressEscape(m_case.painted);
                else
                    m_case.back[size_t(step)](m_rep);
            } catch (const std::exception &e) {
                emitLine("problem", QString::fromUtf8(e.what()));
                finish();
            }
        });
    }
    // The screen is painted (`end`): the times, the hourglass, the figures; then the way back and
    // the warm opening, or the end.
    void measured(qint64 end)
    {
        m_watch->stop();
        const bool cold = m_phase != Phase::Warm;
        emitLine(cold ? "time" : "warm", QString::number((end - m_start) / 1e9, 'f', 6));
        const qint64 cpuEnd = end == m_app.firstPaint() ? m_app.firstPaintCpu() : m_app.lastWorkCpu();
        emitLine(cold ? "cpu" : "warm-cpu",
                 QString::number((std::max(cpuEnd, m_cpuStart) - m_cpuStart) / 1e9, 'f', 6));
        // The stretch timed, on the monotonic clock (for a profiler's samples: perf -k mono).
        emitLine(cold ? "window" : "warm-window", QString::number(m_start / 1e9, 'f', 6), QString::number(end / 1e9, 'f', 6));
        if (m_watch->frozenSeconds() > 0)
            emitLine("frozen", QString::number(m_watch->frozenSeconds(), 'f', 3));
        // The hourglass: gone once the screen is painted, a few passes of the loop later at most.
        // A screen timed to its first paint may go on filling under it.
        if (!m_case.firstPaint && !m_case.startup) {
            if (plat::BusyCursor::shown())
                emitLine("problem", QStringLiteral("the hourglass stayed after the screen was painted (%1)")
                                        .arg(cold ? QStringLiteral("cold") : QStringLiteral("warm")));
            else if (m_app.lastHourglass() - end > kHourglassAfterNs)
                emitLine("problem", QStringLiteral("the hourglass stayed %1 ms after the screen was painted (%2)")
                                        .arg((m_app.lastHourglass() - end) / 1000000)
                                        .arg(cold ? QStringLiteral("cold") : QStringLiteral("warm")));
        }
        if (cold)
            readFigures();
        if (cold && m_case.warmTarget > 0 && !m_case.startup) {
            m_phase = Phase::Back;
            m_step = 0;
            m_timing = false;
            m_waitFrom = monotonicNs();
            return;
        }
        finish();
    }
    void readFigures()
    {
        try {
            for (const auto &[k, v] : m_case.read())
                emitLine("figure", k, v);
        } catch (const std::exception &e) {
            emitLine("problem", QString::fromUtf8(e.what()));
        }
    }
    [[noreturn]] void finish()
    {
        std::fflush(stdout);
        std::_Exit(0); // nothing of the program's own ending is measured or waited for
    }

    DriverApp &m_app;
    const Case &m_case;
    int m_rep;
    QTimer m_poll;
    QObject m_actor;
    std::unique_ptr<FreezeWatch> m_watch;
    enum class Phase { Before, Cold, Back, Warm };
    Phase m_phase = Phase::Before;
    int m_step = 0;
    bool m_running = false, m_timing = false, m_ready = false;
    bool m_debug = qEnvironmentVariableIsSet("ZEST_BENCH_DEBUG");
    qint64 m_lastDebug = 0;
    qint64 m_start = 0, m_waitFrom = 0, m_cpuStart = 0;
};

int child(int argc, char **argv, const QString &id, int rep, const QString &folder, const QString &argument)
{
    g_argument = argument;
    const std::vector<Case> cases = allCases();
    const auto c = std::find_if(cases.begin(), cases.end(), [&](const Case &x) { return x.id == id; });
    if (c == cases.end()) {
        std::fprintf(stderr, "no case %s\n", qPrintable(id));
        return 2;
    }
    const qint64 spawned = qEnvironmentVariable("ZEST_BENCH_SPAWNED").toLongLong();
    DriverApp app(argc, argv);
    prepareApplication(app);
    QApplication::setCursorFlashTime(0); // a blinking caret would keep the program busy forever
    PathProgramma = folder + QLatin1Char('/');
    if (c->clock.isValid())
        plat::Clock::setFixed(QDateTime(c->clock, QTime(9, 0)));
    plat::ScriptedDialogs dialogs(
        [](const QString &m) { emitLine("problem", QStringLiteral("dialog: ") + m); });
    if (c->dialogs)
        c->dialogs(dialogs);
    dialogs.install();
    Desktop desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    Driver driver(app, *c, rep, spawned);
    return app.exec();
}

// --- parent ---------------------------------------------------------------------------------

struct Run {
    double seconds = -1, frozen = 0, reference = -1, cpu = -1, referenceCpu = -1;
    double warm = -1, warmCpu = -1; // the second opening in the same session
    double mapped = -1, firstPixels = -1; // on X: the main window mapped, its first pixels drawn
    Figures figures;
    QStringList problems;
};

// `display` an X server's, or empty for the offscreen platform.
Run runChild(const QString &program, const QString &id, int rep, const QString &folder,
             const QString &argument, const QString &display)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    env.insert(QStringLiteral("LANG"), QStringLiteral("it_IT.UTF-8"));
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("ZEST_BENCH_SPAWNED"), QString::number(monotonicNs()));
    p.setProcessEnvironment(env);
    p.start(program, {QStringLiteral("--case"), id, QStringLiteral("--rep"), QString::number(rep),
                      QStringLiteral("--folder"), folder, QStringLiteral("--arg"), argument});
    Run r;
    if (!p.waitForFinished(900'000)) {
        p.kill();
        p.waitForFinished();
        r.problems << QStringLiteral("the program did not end");
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QStringList f = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (f.size() < 4 || f[0] != QLatin1String("ZEST"))
            continue;
        if (f[1] == QLatin1String("time"))
            r.seconds = f[2].toDouble();
        else if (f[1] == QLatin1String("cpu"))
            r.cpu = f[2].toDouble();
        else if (f[1] == QLatin1String("warm"))
            r.warm = f[2].toDouble();
        else if (f[1] == QLatin1String("warm-cpu"))
            r.warmCpu = f[2].toDouble();
        else if (f[1] == QLatin1String("reference"))
            r.reference = f[2].toDouble();
        else if (f[1] == QLatin1String("reference-cpu"))
            r.referenceCpu = f[2].toDouble();
        else if (f[1] == QLatin1String("frozen"))
            r.frozen = f[2].toDouble();
        else if (f[1] == QLatin1String("figure"))
            r.figures.emplace_back(f[2], f[3]);
        else if (f[1] == QLatin1String("problem"))
            r.problems << f[2];
    }
    if (r.seconds < 0 && r.problems.isEmpty())
        r.problems << QStringLiteral("no time: ") + QString::fromUtf8(p.readAllStandardError()).left(400);
    return r;
}

Run runOnX(const QString &display, const QString &folder)
{
    const XStart x = watchStart(display, folder + QStringLiteral("vortano"), folder);
    Run r;
    r.seconds = x.whole;
    r.cpu = x.cpu;
    r.mapped = x.mapped;
    r.firstPixels = x.firstPixels;
    r.problems = x.problems;
    return r;
}

// The real program beside the copy of the archive, as an owner's program folder holds it.
bool layOutProgram(const QString &folder)
{
    const QString source = QStringLiteral(ZEST_SOURCE_DIR);
    const QStringList files{QStringLiteral("/data/pictures/top.BMP"),
                            QStringLiteral("/data/pictures/bkgd.BMP"),
                            QStringLiteral("/data/pictures/clear.bmp"), QStringLiteral("/data/SendText.txt")};
    bool ok = true;
    for (const QString &f : files) {
        QFile::remove(folder + QFileInfo(f).fileName());
        ok = QFile::copy(source + f, folder + QFileInfo(f).fileName()) && ok;
    }
    QFile::remove(folder + QStringLiteral("vortano"));
    return QFile::copy(QStringLiteral(ZEST_VORTANO), folder + QStringLiteral("vortano")) && ok;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("?");
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

template <class F> double medianSeconds(int n, F &&f)
{
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        const qint64 a = monotonicNs();
        f();
        t.push_back((monotonicNs() - a) / 1e9);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

QString ms(double s)
{
    return s < 0 ? QStringLiteral("-")
                 : QString::number(s * 1e3, 'f',
                                   s < 0.01 ? 2
                                   : s < 1  ? 1
                                            : 0) +
                       QStringLiteral(" ms");
}

int parent(const QString &program, int repetitions, const QRegularExpression &only, bool offscreen)
{
    std::vector<Case> cases = allCases();
    std::stable_partition(cases.begin(), cases.end(), [](const Case &c) { return !c.changesData; });
    std::printf("Copying the archive...\n");
    std::fflush(stdout);
    const QString folder = workFolder(QStringLiteral("screens"));
    if (folder.isEmpty()) {
        std::fprintf(stderr, "cannot copy the archive\n");
        return 1;
    }
    if (!layOutProgram(folder)) {
        std::fprintf(stderr, "cannot lay out the program beside the archive\n");
        return 1;
    }
    sqlite3 *sql = openCopy(tablesToCopy());
    int missed = 0, machine = 0, ours = 0;
    std::optional<Xvfb> x;
    QString noX;
    // The screens on a real display (an X server of the benchmark's own) unless asked otherwise.
    if (!offscreen && !x.emplace().start(noX))
        x.reset();
    const QString display = x && !offscreen ? x->display() : QString();
    std::printf(
        "\nScreens, cold (a fresh program each time) and warm (the same screen opened again in that\n"
        "session), median of %d, on %s: wall-clock time and the main thread's processor time, each with\n"
        "its target; yardstick SQLite over a copy of the tables. Load average at the start: %s\n",
        repetitions,
        display.isEmpty() ? "the offscreen platform"
                          : qPrintable(QStringLiteral("an X server of its own (Xvfb, ") + display + ")"),
        qPrintable(loadAverage()));
    for (const Case &c : cases) {
        if (!only.match(c.id).hasMatch())
            continue;
        std::vector<double> times, references, cpus, referenceCpus, mappings, firsts, warms, warmCpus;
        double frozen = 0;
        QStringList problems;
        Figures shown;
        QString argument;
        try {
            if (c.argument)
                argument = c.argument(sql);
        } catch (const std::exception &e) {
            problems << QString::fromUtf8(e.what());
        }
        if (c.onX && !x && noX.isEmpty() && !x.emplace().start(noX))
            x.reset();
        for (int rep = 0; rep < repetitions; ++rep) {
            Run r;
            if (!c.onX)
                r = runChild(program, c.id, rep, QDir(folder).absolutePath(), argument, display);
            else if (x)
                r = runOnX(x->display(), folder);
            else
                r.problems << QStringLiteral("no X server: ") + noX;
            if (r.seconds >= 0)
                times.push_back(r.seconds);
            if (r.reference >= 0)
                references.push_back(r.reference);
            if (r.referenceCpu >= 0)
                referenceCpus.push_back(r.referenceCpu);
            if (r.cpu >= 0)
                cpus.push_back(r.cpu);
            if (r.warm >= 0)
                warms.push_back(r.warm);
            if (r.warmCpu >= 0)
                warmCpus.push_back(r.warmCpu);
            if (r.mapped >= 0)
                mappings.push_back(r.mapped);
            if (r.firstPixels >= 0)
                firsts.push_back(r.firstPixels);
            frozen = std::max(frozen, r.frozen);
            problems << r.problems;
            if (rep == 0)
                shown = r.figures;
            else if (r.figures != shown)
                problems << QStringLiteral("figures changed between runs");
        }
        Figures yard;
        double yardSeconds = -1;
        try {
            yardSeconds = medianSeconds(3, [&] { yard = c.yardstick(sql); });
        } catch (const std::exception &e) {
            problems << QString::fromUtf8(e.what());
        }
        const QStringList diff = differences(shown, yard);
        const double t = median(times), cpu = median(cpus);
        // What the screen showed and how it behaved; then the two clocks.
        const bool sound = diff.isEmpty() && problems.isEmpty() && frozen == 0;
        bool wallMet = t >= 0 && t < c.target;
        const double cpuTarget = c.cpuTarget > 0 ? c.cpuTarget : c.target;
        bool cpuMet = cpu >= 0 && cpu < cpuTarget;
        QString cpuTargetText = cpuTarget < 1 ? QStringLiteral("< %1 ms").arg(qRound(cpuTarget * 1000))
                                              : QStringLiteral("< %1 s").arg(cpuTarget);
        QString ratio;
        if (c.fasterThan > 0 && t > 0 && yardSeconds > 0) {
            ratio = QStringLiteral(", %1x faster").arg(yardSeconds / t, 0, 'f', 1);
            wallMet = wallMet && yardSeconds / t >= c.fasterThan;
        }
        if (c.withinReference > 0) {
            const double ref = median(references), refCpu = median(referenceCpus);
            ratio += QStringLiteral("; the print of the same pages %1, cpu %2 (%3x)")
                         .arg(ms(ref), ms(refCpu))
                         .arg(t / ref, 0, 'f', 2);
            wallMet = wallMet && ref > 0 && t <= ref * c.withinReference;
            cpuMet = cpu >= 0 && refCpu > 0 && cpu <= refCpu * c.withinReference;
            cpuTargetText = QStringLiteral("<= the print's");
        }
        // The second opening in the session, with its own target on both clocks.
        const double w = median(warms), wcpu = median(warmCpus);
        const bool warmed = c.warmTarget > 0 && !c.startup;
        const bool warmWall = !warmed || (w >= 0 && w < c.warmTarget);
        const bool warmCpu = !warmed || (wcpu >= 0 && wcpu < c.warmTarget);
        const bool met = sound && wallMet && cpuMet && warmWall && warmCpu;
        missed += !met;
        ours += !sound || !cpuMet || !warmCpu;
        machine += sound && cpuMet && warmCpu && (!wallMet || !warmWall);
        std::printf("  %-52s cold %9s %-22s %-6s | cpu %9s %-16s %-6s | SQLite %s%s, %s\n",
                    qPrintable(c.screen), qPrintable(ms(t)), qPrintable(c.targetText),
                    wallMet ? "met" : "MISSED", qPrintable(ms(cpu)), qPrintable(cpuTargetText),
                    cpuMet ? "met" : "MISSED", qPrintable(ms(yardSeconds)), qPrintable(ratio),
                    yard.empty()     ? "no archive figures on this screen"
                    : diff.isEmpty() ? qPrintable(QStringLiteral("same %1 figures").arg(yard.size()))
                                     : "figures differ");
        if (warmed)
            std::printf("  %-52s warm %9s < %-20s %-6s | cpu %9s < %-14s %-6s\n", "", qPrintable(ms(w)),
                        qPrintable(QStringLiteral("%1 ms").arg(qRound(c.warmTarget * 1000))),
                        warmWall ? "met" : "MISSED", qPrintable(ms(wcpu)),
                        qPrintable(QStringLiteral("%1 ms").arg(qRound(c.warmTarget * 1000))),
                        warmCpu ? "met" : "MISSED");
        if (c.onX)
            std::printf(
                "      on the X server: window mapped at %s, its first pixels at %s, drawn whole at %s\n",
                qPrintable(ms(median(mappings))), qPrintable(ms(median(firsts))), qPrintable(ms(t)));
        for (const QString &d : diff)
            std::printf("      differs %s\n", qPrintable(d));
        if (frozen > 0)
            std::printf("      frozen %.0f ms without a busy cursor\n", frozen * 1e3);
        for (const QString &p : problems)
            std::printf("      ** %s\n", qPrintable(p));
        std::fflush(stdout);
    }
    sqlite3_close(sql);
    QDir(folder).removeRecursively();
    std::printf(
        "\n%d line(s) missed: %d on the program's side (its processor time, its figures or a freeze), %d\n"
        "only on the wall clock with the processor time met (the machine). Load average at the end: %s\n",
        missed, ours, machine, qPrintable(loadAverage()));
    return missed == 0 ? 0 : 1;
}

} // namespace
} // namespace bench::screens

int main(int argc, char **argv)
{
    using namespace bench::screens;
    QString id, folder, argument, onlyPattern = QStringLiteral(".*");
    int rep = 0, repetitions = 5;
    bool list = false, offscreen = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const QString next = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (a == QLatin1String("--case"))
            id = next, ++i;
        else if (a == QLatin1String("--rep"))
            rep = next.toInt(), ++i;
        else if (a == QLatin1String("--folder"))
            folder = next, ++i;
        else if (a == QLatin1String("--arg"))
            argument = next, ++i;
        else if (a == QLatin1String("--repetitions"))
            repetitions = std::max(1, next.toInt()), ++i;
        else if (a == QLatin1String("--only"))
            onlyPattern = next, ++i;
        else if (a == QLatin1String("--list"))
            list = true;
        else if (a == QLatin1String("--offscreen"))
            offscreen = true;
    }
    if (!id.isEmpty())
        return child(argc, argv, id, rep, folder, argument);
    QCoreApplication app(argc, argv);
    if (list) {
        for (const Case &c : allCases())
            std::printf("%-28s %s\n", qPrintable(c.id), qPrintable(c.screen));
        return 0;
    }
    try {
        return parent(QCoreApplication::applicationFilePath(), repetitions, QRegularExpression(onlyPattern),
                      offscreen);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

#include "screens.moc"
