#include "FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

namespace plat {

PaintWatch::PaintWatch(QWidget *screen, std::function<void(bool)> done, int quietPasses)
    : m_screen(screen), m_done(std::move(done)), m_quietPasses(quietPasses)
{
    // The first paint of a window comes from its exposure, later ones from update requests: only the
    // paint events themselves tell both.
    QCoreApplication::instance()->installEventFilter(this);
    connect(screen, &QObject::destroyed, this, [this] { end(false); });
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
        if ((w == m_screen || m_screen->isAncestorOf(w)) && m_paints++ == 0) {
            // The window's other widgets are painted in the same pass, which ends by handing the
            // window to the system: the passes are counted from after it.
            QMetaObject::invokeMethod(this, &PaintWatch::pass, Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::Hide && watched == m_screen) {
        end(false);
    }
    return false;
}

void PaintWatch::pass()
{
    if (m_ended)
        return;
    if (m_paints != m_seen) {
        m_seen = m_paints; // painted again meanwhile: counted afresh
        m_passes = 0;
    } else {
        ++m_passes;
    }
    if (m_passes >= m_quietPasses)
        end(true);
    else
        QTimer::singleShot(0, this, &PaintWatch::pass);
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
    // Ends with this frame: a single-shot timer would still fire after an early paint, waking the
    // program seconds later for nothing.
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &loop, &QEventLoop::quit);
    limite.start(limitMs);
    loop.exec();
    delete watch; // still waiting when the time ran out: it calls back into this frame no more
    // The window system has drawn what it was handed before this returns.
    if (painted)
        QGuiApplication::sync();
    return painted;
}

} // namespace plat
