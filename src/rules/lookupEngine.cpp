// The lookup's candidate sources (see lookupEngine.h).
#include "rules/lookupEngine.h"

namespace catalogue {

IndexCandidates::IndexCandidates(const PairIndex &index, std::string_view name)
    : index_(index), candidates_(index.candidates(name)) {}

std::optional<Candidate> IndexCandidates::next() {
    if (next_ == candidates_.size())
        return std::nullopt;
    const PairIndex::Candidate &candidate = candidates_[next_++];
    return Candidate{index_.pairs()[candidate.position].nodes, candidate.test};
}

const CursorFault *IndexCandidates::fault() const { return index_.fault() ? &*index_.fault() : nullptr; }

PairCursor IndexCandidates::lastPair() const {
    return index_.pairs().empty() ? PairCursor() : index_.pairs().back().nodes;
}

WalkCandidates::WalkCandidates(pugi::xml_node productsNode, std::string_view name)
    : productsNode_(productsNode), name_(name) {}

std::optional<Candidate> WalkCandidates::next() {
    while (!ended_) {
        const PairHeaders headers(product_, algorithm_);
        CursorMove move =
            started_ ? moveToNextPair(cursor_, headers) : moveToFirstPair(cursor_, productsNode_, headers);
        started_ = true;
        if (move.outcome != CursorMove::Outcome::atPair) {
            ended_ = true;
            if (move.outcome == CursorMove::Outcome::fault)
                fault_ = std::move(move.fault);
            break;
        }
        lastPair_ = cursor_;
        NameTest test = testFullName(name_, nameHeaderOf(algorithm_.record));
        if (test.outcome != NameTest::Outcome::noMatch)
            return Candidate{cursor_, test};
    }
    return std::nullopt;
}

const CursorFault *WalkCandidates::fault() const { return fault_ ? &*fault_ : nullptr; }

PairCursor WalkCandidates::lastPair() const { return lastPair_; }

} // namespace catalogue
