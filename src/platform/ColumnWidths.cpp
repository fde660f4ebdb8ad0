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
    int floors = 0;
    for (size_t i = 0; i < n; ++i) {
        widths[i] = columns[i].floor;
        floors += columns[i].floor;
    }
    int left = room - floors;
    if (left <= 0)
        return widths; // every column at its floor: the list scrolls
    const auto isName = [&](size_t i) { return columns[i].name; };
    const auto isFigure = [&](size_t i) { return !columns[i].name; };
    const auto whole = [&](size_t i) { return std::max(columns[i].whole, columns[i].floor); };
    const auto need = [&](size_t i) { return std::max(columns[i].need, whole(i)); };
    // Names up to `step` (whole in the smallest type, then in the list's own): when the room left
    // is short of it, the names share it and the rule ends. Short of the smallest type they share
    // it evenly, each up to what it lacks, so a name that can be whole is and only one that cannot
    // is cut; short of their own type, in proportion to what they lack.
    const auto names = [&](auto step, auto from, bool evenly) {
        int lack = 0;
        for (size_t i = 0; i < n; ++i)
            if (columns[i].name)
                lack += step(i) - from(i);
        if (left < lack) {
            shareOut(
                widths, left, isName, [&](size_t i) { return evenly ? 1 : step(i) - from(i); }, step);
            return false;
        }
        for (size_t i = 0; i < n; ++i)
            if (columns[i].name)
                widths[i] = step(i);
        left -= lack;
        return true;
    };
    if (!names(whole, [&](size_t i) { return columns[i].floor; }, true) || !names(need, whole, false))
        return widths;
    // The figures up to their needs, then the names by weight.
    left = shareOut(
        widths, left, isFigure, [&](size_t i) { return need(i) - columns[i].floor; }, need);
    shareOut(
        widths, left, isName, [&](size_t i) { return columns[i].weight; }, [](size_t) { return -1; });
    return widths;
}

std::vector<int> PiuPesanti(std::vector<std::pair<double, int>> &pesi, int count)
{
    const auto fine = pesi.begin() + std::min<std::ptrdiff_t>(count, std::ptrdiff_t(pesi.size()));
    std::partial_sort(pesi.begin(), fine, pesi.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<int> posizioni;
    for (auto it = pesi.begin(); it != fine; ++it)
        posizioni.push_back(it->second);
    return posizioni;
}

} // namespace plat
