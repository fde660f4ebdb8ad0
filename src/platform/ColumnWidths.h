#pragma once

// The one rule for the widths of a list's columns on a screen: names take the room figures do not
// need, and give way first. Every column has a floor: its caption, and for a figure (amounts,
// dates, numbers, codes) every text of the list in the smallest type a cell takes and its usual
// widest text, so figures stay in view and whole. A name (customers, descriptions, payments) then
// grows to `whole`, every text of the list in the smallest type; then to its need, every text in
// the list's type; room left lets figures grow to their needs, and what is left after that goes
// to the names in proportion to their weights. Names short of being whole share the room evenly,
// each up to what it lacks (only a name that cannot be whole is cut); names short of their own
// type share it in proportion to what they lack. Only when even the floors do not fit does every
// column keep its floor (the list then scrolls). A text narrower than its column is drawn in a
// smaller type (WholeFigureDelegate); a name that cannot be whole even in the smallest type ends
// in "…".

#include <utility>
#include <vector>

namespace plat {

struct ColumnNeed {
    bool name = false;
    int floor = 0;  // never narrower while the floors fit
    int need = 0;   // every text of the list whole in the list's type
    int weight = 1; // a name's share of the room beyond the names' needs
    int whole = 0;  // a name: every text whole in the smallest type (0: its floor)
};

// The widths of `columns` sharing `room` pixels by the rule above.
std::vector<int> ShareColumnWidths(const std::vector<ColumnNeed> &columns, int room);

// Texts weighed by their letters' advances summed (weight, position): the positions of the
// `count` heaviest, heaviest first, the only ones worth laying out to find the widest.
std::vector<int> PiuPesanti(std::vector<std::pair<double, int>> &pesi, int count);

} // namespace plat
