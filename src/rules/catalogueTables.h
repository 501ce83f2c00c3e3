// The catalogue's tables: where the file lives, the wavelength regions and
// designators of numbering, the fill values of types, and the length limits
// of names and description fields.
#pragma once

#include "rules/pathLimit.h"
#include "rules/productRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace catalogue {

// ---- location -----------------------------------------------------------

// The catalogue's path is ZORADATAROOT followed by this, with no separator
// added or removed.
inline constexpr const char *catalogueRelativePath = "/common/product.xml";

// The longest data root whose catalogue path fits the path buffer (4076
// characters); the catalogue reader refuses a longer one whole.
inline constexpr std::size_t maxDataRootLength =
    zoracat::pathBufferSize - 1 - std::char_traits<char>::length(catalogueRelativePath);

// ---- tables -----------------------------------------------------------

// A named region of wavelength numbering, bounds in nanometres.
struct WavelengthRegion {
    const char *name;
    int32_t lowest;
    int32_t highest;
};

// The regions that a paramDesignator element may name; several together
// give the smallest lower and the largest upper bound among them.
inline constexpr std::array<WavelengthRegion, 5> wavelengthRegions = {{
    {"uv", 100, 400},
    {"visible", 400, 725},
    {"nir", 725, 1400},
    {"swir", 1400, 3000},
    {"emissive", 3000, 15000},
}};

// The paramDesignator values that number without a region ("none" is
// unnumbered); each ends the reading of further paramDesignator elements.
inline constexpr std::array<std::string_view, 3> plainDesignators = {{"none", "band", "int"}};

// The place of value in designators (their size when it is not there).
// The designators' first bytes differ, and they are short: one compare of
// their bytes at most, without a call (every pair's header asks).
template <std::size_t N>
constexpr std::size_t designatorPlace(const std::array<std::string_view, N> &designators, std::string_view value) {
    if (value.empty())
        return N;
    for (std::size_t place = 0; place < N; place++) {
        const std::string_view designator = designators[place];
        if (value[0] != designator[0])
            continue;
        if (value.size() != designator.size())
            return N;
        for (std::size_t at = 1; at < value.size(); at++)
            if (value[at] != designator[at])
                return N;
        return place;
    }
    return N;
}

// The designator that a region value turns into.
inline constexpr const char *wavelengthDesignator = "wave";

// Every designator a header's numbering reads as: the plain ones (each at
// its place in plainDesignators), then the region's.
inline constexpr std::array<std::string_view, 4> pairDesignators = {
    {plainDesignators[0], plainDesignators[1], plainDesignators[2], wavelengthDesignator}};

inline constexpr std::uint8_t wavelengthDesignatorPlace = 3;
static_assert(pairDesignators[wavelengthDesignatorPlace] == std::string_view(wavelengthDesignator),
              "the region's designator last");

static_assert(pairDesignators[0][0] != pairDesignators[1][0] && pairDesignators[0][0] != pairDesignators[2][0] &&
                  pairDesignators[0][0] != pairDesignators[3][0] && pairDesignators[1][0] != pairDesignators[2][0] &&
                  pairDesignators[1][0] != pairDesignators[3][0] && pairDesignators[2][0] != pairDesignators[3][0],
              "designators that differ in their first bytes");

// The region named name, or nullptr.
const WavelengthRegion *findWavelengthRegion(std::string_view name);

// True for "none", "band" and "int".
inline bool isPlainDesignator(std::string_view value) {
    return designatorPlace(plainDesignators, value) < plainDesignators.size();
}

// True for every value a paramDesignator element may hold (a plain
// designator or a region name).
bool isKnownDesignator(std::string_view value);

// The record's fill value before any type or fillValue element.
inline constexpr double defaultFillValue = productrecord::defaultFillValue;

// The fill value that a type gives a record whose fill value is still the
// default.
struct TypeFillValue {
    const char *typeName;
    double fillValue;
};

inline constexpr std::array<TypeFillValue, 4> typeFillValues = {{
    {"byte", -1.0},
    {"ubyte", 255.0},
    {"ushort", 65535.0},
    {"uint", 4294967295.0},
}};

// The fill value of typeName, or none for a type without one (float, ...).
std::optional<double> fillValueForType(std::string_view typeName);

// Longest text that a catalogue name buffer holds (512 bytes with its zero):
// descriptions are read, and default prefixes and full names are cut, to it.
inline constexpr std::size_t maxNameLength = 511;

// Widest field width honoured in a description format; a wider one is taken
// as this width, so a filled-in description stays within its text plus 511
// characters whatever the catalogue says.
inline constexpr int maxDescriptionWidth = 511;

} // namespace catalogue
