/*
 * Finds the candidates nearest to a mistyped name. closestNames gets its limit from slipDistance,
 * drops candidates by length before any costly work, and measures the rest with editDistance,
 * first without and then with letter case. The row buffers of editDistance belong to the thread,
 * so calls on several threads do not disturb each other.
 */
#include "suggestions.h"

#include <algorithm>
#include <tuple>

namespace zoracat_tool {

namespace {

// Subtracts the smaller size from the larger, since an unsigned difference below zero would wrap
// round.
size_t lengthDifference(const std::string &a, const std::string &b) {
    return a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
}

} // namespace

size_t editDistance(const std::string &a, const std::string &b, size_t bound, bool ignoreCase) {
    auto folded = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; };
    auto same = [ignoreCase, folded](unsigned char x, unsigned char y) {
        return x == y || (ignoreCase && folded(x) == folded(y));
    };
    const size_t tooFar = bound + 1;
    if (lengthDifference(a, b) > bound)
        return tooFar;
    // Only the cells within bound of the diagonal can lead to a distance
    // within bound; the others count as too far.  The rows are kept between
    // calls: a ranking asks thousands of times.
    thread_local std::vector<size_t> previous, current;
    // current is only resized and may hold cells of an earlier call, which is why the loop sets
    // the cells on both sides of its band itself.
    previous.assign(b.size() + 1, tooFar);
    current.resize(b.size() + 1);
    for (size_t j = 0; j <= std::min(b.size(), bound); ++j)
        previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t from = i > bound ? i - bound : 1, to = std::min(b.size(), i + bound);
        current[0] = i <= bound ? i : tooFar;
        // The left edge is read as current[j - 1] in this row; the cell at to + 1 is read as
        // previous[j] by the next row, whose band reaches one further.
        current[from - 1] = from == 1 ? current[0] : tooFar;
        if (to < b.size())
            current[to + 1] = tooFar;
        size_t rowLowest = current[0];
        for (size_t j = from; j <= to; ++j) {
            size_t substitution = previous[j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution, tooFar});
            rowLowest = std::min(rowLowest, current[j]);
        }
        // The lowest value of a row never falls in later rows, so no later cell can come back
        // within bound.
        if (rowLowest >= tooFar)
            return tooFar;
        std::swap(previous, current);
    }
    return std::min(previous[b.size()], tooFar);
}

// 5 letters allow 1 edit, 6 allow 2, and 9 or more allow 3.
size_t slipDistance(const std::string &name) { return std::clamp<size_t>(name.size() / 3, 1, 3); }

std::vector<std::string> closestNames(const std::string &name, const std::vector<std::string> &candidates,
                                      size_t count) {
    if (name.empty())
        return {};
    const size_t limit = slipDistance(name);
    struct Ranked {
        size_t withoutCase, withCase, index;
    };
    std::vector<Ranked> ranked;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (lengthDifference(name, candidates[i]) > limit)
            continue;
        size_t withoutCase = editDistance(name, candidates[i], limit, true);
        // Distances with case beyond 2 * limit all count as 2 * limit + 1 and so tie; the stable
        // sort then keeps candidate order.
        if (withoutCase <= limit)
            ranked.push_back({withoutCase, editDistance(name, candidates[i], 2 * limit, false), i});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &x, const Ranked &y) {
        return std::tie(x.withoutCase, x.withCase) < std::tie(y.withoutCase, y.withCase);
    });
    std::vector<std::string> closest;
    for (const Ranked &entry : ranked) {
        const std::string &candidate = candidates[entry.index];
        if (std::find(closest.begin(), closest.end(), candidate) != closest.end())
            continue;
        closest.push_back(candidate);
        if (closest.size() == count)
            break;
    }
    return closest;
}

} // namespace zoracat_tool
