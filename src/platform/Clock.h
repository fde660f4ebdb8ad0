#pragma once

// Today and now for the whole program, from one place. Numbering depends on the year,
// so tests fix the date and time here.

#include <QDate>
#include <QDateTime>

namespace plat {

class Clock {
public:
    static QDate today();
    static QDateTime now(); // local time

    // Tests: from now on today() and now() give this moment, until clearFixed().
    static void setFixed(const QDateTime &moment);
    static void clearFixed();
    static bool isFixed();

    // Fixes the clock for one scope and puts the previous state back.
    class Fixed {
    public:
        explicit Fixed(const QDateTime &moment);
        ~Fixed();
        Fixed(const Fixed &) = delete;
        Fixed &operator=(const Fixed &) = delete;

    private:
        bool m_wasFixed;
        QDateTime m_previous;
    };
};

} // namespace plat
