#include "platform/TypedNumber.h"

#include <gtest/gtest.h>

TEST(TypedNumber, ItalianFormWithOrWithoutThousandsDots)
{
    struct Case {
        const char *typed;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.234,50", true, 1234.50},
        {"1.234.567,8", true, 1234567.8},
        {"1.234", true, 1234},
        {"-1.234,5", true, -1234.5},
        {"1234,5", true, 1234.5},
        {"3.5", true, 3.5},
        {" 12 ", true, 12},
        {"1.234,", true, 1234},
        {"12,3,4", false, 0},
        {"1.23.4", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"", false, 0},
        {"12x", false, 0},
    };
    for (const Case &c : cases) {
        bool ok = true;
        const double v = plat::readTypedNumber(QString::fromUtf8(c.typed), &ok);
        EXPECT_EQ(ok, c.ok) << c.typed;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.typed;
        }
    }
}
