#include "ColumnWidths.h"

#include <algorithm>

namespace plat {

namespace {

// `amount` shared among the columns picked by `take`, in proportion to `share` (at least 1 each),
// each growing by no more than `limit` allows (a negative limit: no limit).
template <class Take, class Share, class Limit>
int shareOut(std::vector<int> &widths, int amount, Take take, Share share, Limit limit)
{
    // A few rounds: columns that reach their limit drop out and the rest take what they left.
    for (int round = 0; round < 8 && amount > 0; ++round) {
        long total = 0;
        for (size_t i = 0; i < widths.size(); ++i)
            if (take(i) && (limit(i) < 0 || widths[i] < limit(i)))
                total += std::max(1, share(i));
        if (total == 0)
            break;
        int given = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            if (!take(i) || (limit(i) >= 0 && widths[i] >= limit(i)))
                continue;
            int part = int(long(amount) * std::max(1, share(i)) / total);
            if (limit(i) >= 0)
                part = std::min(part, limit(i) - widths[i]);
            widths[i] += part;
            given += part;
        }
        amount -= given;
        if (given == 0) {
            // What rounding left: a pixel each, in order.
            for (size_t i = 0; i < widths.size() && amount > 0; ++i)
                if (take(i) && (limit(i) < 0 || widths[i] < limit(i))) {
                    ++widths[i];
                    --amount;
                }
        }
    }
    return amount;
}

} // namespace

std::vector<int> ShareColumnWidths(const std::vector<ColumnNeed> &columns, int room)
{
    const size_t n = columns.size();
    std::vector<int> widths(n);
    int floors = 0, nameNeeds = 0;
    for (size_t i = 0; i < n; ++i) {
        const ColumnNeed &c = columns[i];
        widths[i] = c.floor;
        floors += c.floor;
        if (c.name)
            nameNeeds += std::max(c.need, c.floor) - c.floor;
    }
    int left = room - floors;
    if (left <= 0)
        return widths; // every column at its floor: the list scrolls
    const auto isName = [&](size_t i) { return columns[i].name; };
    const auto isFigure = [&](size_t i) { return !columns[i].name; };
    const auto need = [&](size_t i) { return std::max(columns[i].need, columns[i].floor); };
    if (left < nameNeeds) {
        // Names short of their needs: the room the floors leave, in proportion to what they lack.
        shareOut(
            widths, left, isName, [&](size_t i) { return need(i) - columns[i].floor; }, need);
        return widths;
    }
    for (size_t i = 0; i < n; ++i)
        if (columns[i].name)
            widths[i] = need(i);
    left -= nameNeeds;
    // The figures up to their needs, then the names by weight.
    left = shareOut(
        widths, left, isFigure, [&](size_t i) { return need(i) - columns[i].floor; }, need);
    shareOut(
        widths, left, isName, [&](size_t i) { return columns[i].weight; }, [](size_t) { return -1; });
    return widths;
}

} // namespace plat
