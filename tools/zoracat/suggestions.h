// The closest names to a name that is not known: what "did you mean" and
// "closest:" suggest.  Bounded work: a name far longer or shorter than a
// candidate costs one length comparison, so a miss of any length answers at
// once (bench/bench_suggestions.cpp shows it).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zoracat_tool {

// Levenshtein distance, or bound + 1 when it is more than bound (the work
// stays within bound of the diagonal, so a long text against a short one
// costs next to nothing); with ignoreCase, ASCII letters compare without case.
size_t editDistance(const std::string &a, const std::string &b, size_t bound, bool ignoreCase = false);

// The most edits that still look like a typing slip of name: a third of
// its length, at least 1 and at most 3.
size_t slipDistance(const std::string &name);

// Up to count candidates within slipDistance of name (letter case aside),
// nearest first: a match that differs only in case comes first, ties go to
// the nearer with case and then to candidate order.
std::vector<std::string> closestNames(const std::string &name, const std::vector<std::string> &candidates,
                                      size_t count = 3);

} // namespace zoracat_tool
