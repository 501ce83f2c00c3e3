// The key families of a characteristics file (see sensorFileKeys.h).
#include "rules/sensorFileKeys.h"

#include <climits>
#include <cstring>
#include <optional>

namespace sensorfile {

namespace {

constexpr bool familiesFollowTheirArrays() {
    for (size_t i = 0; i < perBandFamilyCount; i++)
        if (static_cast<size_t>(keyFamilies[i].array) != i)
            return false;
    return true;
}

// The families by name: an open-addressing table hashed on the name, so
// that a key's family costs one hash and (mostly) one comparison.
class FamilyIndex {
public:
    FamilyIndex() {
        for (const KeyFamily &family : keyFamilies) {
            size_t slot = hash(family.familyName);
            while (slots_[slot].name != nullptr)
                slot = (slot + 1) % slotCount;
            slots_[slot] = {family.familyName, strlen(family.familyName), family.array};
        }
    }

    const BandArray *find(std::string_view name) const {
        for (size_t slot = hash(name);; slot = (slot + 1) % slotCount) {
            const Slot &entry = slots_[slot];
            if (entry.name == nullptr)
                return nullptr;
            if (entry.length == name.size() && memcmp(entry.name, name.data(), name.size()) == 0)
                return &entry.array;
        }
    }

private:
    static constexpr size_t slotCount = 128; // a power of two, four times the families
    struct Slot {
        const char *name = nullptr;
        size_t length = 0;
        BandArray array = BandArray::Fo;
    };
    static size_t hash(std::string_view name) {
        uint32_t value = 2166136261u; // FNV-1a
        for (char c : name)
            value = (value ^ static_cast<unsigned char>(c)) * 16777619u;
        return value % slotCount;
    }
    std::array<Slot, slotCount> slots_{};
};

const FamilyIndex &familyIndex() {
    static const FamilyIndex index;
    return index;
}

// The number of "NAME(NUMBER)" when NUMBER is exactly what "%d" writes for a
// signed 32-bit integer: an optional "-", no "+", no leading zeros, no "-0".
std::optional<int32_t> printedInteger(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty() || text.size() > 10 || (text.front() == '0' && (text.size() > 1 || negative)))
        return std::nullopt;
    int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
    }
    int64_t number = negative ? -magnitude : magnitude;
    if (number < INT32_MIN || number > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(number);
}

// The wavelength form of a per-band key must find the lowest band whose

} // namespace

static_assert(familiesFollowTheirArrays(), "keyFamilies must follow the order of BandArray");

ParsedKey parseKey(std::string_view key) {
    ParsedKey parsed;
    if (key == "Nbands") {
        parsed.kind = ParsedKey::Kind::Nbands;
        return parsed;
    }
    size_t open = key.find('(');
    if (open == std::string_view::npos || key.back() != ')' || key.size() < open + 2)
        return parsed;
    std::optional<int32_t> number = printedInteger(key.substr(open + 1, key.size() - open - 2));
    if (!number)
        return parsed;
    std::string_view name = key.substr(0, open);
    if (name == "Lambda") {
        parsed.kind = ParsedKey::Kind::Lambda;
        parsed.number = *number;
        return parsed;
    }
    const BandArray *array = familyIndex().find(name);
    if (array == nullptr)
        return parsed;
    parsed.kind = ParsedKey::Kind::PerBand;
    parsed.array = *array;
    parsed.number = *number;
    return parsed;
}

} // namespace sensorfile
