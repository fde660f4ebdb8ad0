#include "BusyCursor.h"

#include "FirstPaint.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <atomic>

namespace plat {

namespace {

std::atomic<int> g_up{0};

// Passes of the message loop after the screen's paint without another: an item view lays itself
// out and repaints once more right after its first paint, a pass or two later.
constexpr int kQuietPasses = 3;

void su()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++g_up;
}

void giu()
{
    --g_up;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace

BusyCursor::BusyCursor()
{
    su();
}

BusyCursor::BusyCursor(QWidget *screen) : m_screen(screen)
{
    su();
}

BusyCursor::~BusyCursor()
{
    if (m_screen && m_screen->isVisible())
        untilPainted(m_screen);
    giu();
}

void BusyCursor::untilPainted(QWidget *screen)
{
    if (!screen)
        return;
    su();
    new PaintWatch(
        screen, [](bool) { giu(); }, kQuietPasses);
    // A paint already drawn before the watch began would leave the hourglass waiting for the
    // next one, which may come only with the caret's blink.
    screen->update();
}

bool BusyCursor::shown()
{
    return g_up.load() > 0;
}

} // namespace plat
