// The index of the catalogue's pairs by name (see catalogueIndex.h).
#include "rules/catalogueIndex.h"

#include <algorithm>

namespace catalogue {

PairIndex::PairIndex(pugi::xml_node productsNode) {
    BorrowedRecord product, algorithm;
    PairCursor cursor;
    const PairHeaders headers(product, algorithm);
    CursorMove move = moveToFirstPair(cursor, productsNode, headers);
    while (move.outcome == CursorMove::Outcome::atPair) {
        add(cursor, algorithm.record);
        move = moveToNextPair(cursor, headers);
    }
    if (move.outcome == CursorMove::Outcome::fault)
        fault_ = std::move(move.fault);
    buildTables();
}

void PairIndex::add(const PairCursor &nodes, const productInfo_str &algorithmHeader) {
    NameHeader header = nameHeaderOf(algorithmHeader);
    pairs_.push_back({nodes, std::string(header.prefix), std::string(header.suffix), header.numbering,
                      header.waveMin, header.waveMax});
}

// The tables hold views into the pairs' texts, so they are made once every
// pair is in place.
void PairIndex::buildTables() {
    std::size_t namesSize = 0, numberedCount = 0;
    for (const Pair &pair : pairs_) {
        if (pair.numbering == Numbering::none)
            namesSize += pair.prefix.size() + pair.suffix.size();
        else
            numberedCount++;
    }
    unnumberedNames_.reserve(namesSize); // never grows past this: the views stay
    firstUnnumbered_.reserve(pairs_.size() - numberedCount);
    firstNumbered_.reserve(numberedCount);
    nextNumbered_.assign(pairs_.size(), noPosition);
    std::unordered_map<std::string_view, std::uint32_t> lastNumbered;
    for (std::uint32_t position = 0; position < pairs_.size(); position++) {
        const Pair &pair = pairs_[position];
        if (pair.numbering == Numbering::none) {
            std::size_t start = unnumberedNames_.size();
            unnumberedNames_ += pair.prefix;
            unnumberedNames_ += pair.suffix;
            std::string_view name(unnumberedNames_.data() + start, unnumberedNames_.size() - start);
            firstUnnumbered_.emplace(name, position); // keeps an earlier pair of the name
            continue;
        }
        std::string_view prefix(pair.prefix);
        auto last = lastNumbered.find(prefix);
        if (last == lastNumbered.end()) {
            firstNumbered_.emplace(prefix, position);
            lastNumbered.emplace(prefix, position);
            numberedPrefixLengths_.push_back(prefix.size());
        } else {
            nextNumbered_[last->second] = position;
            last->second = position;
        }
    }
    std::sort(numberedPrefixLengths_.begin(), numberedPrefixLengths_.end());
    numberedPrefixLengths_.erase(std::unique(numberedPrefixLengths_.begin(), numberedPrefixLengths_.end()),
                                 numberedPrefixLengths_.end());
}

std::vector<PairIndex::Candidate> PairIndex::candidates(std::string_view name) const {
    std::vector<Candidate> found;
    // Only pairs before the first outright match can be reached.
    std::size_t end = pairs_.size();
    auto exact = firstUnnumbered_.find(name);
    if (exact != firstUnnumbered_.end()) {
        end = exact->second;
        found.push_back({exact->second, {NameTest::Outcome::match, -1}});
    }
    for (std::size_t length : numberedPrefixLengths_) {
        if (length > name.size())
            break;
        auto first = firstNumbered_.find(name.substr(0, length));
        if (first == firstNumbered_.end())
            continue;
        for (std::uint32_t position = first->second; position != noPosition && position < end;
             position = nextNumbered_[position]) {
            NameTest test = testFullName(name, pairs_[position].header());
            if (test.outcome == NameTest::Outcome::noMatch)
                continue;
            found.push_back({position, test});
            if (test.outcome == NameTest::Outcome::match)
                end = position;
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Candidate &a, const Candidate &b) { return a.position < b.position; });
    auto firstMatch = std::find_if(found.begin(), found.end(), [](const Candidate &candidate) {
        return candidate.test.outcome == NameTest::Outcome::match;
    });
    if (firstMatch != found.end())
        found.erase(firstMatch + 1, found.end());
    return found;
}

} // namespace catalogue
