/*
 * Answers with the system's local time, or with a fixed moment while one is set. The flag and the
 * moment are shared by the whole program, so each access to them holds g_lock.
 */
#include "Clock.h"

#include <mutex>

namespace plat {

namespace {
std::mutex g_lock;
bool g_fixed = false;
QDateTime g_moment;
} // namespace

QDate Clock::today()
{
    return now().date();
}

QDateTime Clock::now()
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_fixed)
            return g_moment;
    }
    return QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime &moment)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_fixed = true;
    g_moment = moment;
}

void Clock::clearFixed()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_fixed = false;
    g_moment = QDateTime();
}

bool Clock::isFixed()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_fixed;
}

Clock::Fixed::Fixed(const QDateTime &moment)
{
    {
        // The lock ends with this block: setFixed() takes the same mutex, which is not recursive,
        // and would deadlock.
        std::lock_guard<std::mutex> guard(g_lock);
        m_wasFixed = g_fixed;
        m_previous = g_moment;
    }
    setFixed(moment);
}

Clock::Fixed::~Fixed()
{
    if (m_wasFixed)
        setFixed(m_previous);
    else
        clearFixed();
}

} // namespace plat
