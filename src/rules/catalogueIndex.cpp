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
    numberedPrefixes_.reserve(numberedCount);
    nextNumbered_.assign(pairs_.size(), noPosition);
    // The last pair of each (prefix, suffix) so far, keyed by the prefix's
    // length and the two joined.
    std::unordered_map<std::string, std::uint32_t> lastNumbered;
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
        std::string key = std::to_string(pair.prefix.size()) + ":" + pair.prefix + pair.suffix;
        auto last = lastNumbered.find(key);
        if (last == lastNumbered.end()) {
            ofPrefix.firstBySuffix.emplace(pair.suffix, position);
            ofPrefix.suffixLengths.push_back(pair.suffix.size());
            lastNumbered.emplace(std::move(key), position);
        } else {
            nextNumbered_[last->second] = position;
            last->second = position;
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

} // namespace catalogue
