// A flat hash table from a text key to a position (a pair's place in file
// order, a group's number, ...), for the name tables that are built once
// from texts held elsewhere: the table stores only each key's hash and its
// position, and a lookup compares the key it is given with the one the
// caller reads back from the position.  One array, no node per key and no
// copy of a key, so that building it for tens of thousands of pairs costs
// one pass and a lookup touches one or two cache lines.
//
// The size is fixed when it is made: at most the number of keys given then
// can be added (the tables know their key count before they fill).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace catalogue {

// A text's hash, computed in parts: the hash of a text given piece by piece
// is that of the pieces joined, so that a key made of two texts (prefix and
// suffix) needs no joined copy.
class TextHash {
public:
    TextHash &add(std::string_view text) {
        for (unsigned char c : text)
            value_ = (value_ ^ c) * 0x100000001b3ull;
        return *this;
    }
    // Ends one part of a key of several parts (prefix, then suffix), so that
    // ("ab", "c") and ("a", "bc") hash apart.
    TextHash &endPart(std::size_t length) {
        value_ = (value_ ^ (length + 0x9e3779b97f4a7c15ull)) * 0x100000001b3ull;
        return *this;
    }
    std::uint64_t value() const {
        // The low bits choose the slot: fold the high ones in.
        return value_ ^ (value_ >> 29) ^ (value_ >> 47);
    }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

class PositionTable {
public:
    static constexpr std::uint32_t none = UINT32_MAX;

    PositionTable() : PositionTable(0) {}
    // Room for keys keys, at most half full.
    explicit PositionTable(std::size_t keys) {
        std::size_t size = 8;
        while (size < 2 * keys)
            size *= 2;
        slots_.assign(size, Slot{0, none});
        mask_ = size - 1;
    }

    bool empty() const { return count_ == 0; }

    // The position whose key is the one asked for (isKey(position) true),
    // or none.
    template <typename IsKey> std::uint32_t find(std::uint64_t hash, IsKey &&isKey) const {
        if (slots_.empty())
            return none;
        const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            const Slot &at = slots_[slot];
            if (at.position == none)
                return none;
            if (at.tag == tag && isKey(at.position))
                return at.position;
        }
    }

    // The position already held for the key, else position, added.
    template <typename IsKey> std::uint32_t insert(std::uint64_t hash, std::uint32_t position, IsKey &&isKey) {
        const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            Slot &at = slots_[slot];
            if (at.position == none) {
                at = Slot{tag, position};
                count_++;
                return position;
            }
            if (at.tag == tag && isKey(at.position))
                return at.position;
        }
    }

private:
    struct Slot {
        std::uint32_t tag; // the high half of the key's hash
        std::uint32_t position;
    };
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

} // namespace catalogue
