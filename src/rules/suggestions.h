// The closest names to a name that is not known: what "did you mean" and
// "closest:" suggest, for the tool, the checker and every other client.
// Bounded work: a name far longer or shorter than a candidate costs one
// length comparison, so a miss of any length answers at once
// (bench/bench_suggestions.cpp shows it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zoracat {

// Levenshtein distance, or bound + 1 when it is more than bound (the work
// stays within bound of the diagonal, so a long text against a short one
// costs next to nothing); with ignoreCase, ASCII letters compare without case.
// A ranking that asks thousands of times passes the same rows each time, so
// that they are allocated once; they are the caller's, never thread_local
// (whose destructors run inside the threading library at thread exit, in a
// library that Python may have loaded with dlopen).
struct EditRows {
    std::vector<std::size_t> previous, current;
};
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t bound, bool ignoreCase, EditRows &rows);
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t bound, bool ignoreCase = false);

// The most edits that still look like a typing slip of name: a third of
// its length, at least 1 and at most 3.
std::size_t slipDistance(std::string_view name);

// Whether a and b are the same numbered name but for the number: the same
// text (letter case aside) before and after one run of decimal digits in
// each, which differ.  *numberDistance receives how far apart the two
// numbers are (Kd_490 and Kd_488: 2).  Runs of more than 9 digits are no
// numbers here.
bool isNumberedSibling(std::string_view a, std::string_view b, std::size_t *numberDistance);

// The positions in candidates of up to count candidates within slipDistance
// of name (letter case aside), closest first: a candidate that differs from
// name only in letter case; then the numbered siblings of name, the nearest
// number first (Kd_490 suggests Kd_488 before Kd_469 and Kd_443); then the
// others by their distance.  Ties go to the nearer with case and then to
// candidate order.  A candidate equal to name, and a text already chosen
// once, is never chosen.  An empty name has no closest names.
std::vector<std::size_t> closestNameIndices(std::string_view name, const std::vector<std::string_view> &candidates,
                                            std::size_t count = 3);

// The same, giving the texts.
std::vector<std::string> closestNames(std::string_view name, const std::vector<std::string> &candidates,
                                      std::size_t count = 3);

} // namespace zoracat
