// An index of the catalogue's product/algorithm pairs by full name, so that
// a lookup by name costs the same wherever its pair stands in the file.
//
// The index is built by the cursor's own moves (moveToFirstPair and
// moveToNextPair of catalogueCursor.h): the same node checks and header reads
// as a walk, over the pairs in file order up to the first move that fails.
// It keeps for each pair its two nodes and its naming items, and the fault
// that ends the walk there, if any.  The headers' naming items are read
// without a record (views of the document, no copy per text).  Unnumbered
// pairs are found by their full name in a hash table (the first pair of a
// name only: it always wins); numbered pairs by their prefix in a table of
// the prefixes, asked for each length that a numbered prefix has, and then
// by prefix and suffix together.
// The tables (positionTable.h) hold positions only: their keys are read
// back from the pairs.
//
// Stateless apart from what it was built from: no printing, no exits, no
// questions to the sensor.  The lookup engine (lookupEngine.h) asks the
// sensor about the candidates, in file order, and ends at the fault.
#pragma once

#include "rules/catalogueCursor.h"
#include "rules/catalogueNames.h"
#include "rules/catalogueTables.h"
#include "rules/positionTable.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

// Built once per root and shared: never copied.
class PairIndex {
public:
    PairIndex(const PairIndex &) = delete;
    PairIndex &operator=(const PairIndex &) = delete;

    // One pair as the cursor reads its header; nodes.position is its place
    // in pairs().  In 64 bytes: an index holds one per pair of the file.
    struct Pair {
        PairCursor nodes;
        // Texts of the document, literals, or a default joined in the
        // index's arena: each lives as long as the index, and has data
        // (an empty one is an empty literal).  A text of a data file (at
        // most 256 MiB) is far shorter than 2^32 bytes.
        const char *prefixText = "";
        const char *suffixText = "";
        std::uint32_t prefixLength = 0;
        std::uint32_t suffixLength = 0;
        int32_t waveMin = -1;
        int32_t waveMax = -1;
        Numbering numbering = Numbering::none;
        std::uint8_t designatorPlace = 0; // of the paramDesignator text in pairDesignators ("none" unnumbered)
        // Whether a full read of the pair reports a missing required item
        // (requiredItemProblems), as the cursor noted it passing the children.
        bool lacksRequiredItems = false;

        std::string_view prefix() const { return {prefixText, prefixLength}; }
        std::string_view suffix() const { return {suffixText, suffixLength}; }
        std::string_view designator() const { return pairDesignators[designatorPlace]; }
        NameHeader header() const { return {prefix(), suffix(), numbering, waveMin, waveMax}; }
    };

    // A pair that a name may be the full name of, with its text test
    // (match or matchIfSensorHasBand).
    struct Candidate {
        std::size_t position; // in pairs()
        NameTest test;
    };

    // Walks the pairs under productsNode (the products element).
    explicit PairIndex(pugi::xml_node productsNode);

    // Every pair the walk reaches, in file order.
    const std::vector<Pair> &pairs() const { return pairs_; }

    // The move after the last pair of pairs() when it fails: a walk (and a
    // lookup that matches no pair before it) stops there.
    const std::optional<CursorFault> &fault() const { return fault_; }

    // The pairs whose header the text of name fits (testFullName), in file
    // order, ending with the first that matches without a band question; the
    // pairs after that one can never be reached by a lookup.
    std::vector<Candidate> candidates(std::string_view name) const;

    // ---- the tables, for rules that reason about many names at once ----

    static constexpr std::uint32_t noPosition = UINT32_MAX;

    // The position of the first unnumbered pair whose full name is name.
    std::uint32_t firstUnnumbered(std::string_view name) const;
    bool hasUnnumbered() const { return !firstUnnumbered_.empty(); }
    // The first numbered pair with exactly this prefix and suffix, and the
    // next numbered pair after position with the same two.
    std::uint32_t firstNumbered(std::string_view prefix, std::string_view suffix) const;
    std::uint32_t nextWithHeader(std::size_t position) const { return nextNumbered_[position]; }
    // For a numbered pair, the first numbered pair with its prefix and
    // suffix (firstNumbered of its own), without a table lookup.
    std::uint32_t firstWithHeader(std::size_t position) const { return firstWithHeader_[position]; }
    // The lengths of the numbered pairs' prefixes, ascending, each once; the
    // lengths of the suffixes of the numbered pairs with prefix (null: none
    // has it), likewise.
    const std::vector<std::size_t> &numberedPrefixLengths() const { return numberedPrefixLengths_; }
    const std::vector<std::size_t> *suffixLengthsOf(std::string_view prefix) const;
    // The first numbered pair of each prefix, in file order.
    const std::vector<std::uint32_t> &firstOfEachPrefix() const { return firstOfEachPrefix_; }

private:
    void add(const PairCursor &nodes, const AlgorithmNaming &naming);
    void buildTables();
    // The group of prefix in numberedGroups_ (and its hash so far, for the
    // prefix and suffix table), or PositionTable::none.
    std::uint32_t groupOf(std::string_view prefix, TextHash &hash) const;
    // The keys of the tables, read back from the pairs: whether the pair at
    // position has prefix and suffix, and whether group is prefix's.
    bool hasHeader(std::uint32_t position, std::string_view prefix, std::string_view suffix) const {
        return pairs_[position].prefix() == prefix && pairs_[position].suffix() == suffix;
    }
    bool isGroupOf(std::uint32_t group, std::string_view prefix) const {
        return pairs_[firstOfEachPrefix_[group]].prefix() == prefix;
    }

    std::vector<Pair> pairs_;
    TextArena texts_; // the defaults of two parts, joined: never reset
    std::optional<CursorFault> fault_;
    // Full name of an unnumbered pair -> position of the first such pair.
    PositionTable firstUnnumbered_;
    // The numbered pairs of one prefix (many pairs may share a prefix: a
    // name is tested only against those whose suffix it ends with).
    struct PrefixGroup {
        std::vector<std::size_t> suffixLengths; // ascending, each once
    };
    // Prefix of numbered pairs -> its group in numberedGroups_ (the key is
    // the prefix of firstOfEachPrefix_[group]).
    PositionTable numberedPrefixes_;
    std::vector<PrefixGroup> numberedGroups_;
    std::vector<std::uint32_t> firstOfEachPrefix_;
    // Prefix and suffix -> position of the first numbered pair with both;
    // nextNumbered_[p] is the next numbered pair after p with both.
    PositionTable firstNumbered_;
    std::vector<std::uint32_t> nextNumbered_;
    std::vector<std::uint32_t> firstWithHeader_; // noPosition for an unnumbered pair
    std::vector<std::size_t> numberedPrefixLengths_; // ascending, each once
};

} // namespace catalogue
