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

// A figure against the width of its column, as dBASE stores it (sign and decimal point take a
// character each; decimals go before whole digits do), and what the owner is told when it does not
// fit: the largest the column holds.
TEST(TypedNumber, WhatAColumnHoldsAndTheMessageWhenItDoesNot)
{
    struct Case {
        double value;
        int width, decimals;
        bool fits;
    };
    const Case cases[] = {
        {99.99, 5, 2, true},
        {22, 5, 2, true},
        {99999, 5, 2, true},
        {100000, 5, 2, false},
        {-9999, 5, 2, true},
        {-10000, 5, 2, false},
        {8000000100016.0, 5, 2, false},
        {999999.999, 10, 3, true},
        {1e10, 10, 3, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::numberFits(c.value, c.width, c.decimals), c.fits) << c.value << " in " << c.width;
    EXPECT_EQ(
        plat::tooLargeMessage(QStringLiteral(" 8000000100016 "), QStringLiteral("IVA"), 5),
        QStringLiteral("Il valore \"8000000100016\" è troppo grande per \"IVA\" (al massimo 99999): è stato "
                       "rimesso il valore precedente."));
}
