// The index of the catalogue's pairs by full name (see catalogIndex.h).
#include "catalogIndex.h"

#include <algorithm>
#include <memory>

namespace catalog {

namespace {

// Lets unique_ptr release a record through freeProductInfo, so the constructor's two records are
// given back on each way out, exceptions included.
struct RecordRelease {
    void operator()(productInfo_str *record) const { freeProductInfo(record); }
};
using OwnedRecord = std::unique_ptr<productInfo_str, RecordRelease>;

// Packs a trie edge into one number: the byte fills the low 8 bits and the node sits above them,
// so two different edges never share a key. Node 3 with byte 97 gives 3 * 256 + 97 = 865.
std::uint64_t edgeKey(std::uint32_t node, unsigned char byte) { return std::uint64_t(node) << 8 | byte; }

} // namespace

// Walks the catalogue once, adding pairs in its order. Both records are reused for the whole walk,
// because a move to the next algorithm of a product relies on the product header read earlier. A
// fault ends the walk, and the pairs before it stay indexed.
PairIndex::PairIndex(pugi::xml_node productsNode) {
    OwnedRecord product(allocateProductInfo()), algorithm(allocateProductInfo());
    numberedAt_.emplace_back(); // the trie's root
    PairCursor cursor;
    CursorMove move = moveToFirstPair(cursor, productsNode, product.get(), algorithm.get());
    while (move.outcome == CursorMove::Outcome::atPair) {
        add(cursor, *algorithm);
        move = moveToNextPair(cursor, product.get(), algorithm.get());
    }
    if (move.outcome == CursorMove::Outcome::fault)
        fault_ = std::move(move.fault);
}

void PairIndex::add(const PairCursor &nodes, const productInfo_str &algorithmHeader) {
    NameHeader header = nameHeaderOf(algorithmHeader);
    std::size_t position = pairs_.size();
    // The pair gets its own strings, since the next move rewrites the record that the header was
    // taken from.
    pairs_.push_back({nodes, std::string(header.prefix), std::string(header.suffix), header.numbering,
                      header.waveMin, header.waveMax});
    const Pair &pair = pairs_.back();
    if (pair.numbering == Numbering::none) {
        firstUnnumbered_.emplace(pair.prefix + pair.suffix, position); // keeps an earlier pair of the name
        return;
    }
    std::uint32_t node = 0;
    for (unsigned char byte : pair.prefix) {
        std::uint32_t child = trieChild(node, byte);
        if (child == noNode) {
            child = static_cast<std::uint32_t>(numberedAt_.size());
            numberedAt_.emplace_back();
            trieEdges_.emplace(edgeKey(node, byte), child);
        }
        node = child;
    }
    // Positions are pushed in rising order, which lets candidates() stop at the first one past its
    // limit.
    numberedAt_[node].push_back(position);
}

std::uint32_t PairIndex::trieChild(std::uint32_t node, unsigned char byte) const {
    auto edge = trieEdges_.find(edgeKey(node, byte));
    return edge == trieEdges_.end() ? noNode : edge->second;
}

std::vector<PairIndex::Candidate> PairIndex::candidates(std::string_view name) const {
    std::vector<Candidate> found;
    // Only pairs before the first outright match can be reached.
    std::size_t end = pairs_.size();
    auto exact = firstUnnumbered_.find(std::string(name));
    if (exact != firstUnnumbered_.end()) {
        end = exact->second;
        found.push_back({exact->second, {NameTest::Outcome::match, -1}});
    }
    std::uint32_t node = 0;
    // Each step visits the numbered pairs whose whole prefix equals the first length characters of
    // name, from the empty prefix up to the full name.
    for (std::size_t length = 0;; length++) {
        for (std::size_t position : numberedAt_[node]) {
            if (position >= end)
                break; // ascending
            NameTest test = testFullName(name, pairs_[position].header());
            if (test.outcome == NameTest::Outcome::noMatch)
                continue;
            found.push_back({position, test});
            if (test.outcome == NameTest::Outcome::match)
                end = position;
        }
        if (length == name.size())
            break;
        node = trieChild(node, static_cast<unsigned char>(name[length]));
        if (node == noNode)
            break;
    }
    // Pairs were found by prefix length, so catalogue order must be restored before the cut. With
    // matches at 5 and then 2, sorting gives 2, 5 and the cut drops 5.
    std::sort(found.begin(), found.end(),
              [](const Candidate &a, const Candidate &b) { return a.position < b.position; });
    auto firstMatch = std::find_if(found.begin(), found.end(), [](const Candidate &candidate) {
        return candidate.test.outcome == NameTest::Outcome::match;
    });
    if (firstMatch != found.end())
        found.erase(firstMatch + 1, found.end());
    return found;
}

} // namespace catalog
