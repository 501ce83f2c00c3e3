// The lookup of a product by its full name: one candidate loop, used by the
// process-wide findProductInfo and by the handle interface's
// zoracat_find_product alike.  The candidates are the pairs whose header the
// name's text fits, in file order; the question whether the sensor has a
// band at a wavelength is passed in, since each interface asks its own band
// store.  The first candidate that matches wins; when none does, the lookup
// fails at the fault that ends the pairs, if there is one, else finds
// nothing.
//
// No state, no printing, no exits: the interfaces decide what an outcome
// means for their callers.
#pragma once

#include "rules/catalogueCursor.h"
#include "rules/catalogueIndex.h"
#include "rules/catalogueNames.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace catalogue {

// A pair that the name may be the full name of, with the outcome of the
// name's text against its header: match, or matchIfSensorHasBand.
struct Candidate {
    PairCursor pair;
    NameTest test;
};

// Where a lookup's candidates come from, in file order: a candidate source
// has
//   std::optional<Candidate> next()   the next candidate; none after the last
//   const CursorFault *fault() const  once next() has given none: the fault
//                                     that ends the pairs there, or null when
//                                     they simply end (owned by the source)
//   PairCursor lastPair() const       once next() has given none: the last
//                                     pair reached (empty: none)
// The two below are the index's and the walk's.

// The candidates of name among the pairs of an index (which must outlive
// the source).
class IndexCandidates {
public:
    IndexCandidates(const PairIndex &index, std::string_view name)
        : index_(index), candidates_(index.candidates(name)) {}
    std::optional<Candidate> next() {
        if (next_ == candidates_.size())
            return std::nullopt;
        const PairIndex::Candidate &candidate = candidates_[next_++];
        return Candidate{index_.pairs()[candidate.position].nodes, candidate.test};
    }
    const CursorFault *fault() const { return index_.fault() ? &*index_.fault() : nullptr; }
    PairCursor lastPair() const { return index_.pairs().empty() ? PairCursor() : index_.pairs().back().nodes; }

private:
    const PairIndex &index_;
    std::vector<PairIndex::Candidate> candidates_;
    std::size_t next_ = 0;
};

// The candidates of name met by walking the pairs under productsNode from the
// first, each header read into borrowed records and tested in turn: no index
// is built, for a program that asks for one name.  The name must outlive the
// source.
class WalkCandidates {
public:
    WalkCandidates(pugi::xml_node productsNode, std::string_view name);
    std::optional<Candidate> next();
    const CursorFault *fault() const { return fault_ ? &*fault_ : nullptr; }
    PairCursor lastPair() const { return lastPair_; }

private:
    pugi::xml_node productsNode_;
    std::string_view name_;
    BorrowedRecord product_, algorithm_;
    PairCursor cursor_, lastPair_;
    bool started_ = false, ended_ = false;
    std::optional<CursorFault> fault_;
};

// What the band question answers for a wavelength: the sensor has a band
// there, has none, or cannot tell (its band file cannot be read).
enum class BandAnswer { hasBand, noBand, cannotTell };

struct LookupResult {
    enum class Outcome {
        found,      // pair and number: the pair found and its number (-1 unnumbered)
        notFound,   // pair: the last pair reached (empty: none)
        fault,      // fault: where the pairs end before a match; pair: the last pair reached
        cannotTell, // pair and number: the candidate whose band question could not be answered
    };
    Outcome outcome = Outcome::notFound;
    PairCursor pair;
    int32_t number = -1;
    const CursorFault *fault = nullptr; // owned by the candidate source
};

// Whether a name fits one pair, given its name test: the band question
// hasBand(wavelength), which answers a BandAnswer, is asked only of a
// matchIfSensorHasBand test.
enum class PairAnswer { match, noMatch, cannotTell };

template <typename BandQuestion> PairAnswer answerFor(const NameTest &test, BandQuestion &&hasBand) {
    switch (test.outcome) {
    case NameTest::Outcome::match:
        return PairAnswer::match;
    case NameTest::Outcome::matchIfSensorHasBand:
        switch (hasBand(test.number)) {
        case BandAnswer::hasBand:
            return PairAnswer::match;
        case BandAnswer::cannotTell:
            return PairAnswer::cannotTell;
        case BandAnswer::noBand:
            break;
        }
        break;
    case NameTest::Outcome::noMatch:
        break;
    }
    return PairAnswer::noMatch;
}

// The candidate loop: each candidate in turn is answered (answerFor), the
// first match wins.
template <typename Candidates, typename BandQuestion>
LookupResult findFirstMatch(Candidates &candidates, BandQuestion &&hasBand) {
    using Outcome = LookupResult::Outcome;
    while (std::optional<Candidate> candidate = candidates.next()) {
        switch (answerFor(candidate->test, hasBand)) {
        case PairAnswer::match:
            return {Outcome::found, candidate->pair, candidate->test.number, nullptr};
        case PairAnswer::cannotTell:
            return {Outcome::cannotTell, candidate->pair, candidate->test.number, nullptr};
        case PairAnswer::noMatch:
            break;
        }
    }
    if (const CursorFault *fault = candidates.fault())
        return {Outcome::fault, candidates.lastPair(), -1, fault};
    return {Outcome::notFound, candidates.lastPair(), -1, nullptr};
}

} // namespace catalogue
