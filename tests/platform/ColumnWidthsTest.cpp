// The rule for the widths of a list's columns: names take the room figures do not need.

#include "platform/ColumnWidths.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace plat;

TEST(ColumnWidths, NamesTakeTheRoomFiguresDoNotNeed)
{
    // A code, a name, two amounts and a second name of half the weight.
    const std::vector<ColumnNeed> colonne = {
        {false, 50, 60, 1}, {true, 60, 200, 2}, {false, 70, 90, 1}, {false, 70, 80, 1}, {true, 50, 90, 1}};
    const struct {
        const char *caso;
        int spazio;
        std::vector<int> larghezze;
    } casi[] = {
        // Every need met; the 130 left go to the names, two to one.
        {"room to spare", 650, {60, 287, 90, 80, 133}},
        // The names' needs met; the figures share the 20 left in proportion to what they lack
        // (10, 20 and 10).
        {"names whole, figures short", 500, {55, 200, 80, 75, 90}},
        // Not even the names' needs: the figures at their floors, the names share the 100 the
        // floors leave in proportion to what they lack (140 and 40).
        {"names short", 400, {50, 138, 70, 70, 72}},
        // Not even the floors: every column at its floor, the list scrolls.
        {"floors only", 250, {50, 60, 70, 70, 50}},
    };
    for (const auto &k : casi) {
        SCOPED_TRACE(k.caso);
        const std::vector<int> l = ShareColumnWidths(colonne, k.spazio);
        EXPECT_EQ(l, k.larghezze);
        if (k.spazio >= 300) {
            EXPECT_EQ(std::accumulate(l.begin(), l.end(), 0), k.spazio);
        }
        for (size_t i = 0; i < l.size(); ++i)
            EXPECT_GE(l[i], colonne[i].floor) << i;
    }
}

TEST(ColumnWidths, NamesGiveWayFirstWholeInTheSmallestTypeBeforeTheirOwn)
{
    // A code, a name (its caption 40, every text whole from 150 in the smallest type and from 300
    // in its own), an amount.
    std::vector<ColumnNeed> colonne = {{false, 50, 60, 1}, {true, 40, 300, 1}, {false, 70, 90, 1}};
    colonne[1].whole = 150;
    const struct {
        const char *caso;
        int spazio;
        std::vector<int> larghezze;
    } casi[] = {
        // Every need met; the 150 left go to the name.
        {"room to spare", 600, {60, 450, 90}},
        // Whole in the smallest type, then the 130 left towards its own type; figures at floors.
        {"name in a smaller type", 400, {50, 280, 70}},
        // Not even whole in the smallest type: the name gives way, the figures keep their floors.
        {"name cut", 200, {50, 80, 70}},
        // Not even the floors: the list scrolls.
        {"floors only", 150, {50, 40, 70}},
    };
    for (const auto &k : casi) {
        SCOPED_TRACE(k.caso);
        EXPECT_EQ(ShareColumnWidths(colonne, k.spazio), k.larghezze);
    }
}

TEST(ColumnWidths, ANameThatCanBeWholeIsWholeBesideOneThatCannot)
{
    // A code, a description (its caption 40, whole from 200 in the smallest type), a category
    // (whole from 80) and an amount.
    std::vector<ColumnNeed> colonne = {
        {false, 50, 60, 1}, {true, 40, 300, 3}, {true, 40, 100, 1}, {false, 70, 90, 1}};
    colonne[1].whole = 200;
    colonne[2].whole = 80;
    const struct {
        const char *caso;
        int spazio;
        std::vector<int> larghezze;
    } casi[] = {
        // The floors leave 100: the category takes the 40 it lacks and is whole, the description
        // the 60 left; shared by what they lack it would have been 20 and 80, both cut.
        {"one name whole", 300, {50, 100, 80, 70}},
        // The floors leave 60: an even 30 each, both still short.
        {"both short", 260, {50, 70, 70, 70}},
    };
    for (const auto &k : casi) {
        SCOPED_TRACE(k.caso);
        EXPECT_EQ(ShareColumnWidths(colonne, k.spazio), k.larghezze);
    }
}
