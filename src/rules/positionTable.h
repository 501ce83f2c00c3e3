// A flat hash table from a text key to a position (a pair's place in file
// order, a group's number, ...), for the name tables that are built once
// from texts held elsewhere: the table stores only each key's hash and its
// position, and a lookup compares the key it is given with the one the
// caller reads back from the position.  One array, no node per key and no
// copy of a key, so that building it for tens of thousands of pairs costs
// one pass and a lookup touches one or two cache lines.
//
// Made with room for the keys a table expects (most know their count before
// they fill); it grows past that.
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
        return value_ ^ (value_ >> 32) ^ (value_ >> 47);
    }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

class PositionTable {
public:
    static constexpr std::uint32_t none = UINT32_MAX;

    // Room for keys keys before it grows (at most three quarters full:
    // linear probing stays short there, and a table of tens of thousands
    // of keys is memory a fresh process must fault in).
    explicit PositionTable(std::size_t keys = 0) { resize(keys); }

    bool empty() const { return count_ == 0; }

    // The position whose key is the one asked for (isKey(position) true),
    // or none.
    template <typename IsKey> std::uint32_t find(std::uint64_t hash, IsKey &&isKey) const {
        const auto tag = static_cast<std::uint32_t>(hash);
        for (std::size_t slot = tag & mask_;; slot = (slot + 1) & mask_) {
            const Slot &at = slots_[slot];
            if (at.position == none)
                return none;
            if (at.hash == tag && isKey(at.position))
                return at.position;
        }
    }

    // The position already held for the key, else position, added.
    template <typename IsKey> std::uint32_t insert(std::uint64_t hash, std::uint32_t position, IsKey &&isKey) {
        const auto tag = static_cast<std::uint32_t>(hash);
        const std::uint32_t held = find(hash, isKey);
        if (held != none)
            return held;
        if (4 * (count_ + 1) > 3 * slots_.size())
            resize(2 * (count_ + 1));
        place(Slot{tag, position});
        count_++;
        return position;
    }

private:
    struct Slot {
        std::uint32_t hash; // the key's hash, its low half: the slot and the first test of a key
        std::uint32_t position;
    };

    void resize(std::size_t keys) {
        std::size_t size = 8;
        while (3 * size < 4 * keys)
            size *= 2;
        std::vector<Slot> old(size, Slot{0, none});
        old.swap(slots_);
        mask_ = size - 1;
        for (const Slot &slot : old)
            if (slot.position != none)
                place(slot);
    }

    void place(const Slot &entry) {
        std::size_t slot = entry.hash & mask_;
        while (slots_[slot].position != none)
            slot = (slot + 1) & mask_;
        slots_[slot] = entry;
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

} // namespace catalogue
