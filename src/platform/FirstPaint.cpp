#include "FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace plat {

PaintWatch::PaintWatch(QWidget *screen, std::function<void(bool)> done, int quietPasses)
    : m_screen(screen), m_done(std::move(done)), m_quietPasses(quietPasses)
{
    // The first paint of a window comes from its exposure, later ones from update requests: only the
    // paint events themselves tell both.
    QCoreApplication::instance()->installEventFilter(this);
    connect(screen, &QObject::destroyed, this, [this] { end(false); });
    m_since.start();
    if (m_quietPasses > 0)
        nextPass();
}

PaintWatch::~PaintWatch()
{
    finish(false);
}

bool PaintWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (m_ended || !m_screen || !watched->isWidgetType())
        return false;
    if (event->type() == QEvent::Paint) {
        auto *w = static_cast<QWidget *>(watched);
        if (w == m_screen || m_screen->isAncestorOf(w)) {
            // The window's other widgets are painted in the same pass, which ends by handing the
            // window to the system: the passes are counted from after it.
            ++m_paints;
            nextPass();
        }
    } else if (event->type() == QEvent::Hide && watched == m_screen) {
        end(false);
    }
    return false;
}

void PaintWatch::nextPass(int ms)
{
    if (m_passing || m_ended)
        return;
    m_passing = true;
    // Its own timer or call, so that what the message loop delivers to it is known as the watch's.
    if (ms > 0)
        m_timer.start(ms, this);
    else
        QMetaObject::invokeMethod(this, &PaintWatch::pass, Qt::QueuedConnection);
}

void PaintWatch::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QObject::timerEvent(event);
    m_timer.stop();
    pass();
}

bool PaintWatch::onDisplay() const
{
    const QWidget *w = m_screen ? m_screen->window() : nullptr;
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

void PaintWatch::pass()
{
    m_passing = false;
    if (m_ended || !m_screen)
        return;
    if (m_paints != m_seen) {
        m_seen = m_paints; // painted again meanwhile: counted afresh
        m_passes = 0;
        m_since.restart();
    } else {
        ++m_passes;
    }
    // Not painted yet and its window not on the display: its first paint comes when the system
    // exposes it, which is waited for.
    if (m_paints == 0 && (m_quietPasses == 0 || !onDisplay()))
        return;
    if (m_quietPasses == 0) {
        end(true);
        return;
    }
    if (m_passes < m_quietPasses)
        nextPass();
    else if (m_since.elapsed() < kQuietMs)
        nextPass(int(kQuietMs - m_since.elapsed()));
    else
        end(true);
}

void PaintWatch::end(bool painted)
{
    if (m_ended)
        return;
    finish(painted);
    deleteLater();
}

void PaintWatch::finish(bool painted)
{
    if (m_ended)
        return;
    m_ended = true;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    if (m_done)
        m_done(painted);
}

bool WaitUntilPainted(QWidget *screen, int limitMs)
{
    if (!screen || !screen->isVisible())
        return false;
    QEventLoop loop;
    bool painted = false;
    const QPointer<PaintWatch> watch = new PaintWatch(screen, [&](bool p) {
        painted = p;
        loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    delete watch; // still waiting when the time ran out: it calls back into this frame no more
    // The window system has drawn what it was handed before this returns.
    if (painted)
        QGuiApplication::sync();
    return painted;
}

} // namespace plat
