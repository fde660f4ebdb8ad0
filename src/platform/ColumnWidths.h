#pragma once

// The one rule for the widths of a list's columns on a screen: names take the room figures do not
// need. Every column has a floor, its caption and every text in view in the smallest type a cell
// takes (a figure's usual widest text too), and a need, every text in view whole in the list's
// type. Figures (amounts, dates, numbers, codes) first get their floors and names (customers,
// descriptions, payments) their needs; room left lets figures grow to their needs, and what is
// left after that goes to the names in proportion to their weights. Names short of their needs
// share the room the floors leave, in proportion to what they lack; only when even the floors do
// not fit does every column keep its floor (the list then scrolls). A figure or a name narrower
// than its text is drawn in a smaller type (WholeFigureDelegate), never cut.

#include <vector>

namespace plat {

struct ColumnNeed {
    bool name = false;
    int floor = 0;  // never narrower while the floors fit
    int need = 0;   // every text in view whole in the list's type
    int weight = 1; // a name's share of the room beyond the names' needs
};

// The widths of `columns` sharing `room` pixels by the rule above.
std::vector<int> ShareColumnWidths(const std::vector<ColumnNeed> &columns, int room);

} // namespace plat
