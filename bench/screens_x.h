#pragma once

// The start-up as the owner sees it on a real display: an X server of the benchmark's own (Xvfb,
// on a display number it finds free), the real program started on it, and the server's own record
// of what is drawn (the DAMAGE extension on the root window, which reports drawing into every
// window on the screen). The watch notes when the main window is mapped, when its first pixels
// arrive and when its whole area has been drawn, and reads the program's main-thread processor
// time at that moment from /proc.

#include "screens_driver.h"

#include "../tests/common/Xvfb.h"

#include <QProcess>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <poll.h>

namespace bench::screens {

// The processor time of a process's main thread so far, in seconds; -1 when it cannot be read.
inline double mainThreadSeconds(qint64 pid)
{
    // The scheduler's own count, in nanoseconds.
    QFile f(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (f.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 ns = QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
        if (ok)
            return ns / 1e9;
    }
    return -1;
}

// What the X server saw of one start of the program, in seconds from its spawning.
struct XStart {
    double mapped = -1, firstPixels = -1, whole = -1, cpu = -1;
    QStringList problems;
};

// Starts `program` in `folder` on `display` and watches the server until the main window (the
// first window mapped that is not a pop-up) has been drawn whole; then waits until the program's
// main thread has gone idle (so no save is cut short) and ends it.
inline XStart watchStart(const QString &display, const QString &program, const QString &folder)
{
    XStart r;
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> c(
        xcb_connect(display.toLocal8Bit().constData(), nullptr), xcb_disconnect);
    if (const int e = xcb_connection_has_error(c.get())) {
        r.problems << QStringLiteral("cannot connect to the X server %1 (%2)").arg(display).arg(e);
        return r;
    }
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(c.get(), &xcb_damage_id);
    if (!damage || !damage->present) {
        r.problems << QStringLiteral("the X server has no DAMAGE extension");
        return r;
    }
    std::free(xcb_damage_query_version_reply(c.get(), xcb_damage_query_version(c.get(), 1, 1), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c.get(), root, XCB_CW_EVENT_MASK, &mask);
    const xcb_damage_damage_t d = xcb_generate_id(c.get());
    xcb_damage_create(c.get(), d, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // Whatever the server reports of the time before the start is left out.
    std::free(xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr));
    while (xcb_generic_event_t *e = xcb_poll_for_event(c.get()))
        std::free(e);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("it_IT.UTF-8"));
    env.remove(QStringLiteral("LC_ALL"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(folder + QStringLiteral("/vortano-x.log"));
    p.setProgram(program);
    const qint64 spawned = monotonicNs();
    p.start();
    if (!p.waitForStarted(30'000)) {
        r.problems << QStringLiteral("cannot start ") + program;
        return r;
    }
    const auto since = [spawned] { return (monotonicNs() - spawned) / 1e9; };

    std::map<xcb_window_t, QRect> places; // every top-level window's place, as created and moved
    xcb_window_t main = 0;
    QRegion drawn;
    pollfd pf{xcb_get_file_descriptor(c.get()), POLLIN, 0};
    const qint64 limit = spawned + 60'000'000'000;
    while (r.whole < 0 && monotonicNs() < limit) {
        if (p.waitForFinished(0) || p.state() == QProcess::NotRunning) {
            r.problems << QStringLiteral("the program ended before its window was drawn");
            break;
        }
        ::poll(&pf, 1, 5);
        while (xcb_generic_event_t *e = xcb_poll_for_event(c.get())) {
            const double t = since();
            const int type = e->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *n = reinterpret_cast<xcb_create_notify_event_t *>(e);
                places[n->window] = QRect(n->x, n->y, n->width, n->height);
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                const auto *n = reinterpret_cast<xcb_configure_notify_event_t *>(e);
                places[n->window] = QRect(n->x, n->y, n->width, n->height);
            } else if (type == XCB_MAP_NOTIFY) {
                const auto *n = reinterpret_cast<xcb_map_notify_event_t *>(e);
                if (!n->override_redirect && main == 0) {
                    main = n->window;
                    r.mapped = t;
                } else if (!n->override_redirect) {
                    r.problems << QStringLiteral("a second window was mapped during the start");
                }
            } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY && main != 0) {
                const auto *n = reinterpret_cast<xcb_damage_notify_event_t *>(e);
                const QRect area(n->area.x, n->area.y, n->area.width, n->area.height);
                if (r.firstPixels < 0 && area.intersects(places[main]))
                    r.firstPixels = t;
                drawn += area;
            }
            std::free(e);
            if (main != 0 && r.whole < 0 && r.firstPixels >= 0 && (QRegion(places[main]) - drawn).isEmpty()) {
                r.whole = t;
                r.cpu = mainThreadSeconds(p.processId());
            }
        }
        if (xcb_connection_has_error(c.get())) {
            r.problems << QStringLiteral("the X server went away");
            break;
        }
    }
    if (r.whole < 0 && r.problems.isEmpty())
        r.problems << QStringLiteral("the main window was not drawn whole within a minute");
    // The program is ended once its main thread has had nothing to do for half a second.
    double last = mainThreadSeconds(p.processId());
    qint64 still = monotonicNs();
    while (p.state() != QProcess::NotRunning && monotonicNs() - still < 500'000'000 &&
           monotonicNs() < limit + 60'000'000'000) {
        p.waitForFinished(20);
        const double now = mainThreadSeconds(p.processId());
        if (now < 0 || now - last > 0.002) {
            last = now;
            still = monotonicNs();
        }
    }
    p.kill();
    p.waitForFinished(10'000);
    return r;
}

} // namespace bench::screens
