/*
 * Checks that a fixed moment rules now() and today() while its guard object lives, that an inner
 * guard gives way to the outer one when it ends, and that the system date returns after both.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, FixedMomentHoldsForItsScopeAndTheRealClockComesBack)
{
    const QDateTime newYearsEve(QDate(2026, 12, 31), QTime(23, 59, 30));
    {
        plat::Clock::Fixed fixed(newYearsEve);
        EXPECT_EQ(plat::Clock::now(), newYearsEve);
        EXPECT_EQ(plat::Clock::today(), QDate(2026, 12, 31));
        {
            plat::Clock::Fixed inner(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
            EXPECT_EQ(plat::Clock::today(), QDate(2027, 1, 1));
        }
        EXPECT_EQ(plat::Clock::today(), QDate(2026, 12, 31));
    }
    EXPECT_FALSE(plat::Clock::isFixed());
    // The system date is read first: if midnight passes before today() is called, the following
    // day is right too.
    const QDate before = QDate::currentDate();
    const QDate today = plat::Clock::today();
    EXPECT_TRUE(today == before || today == before.addDays(1));
}
