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
    pairs_.push_back({nodes, std::string(header.prefix), std::string(header.suffix),
                      std::string(algorithmHeader.paramDesignator ? algorithmHeader.paramDesignator : "none"),
                      header.numbering, header.waveMin, header.waveMax});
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
    numberedPrefixes_.reserve(numberedCount);
    nextNumbered_.assign(pairs_.size(), noPosition);
    // The last pair so far of each (prefix, suffix), at the first one's
    // position.
    std::vector<std::uint32_t> lastOfFirst(pairs_.size(), noPosition);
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
        auto group = numberedPrefixes_.try_emplace(pair.prefix, static_cast<std::uint32_t>(numberedGroups_.size()));
        if (group.second) {
            numberedGroups_.emplace_back();
            numberedPrefixLengths_.push_back(pair.prefix.size());
        }
        PrefixGroup &ofPrefix = numberedGroups_[group.first->second];
        auto first = ofPrefix.firstBySuffix.try_emplace(pair.suffix, position);
        if (first.second) {
            ofPrefix.suffixLengths.push_back(pair.suffix.size());
            lastOfFirst[position] = position;
        } else {
            std::uint32_t &last = lastOfFirst[first.first->second];
            nextNumbered_[last] = position;
            last = position;
        }
    }
    auto ascendingOnce = [](std::vector<std::size_t> &lengths) {
        std::sort(lengths.begin(), lengths.end());
        lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    };
    ascendingOnce(numberedPrefixLengths_);
    for (PrefixGroup &group : numberedGroups_)
        ascendingOnce(group.suffixLengths);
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
        if (length >= name.size())
            break; // a numbered name holds at least one character between prefix and suffix
        auto group = numberedPrefixes_.find(name.substr(0, length));
        if (group == numberedPrefixes_.end())
            continue;
        const PrefixGroup &ofPrefix = numberedGroups_[group->second];
        for (std::size_t suffixLength : ofPrefix.suffixLengths) {
            if (length + suffixLength >= name.size())
                break;
            auto first = ofPrefix.firstBySuffix.find(name.substr(name.size() - suffixLength));
            if (first == ofPrefix.firstBySuffix.end())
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

std::uint32_t PairIndex::firstUnnumbered(std::string_view name) const {
    auto found = firstUnnumbered_.find(name);
    return found != firstUnnumbered_.end() ? found->second : noPosition;
}

std::uint32_t PairIndex::firstNumbered(std::string_view prefix, std::string_view suffix) const {
    auto group = numberedPrefixes_.find(prefix);
    if (group == numberedPrefixes_.end())
        return noPosition;
    const PrefixGroup &ofPrefix = numberedGroups_[group->second];
    auto first = ofPrefix.firstBySuffix.find(suffix);
    return first != ofPrefix.firstBySuffix.end() ? first->second : noPosition;
}

const std::vector<std::size_t> *PairIndex::suffixLengthsOf(std::string_view prefix) const {
    auto group = numberedPrefixes_.find(prefix);
    return group != numberedPrefixes_.end() ? &numberedGroups_[group->second].suffixLengths : nullptr;
}

} // namespace catalogue
