#pragma once

// The child side of bench_screens: the real program started on the work folder, driven by
// component names, and a stopwatch that stops when the screen asked for has been painted and the
// event loop has nothing left to do.
//
// Every event the program handles goes through DriverApp::notify, which keeps the moment the last
// piece of work ended. The stopwatch stops at that moment once the target has been painted and
// nothing but the driver's own poll has run for a quiet spell. A watchdog thread notes every
// stretch of more than 300 ms in which no event was handled and no hourglass was up: a window
// frozen without a busy cursor.

#include "platform/BusyCursor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <unistd.h>

namespace bench::screens {

// The calling thread's processor time: asked on the main thread, the screen's own work, which other
// programs on the machine do not lengthen (the helper threads of a few readers are left out).
inline qint64 cpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

inline qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A widget by its path of component names from a window ("FArchivio/b11"), visible ones first.
inline QWidget *findWidget(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    std::function<QWidget *(QWidget *, int)> scendi = [&](QWidget *w, int i) -> QWidget * {
        if (i == parts.size())
            return w;
        QWidget *nascosto = nullptr;
        for (QWidget *c : w->findChildren<QWidget *>(parts[i])) {
            if (QWidget *r = scendi(c, i + 1)) {
                if (r->isVisible())
                    return r;
                if (!nascosto)
                    nascosto = r;
            }
        }
        return nascosto;
    };
    QWidget *nascosto = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        QWidget *r = nullptr;
        if (top->objectName() == parts[0])
            r = scendi(top, 1);
        else if (QWidget *c = top->findChild<QWidget *>(parts[0]))
            r = scendi(c, 1);
        if (r && r->isVisible())
            return r;
        if (r && !nascosto)
            nascosto = r;
    }
    return nascosto;
}

template <class T> T *find(const QString &path)
{
    return qobject_cast<T *>(findWidget(path));
}

class DriverApp : public QApplication {
  public:
    using QApplication::QApplication;

    bool notify(QObject *o, QEvent *e) override
    {
        const qint64 start = monotonicNs();
        m_activity.store(start);
        const bool own = ignorable(o, e);
        const bool target = e->type() == QEvent::Paint && !m_painted && isTarget(o);
        const bool hourglass = plat::BusyCursor::shown();
        // Named before delivery: the event may delete its receiver (a deferred delete).
        const QByteArray nome = m_debug ? QByteArray(o->metaObject()->className()) + ' ' + o->objectName().toUtf8()
                                        : QByteArray();
        const int tipo = int(e->type());
        const bool r = QApplication::notify(o, e);
        const qint64 end = monotonicNs();
        m_activity.store(end);
        if (hourglass || plat::BusyCursor::shown())
            m_lastHourglass = end;
        if (!own) {
            m_lastWork = end;
            if (QThread::currentThread() == thread())
                m_lastWorkCpu = cpuNs();
            if (m_debug) {
                ++m_debugged;
                std::fprintf(stderr, "%lld event %d to %s\n", end / 1000000, tipo, nome.constData());
            }
        }
        if (target) {
            m_painted = true;
            m_firstPaint = end;
            m_firstPaintCpu = cpuNs();
        }
        return r;
    }

    // The moment the last event other than the driver's own ended.
    qint64 lastWork() const { return m_lastWork; }
    // The main thread's processor time at those two moments: the driver's own polls while it
    // waits for a quiet spell are not the program's.
    qint64 lastWorkCpu() const { return m_lastWorkCpu; }
    qint64 firstPaintCpu() const { return m_firstPaintCpu; }
    // The end of the last event handled with the hourglass up at its start or its end.
    qint64 lastHourglass() const { return m_lastHourglass; }
    std::atomic<qint64> &activity() { return m_activity; }

    // Starts watching paints of `path` (and everything inside it).
    void watch(const QString &path)
    {
        m_target = path;
        m_targetWidget = nullptr;
        m_painted = false;
    }
    bool painted() const { return m_painted; }
    qint64 firstPaint() const { return m_firstPaint; }
    QObject *driver = nullptr, *driverTimer = nullptr;

  private:
    bool ignorable(QObject *o, QEvent *e) const
    {
        if (o == driver || o == driverTimer)
            return true;
        if (e->type() != QEvent::Timer)
            return false;
        // Animations of the style run on by themselves.
        const char *c = o->metaObject()->className();
        return qstrcmp(c, "QUnifiedTimer") == 0 || qstrcmp(c, "QAnimationTimer") == 0;
    }
    bool isTarget(QObject *o) const
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || m_target.isEmpty())
            return false;
        // Looked for once it is shown: a walk over every widget at each paint was measured too.
        QWidget *t = m_targetWidget && m_targetWidget->isVisible() ? m_targetWidget.data() : nullptr;
        if (!t) {
            t = findWidget(m_target);
            if (t && t->isVisible())
                m_targetWidget = t;
        }
        return t && (t == w || t->isAncestorOf(w));
    }
    std::atomic<qint64> m_activity{0};
    qint64 m_lastWork = 0, m_firstPaint = 0, m_lastHourglass = 0, m_lastWorkCpu = 0, m_firstPaintCpu = 0;
    mutable QPointer<QWidget> m_targetWidget;
    bool m_debug = qEnvironmentVariableIsSet("ZEST_BENCH_EVENTS");
    int m_debugged = 0;
    QString m_target;
    bool m_painted = false;
};

// Notes every stretch longer than `limit` without a handled event and without an hourglass.
class FreezeWatch {
  public:
    FreezeWatch(std::atomic<qint64> &activity, qint64 limitNs) : m_activity(activity), m_limit(limitNs)
    {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (!m_on.load())
                    continue;
                const qint64 fermo = monotonicNs() - std::max(m_activity.load(), m_from.load());
                if (plat::BusyCursor::shown())
                    m_from.store(monotonicNs()); // the hourglass is up: the wait is announced
                else if (fermo > m_longest.load())
                    m_longest.store(fermo);
            }
        });
    }
    ~FreezeWatch()
    {
        m_stop.store(true);
        m_thread.join();
    }
    void start()
    {
        m_from.store(monotonicNs());
        m_longest.store(0);
        m_on.store(true);
    }
    void stop() { m_on.store(false); }
    // The longest stretch without an event and without an hourglass, when over the limit.
    double frozenSeconds() const { return m_longest.load() > m_limit ? m_longest.load() / 1e9 : 0; }

  private:
    std::atomic<qint64> &m_activity;
    qint64 m_limit;
    std::atomic<qint64> m_from{0}, m_longest{0};
    std::atomic<bool> m_on{false}, m_stop{false};
    std::thread m_thread;
};

// What the child prints for the parent: one figure, a time, a problem.
inline void emitLine(const char *kind, const QString &a, const QString &b = {})
{
    std::printf("ZEST\t%s\t%s\t%s\n", kind, qPrintable(a), qPrintable(b));
    std::fflush(stdout);
}

} // namespace bench::screens
