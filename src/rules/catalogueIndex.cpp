// The index of the catalogue's pairs by name (see catalogueIndex.h).
#include "rules/catalogueIndex.h"

#include "rules/catalogueReading.h"

#include <algorithm>

namespace catalogue {

namespace {

// The hash of a numbered pair's prefix, as the first part of its key.
TextHash prefixHash(std::string_view prefix) {
    TextHash hash;
    // The end of the prefix is marked with its length, because the split counts for numbered
    // pairs: "ab" with "c" and "a" with "bc" are different keys. Unnumbered pairs are hashed
    // without this mark, as only their joined text counts.
    hash.add(prefix).endPart(prefix.size());
    return hash;
}

bool isJoin(std::string_view name, std::string_view prefix, std::string_view suffix) {
    // The size test must come first: it ensures that name is at least as long as prefix, without
    // which the last substr could throw.
    return name.size() == prefix.size() + suffix.size() && name.substr(0, prefix.size()) == prefix &&
           name.substr(prefix.size()) == suffix;
}

// Whether first + second is the same text as otherFirst + otherSecond.
bool sameJoin(std::string_view first, std::string_view second, std::string_view otherFirst,
              std::string_view otherSecond) {
    // After the swap first is the shorter front part, so otherFirst must begin with it and the
    // rest must make up second. For "ch" + "l_a" against "chl" + "_a", "ch" matches and "l_a" is
    // then tested as "l" + "_a". No joined string is built.
    if (first.size() > otherFirst.size()) {
        std::swap(first, otherFirst);
        std::swap(second, otherSecond);
    }
    return first.size() + second.size() == otherFirst.size() + otherSecond.size() &&
           otherFirst.substr(0, first.size()) == first && isJoin(second, otherFirst.substr(first.size()), otherSecond);
}

// Adds length to lengths (ascending, each once), where it is not yet: the
// distinct lengths are few, however many pairs have them.
void addLength(std::vector<std::size_t> &lengths, std::size_t length) {
    // The ascending order is needed by candidates(), whose loops stop at the first length that is
    // too long for the name.
    auto at = std::lower_bound(lengths.begin(), lengths.end(), length);
    if (at == lengths.end() || *at != length)
        lengths.insert(at, length);
}

} // namespace

PairIndex::PairIndex(pugi::xml_node productsNode) {
    // At least a pair per product, the usual count: room for them at once.
    std::size_t products = 0;
    // Children of other kinds are counted too, which only reserves more room than needed.
    for (pugi::xml_node child = productsNode.first_child(); child; child = child.next_sibling())
        products++;
    pairs_.reserve(products);
    ProductNaming product;
    AlgorithmNaming algorithm;
    PairCursor cursor;
    // Holds pointers to the two namings above, which each move overwrites. A pair must therefore
    // be added before the next move.
    const PairHeaders headers(product, algorithm);
    CursorMove move = moveToFirstPair(cursor, productsNode, headers);
    while (move.outcome == CursorMove::Outcome::atPair) {
        add(cursor, algorithm);
        move = moveToNextPair(cursor, headers);
    }
    // The pairs reached before the fault stay in the index and are still put into the tables.
    if (move.outcome == CursorMove::Outcome::fault)
        fault_ = std::move(*move.fault);
    buildTables();
}

// A new field that makes a pair larger stops the build here; machines with another pointer size
// are exempt.
static_assert(sizeof(void *) != 8 || sizeof(PairIndex::Pair) == 64, "a pair in 64 bytes on a 64-bit machine");

void PairIndex::add(const PairCursor &nodes, const AlgorithmNaming &naming) {
    // A text in one part is the document's or a literal, which live as long
    // as the index; a default of two parts is joined once here.  An empty
    // text is an empty literal: a view kept here never has a null data(),
    // which the listing copies from.
    auto kept = [this](const JoinedText &text) {
        if (text.first.empty() && text.second.empty())
            return std::string_view("");
        return text.second.empty()
                   ? text.first
                   : std::string_view(texts_.copy(text.first, text.second), text.first.size() + text.second.size());
    };
    const NumberingValue &numbering = naming.numbering;
    const std::string_view prefix = kept(naming.prefix), suffix = kept(naming.suffix);
    Pair pair;
    pair.nodes = nodes;
    pair.prefixText = prefix.data();
    // Lengths are kept in 32 bits beside a bare pointer, which takes less room on a 64-bit machine
    // than a string_view.
    pair.prefixLength = static_cast<std::uint32_t>(prefix.size());
    pair.suffixText = suffix.data();
    pair.suffixLength = static_cast<std::uint32_t>(suffix.size());
    pair.waveMin = numbering.waveMin;
    pair.waveMax = numbering.waveMax;
    pair.numbering = numberingOf(numbering.designator);
    pair.designatorPlace = numbering.designatorPlace;
    // Relies on the walk having read headers, since a move that only checks leaves both flags
    // false.
    pair.lacksRequiredItems = !nodes.hasRequiredItems();
    pairs_.push_back(pair);
}

void PairIndex::buildTables() {
    std::size_t numberedCount = 0;
    for (const Pair &pair : pairs_)
        if (pair.numbering != Numbering::none)
            numberedCount++;
    // Each pair goes into one of the two tables, so the sizes follow from one count: of 10 pairs
    // with 3 numbered, 7 go here and 3 into the next.
    firstUnnumbered_ = PositionTable(pairs_.size() - numberedCount);
    firstNumbered_ = PositionTable(numberedCount);
    nextNumbered_.assign(pairs_.size(), noPosition);
    firstWithHeader_.assign(pairs_.size(), noPosition);
    // The last pair so far of each (prefix, suffix), at the first one's
    // position.
    std::vector<std::uint32_t> lastOfFirst(pairs_.size(), noPosition);
    // File order matters: the first pair of a name or header is the one the tables keep, and the
    // chains of equal headers run upwards.
    for (std::uint32_t position = 0; position < pairs_.size(); position++) {
        const Pair &pair = pairs_[position];
        if (pair.numbering == Numbering::none) {
            // Keeps an earlier pair of the name.
            firstUnnumbered_.insert(TextHash().add(pair.prefix()).add(pair.suffix()).value(), position,
                                    [&](std::uint32_t other) {
                                        const Pair &held = pairs_[other];
                                        return sameJoin(held.prefix(), held.suffix(), pair.prefix(), pair.suffix());
                                    });
            continue;
        }
        // The value for the prefix alone is used first to find the group; the same hash is then
        // continued with the suffix for the header table.
        TextHash hash = prefixHash(pair.prefix());
        // The number a new group would get. The insert gives it back only when the prefix is new,
        // and the two vectors then grow together, so a group number serves for both.
        const auto newGroup = static_cast<std::uint32_t>(numberedGroups_.size());
        const std::uint32_t group = numberedPrefixes_.insert(
            hash.value(), newGroup, [&](std::uint32_t other) { return isGroupOf(other, pair.prefix()); });
        if (group == newGroup) {
            numberedGroups_.emplace_back();
            firstOfEachPrefix_.push_back(position);
            addLength(numberedPrefixLengths_, pair.prefix().size());
        }
        const std::uint32_t first =
            firstNumbered_.insert(hash.add(pair.suffix()).value(), position,
                                  [&](std::uint32_t other) { return hasHeader(other, pair.prefix(), pair.suffix()); });
        firstWithHeader_[position] = first;
        if (first == position) {
            addLength(numberedGroups_[group].suffixLengths, pair.suffix().size());
            lastOfFirst[position] = position;
        } else {
            // Links this pair behind the latest one with the same header. For equal headers at 2,
            // 5 and 9, next leads from 2 to 5 and from 5 to 9, 9 keeps noPosition, and
            // firstWithHeader_ is 2 for the three.
            std::uint32_t &last = lastOfFirst[first];
            nextNumbered_[last] = position;
            last = position;
        }
    }
}

std::uint32_t PairIndex::groupOf(std::string_view prefix, TextHash &hash) const {
    // The caller gets the prefix's hash back and can continue it with a suffix instead of hashing
    // the prefix again.
    hash = prefixHash(prefix);
    return numberedPrefixes_.find(hash.value(), [&](std::uint32_t group) { return isGroupOf(group, prefix); });
}

std::vector<PairIndex::Candidate> PairIndex::candidates(std::string_view name) const {
    std::vector<Candidate> found;
    // Only pairs before the first outright match can be reached.
    std::size_t end = pairs_.size();
    const std::uint32_t exact = firstUnnumbered(name);
    if (exact != noPosition) {
        // A numbered pair behind this one can no longer be chosen, so the chains below are
        // followed only up to it.
        end = exact;
        found.push_back({exact, {NameTest::Outcome::match, -1}});
    }
    for (std::size_t length : numberedPrefixLengths_) {
        if (length >= name.size())
            break; // a numbered name holds at least one character between prefix and suffix
        const std::string_view prefix = name.substr(0, length);
        TextHash ofPrefix;
        const std::uint32_t group = groupOf(prefix, ofPrefix);
        if (group == PositionTable::none)
            continue;
        for (std::size_t suffixLength : numberedGroups_[group].suffixLengths) {
            if (length + suffixLength >= name.size())
                break;
            const std::string_view suffix = name.substr(name.size() - suffixLength);
            // A copy, so that each suffix length starts from the hash of the prefix alone.
            TextHash ofBoth = ofPrefix;
            const std::uint32_t first = firstNumbered_.find(
                ofBoth.add(suffix).value(), [&](std::uint32_t other) { return hasHeader(other, prefix, suffix); });
            for (std::uint32_t position = first; position != noPosition && position < end;
                 position = nextNumbered_[position]) {
                // Pairs of one chain share prefix and suffix but can differ in numbering and
                // bounds, so each is tested. An outcome that is neither a match nor noMatch is
                // kept as a candidate too.
                NameTest test = testFullName(name, pairs_[position].header());
                if (test.outcome == NameTest::Outcome::noMatch)
                    continue;
                found.push_back({position, test});
                if (test.outcome == NameTest::Outcome::match)
                    end = position;
            }
        }
    }
    // The pairs were found by prefix and suffix length, not in file order.
    std::sort(found.begin(), found.end(),
              [](const Candidate &a, const Candidate &b) { return a.position < b.position; });
    auto firstMatch = std::find_if(found.begin(), found.end(), [](const Candidate &candidate) {
        return candidate.test.outcome == NameTest::Outcome::match;
    });
    // Drops what was found before a nearer match turned up: with an unnumbered match at 9 and a
    // numbered one at 4, the entry for 9 goes.
    if (firstMatch != found.end())
        found.erase(firstMatch + 1, found.end());
    return found;
}

std::uint32_t PairIndex::firstUnnumbered(std::string_view name) const {
    if (firstUnnumbered_.empty())
        return noPosition;
    // The name is hashed whole, while the table's keys were hashed as prefix then suffix, so
    // TextHash must give the same value either way.
    return firstUnnumbered_.find(TextHash().add(name).value(), [&](std::uint32_t position) {
        return isJoin(name, pairs_[position].prefix(), pairs_[position].suffix());
    });
}

std::uint32_t PairIndex::firstNumbered(std::string_view prefix, std::string_view suffix) const {
    TextHash hash = prefixHash(prefix);
    return firstNumbered_.find(hash.add(suffix).value(),
                               [&](std::uint32_t position) { return hasHeader(position, prefix, suffix); });
}

const std::vector<std::size_t> *PairIndex::suffixLengthsOf(std::string_view prefix) const {
    TextHash hash;
    const std::uint32_t group = groupOf(prefix, hash);
    // The pointer leads into the index's own group and is null when no numbered pair has this
    // prefix.
    return group != PositionTable::none ? &numberedGroups_[group].suffixLengths : nullptr;
}

} // namespace catalogue
