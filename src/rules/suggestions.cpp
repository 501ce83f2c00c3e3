// The closest names to an unknown one (see suggestions.h).
#include "rules/suggestions.h"

#include <algorithm>
#include <tuple>

namespace zoracat {

namespace {

std::size_t lengthDifference(std::string_view a, std::string_view b) {
    return a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
}

unsigned char folded(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? byte | 0x20 : byte;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a run of at most 9 digits (a 32-bit number), or -1.
long long numberOf(std::string_view digits) {
    if (digits.empty() || digits.size() > 9)
        return -1;
    long long value = 0;
    for (char c : digits) {
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::size_t editDistance(std::string_view a, std::string_view b, std::size_t bound, bool ignoreCase) {
    EditRows rows;
    return editDistance(a, b, bound, ignoreCase, rows);
}

std::size_t editDistance(std::string_view a, std::string_view b, std::size_t bound, bool ignoreCase, EditRows &rows) {
    auto same = [ignoreCase](char x, char y) { return x == y || (ignoreCase && folded(x) == folded(y)); };
    const std::size_t tooFar = bound + 1;
    if (lengthDifference(a, b) > bound)
        return tooFar;
    // Only the cells within bound of the diagonal can lead to a distance
    // within bound; the others count as too far.
    std::vector<std::size_t> &previous = rows.previous, &current = rows.current;
    previous.assign(b.size() + 1, tooFar);
    current.resize(b.size() + 1);
    for (std::size_t j = 0; j <= std::min(b.size(), bound); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t from = i > bound ? i - bound : 1, to = std::min(b.size(), i + bound);
        current[0] = i <= bound ? i : tooFar;
        current[from - 1] = from == 1 ? current[0] : tooFar;
        if (to < b.size())
            current[to + 1] = tooFar;
        std::size_t rowLowest = current[0];
        for (std::size_t j = from; j <= to; ++j) {
            std::size_t substitution = previous[j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution, tooFar});
            rowLowest = std::min(rowLowest, current[j]);
        }
        if (rowLowest >= tooFar)
            return tooFar;
        std::swap(previous, current);
    }
    return std::min(previous[b.size()], tooFar);
}

std::size_t slipDistance(std::string_view name) { return std::clamp<std::size_t>(name.size() / 3, 1, 3); }

bool isNumberedSibling(std::string_view a, std::string_view b, std::size_t *numberDistance) {
    const std::size_t shorter = std::min(a.size(), b.size());
    // The text before the numbers: what the two share from the start, less
    // the digits it ends with (they belong to the numbers).
    std::size_t before = 0;
    while (before < shorter && folded(a[before]) == folded(b[before]))
        before++;
    while (before > 0 && isDigit(a[before - 1]))
        before--;
    // The text after them, likewise from the end.
    std::size_t after = 0;
    while (after < shorter - before && folded(a[a.size() - 1 - after]) == folded(b[b.size() - 1 - after]))
        after++;
    while (after > 0 && isDigit(a[a.size() - after]))
        after--;
    long long first = numberOf(a.substr(before, a.size() - before - after));
    long long second = numberOf(b.substr(before, b.size() - before - after));
    if (first < 0 || second < 0 || first == second)
        return false;
    if (numberDistance != nullptr)
        *numberDistance = static_cast<std::size_t>(first > second ? first - second : second - first);
    return true;
}

namespace {

// The ranking over any list of texts: candidate(i) gives the i-th of size.
template <typename Candidate>
std::vector<std::size_t> rankClosest(std::string_view name, std::size_t size, Candidate candidateAt,
                                     std::size_t count) {
    if (name.empty() || count == 0)
        return {};
    const std::size_t limit = slipDistance(name);
    // Ordered by (tier, nearness, distance with case, position): tier 0 for
    // a match but for letter case, 1 for a numbered sibling (nearness: how
    // far its number is), 2 for the others (nearness: their distance).
    struct Ranked {
        int tier;
        std::size_t nearness, withCase, index;
    };
    std::vector<Ranked> ranked;
    EditRows rows;
    // How many more of each byte (letter case aside) name holds than the
    // candidate in hand: each edit mends at most one unmatched byte, so a
    // candidate sharing too few bytes with name is too far without the
    // cost of a distance.  Counted on first need: a name far longer than
    // every candidate is never counted.
    int spare[256];
    bool counted = false;
    for (std::size_t i = 0; i < size; ++i) {
        const std::string_view candidate = candidateAt(i);
        if (lengthDifference(name, candidate) > limit || candidate == name)
            continue;
        if (!counted) {
            std::fill(std::begin(spare), std::end(spare), 0);
            for (char c : name)
                spare[folded(c)]++;
            counted = true;
        }
        // More than allowed of the candidate's bytes unmatched already: too
        // far whatever the rest holds (the count stops there).
        const std::size_t longer = std::max(name.size(), candidate.size());
        const std::size_t unmatchedAllowed = limit - (longer - candidate.size());
        std::size_t shared = 0, unmatched = 0, seen = 0;
        for (char c : candidate) {
            seen++;
            if (spare[folded(c)]-- > 0)
                shared++;
            else if (++unmatched > unmatchedAllowed)
                break;
        }
        for (char c : candidate.substr(0, seen))
            spare[folded(c)]++;
        if (longer - shared > limit)
            continue;
        std::size_t withoutCase = editDistance(name, candidate, limit, true, rows);
        if (withoutCase > limit)
            continue;
        std::size_t withCase = editDistance(name, candidate, 2 * limit, false, rows), numberDistance = 0;
        if (withoutCase == 0)
            ranked.push_back({0, 0, withCase, i});
        else if (isNumberedSibling(name, candidate, &numberDistance))
            ranked.push_back({1, numberDistance, withCase, i});
        else
            ranked.push_back({2, withoutCase, withCase, i});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked &x, const Ranked &y) {
        return std::tie(x.tier, x.nearness, x.withCase, x.index) < std::tie(y.tier, y.nearness, y.withCase, y.index);
    });
    std::vector<std::size_t> closest;
    for (const Ranked &entry : ranked) {
        const std::string_view candidate = candidateAt(entry.index);
        if (std::any_of(closest.begin(), closest.end(), [&](std::size_t kept) { return candidateAt(kept) == candidate; }))
            continue;
        closest.push_back(entry.index);
        if (closest.size() == count)
            break;
    }
    return closest;
}

} // namespace

std::vector<std::size_t> closestNameIndices(std::string_view name, const std::vector<std::string_view> &candidates,
                                            std::size_t count) {
    return rankClosest(name, candidates.size(), [&](std::size_t i) { return candidates[i]; }, count);
}

std::vector<std::string> closestNames(std::string_view name, const std::vector<std::string> &candidates,
                                      std::size_t count) {
    std::vector<std::string> closest;
    auto candidateAt = [&](std::size_t i) { return std::string_view(candidates[i]); };
    for (std::size_t index : rankClosest(name, candidates.size(), candidateAt, count))
        closest.push_back(candidates[index]);
    return closest;
}

} // namespace zoracat
