// The lookup's candidate sources (see lookupEngine.h).
#include "rules/lookupEngine.h"

namespace catalogue {

WalkCandidates::WalkCandidates(pugi::xml_node productsNode, std::string_view name)
    : productsNode_(productsNode), name_(name) {}

std::optional<Candidate> WalkCandidates::next() {
    while (!ended_) {
        const PairHeaders headers(product_, algorithm_);
        CursorMove move =
            started_ ? moveToNextPair(cursor_, headers) : moveToFirstPair(cursor_, productsNode_, headers);
        started_ = true;
        if (move.outcome != CursorMove::Outcome::atPair) {
            // Later calls skip the loop and give none again, without moving the cursor past its
            // end.
            ended_ = true;
            // Moved into the member because fault() hands out a pointer that must outlive this
            // call.
            if (move.outcome == CursorMove::Outcome::fault)
                fault_ = std::move(*move.fault);
            break;
        }
        // Set before the name test, so a pair whose header does not fit still counts as reached;
        // the move that ends the walk leaves it unchanged.
        lastPair_ = cursor_;
        NameTest test = testFullName(name_, nameHeaderOf(algorithm_.record));
        if (test.outcome != NameTest::Outcome::noMatch)
            return Candidate{cursor_, test};
    }
    return std::nullopt;
}

} // namespace catalogue
