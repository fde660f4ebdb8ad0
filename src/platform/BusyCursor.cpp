#include "BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <atomic>

namespace plat {

namespace {

std::atomic<int> g_up{0};

} // namespace

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++g_up;
}

BusyCursor::~BusyCursor()
{
    --g_up;
    QGuiApplication::restoreOverrideCursor();
}

bool BusyCursor::shown()
{
    return g_up.load() > 0;
}

} // namespace plat
