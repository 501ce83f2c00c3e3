// The catalogue's tables (see catalogueTables.h).
#include "rules/catalogueTables.h"

namespace catalogue {

const WavelengthRegion *findWavelengthRegion(std::string_view name) {
    for (const WavelengthRegion &region : wavelengthRegions)
        if (name == region.name)
            return &region;
    return nullptr;
}

namespace {

// The place of value in designators (their size when it is not there).  The
// designators' first bytes differ, and they are short: one compare of
// their bytes at most, without a call.
template <std::size_t N>
std::size_t designatorPlace(const std::array<std::string_view, N> &designators, std::string_view value) {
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

static_assert(plainDesignators[0][0] != plainDesignators[1][0] && plainDesignators[0][0] != plainDesignators[2][0] &&
                  plainDesignators[1][0] != plainDesignators[2][0] && plainDesignators[0][0] != wavelengthDesignator[0] &&
                  plainDesignators[1][0] != wavelengthDesignator[0] && plainDesignators[2][0] != wavelengthDesignator[0],
              "designators that differ in their first bytes");

} // namespace

bool isPlainDesignator(std::string_view value) {
    return designatorPlace(plainDesignators, value) < plainDesignators.size();
}

std::uint8_t pairDesignatorPlace(std::string_view designator) {
    const std::size_t place = designatorPlace(pairDesignators, designator);
    return static_cast<std::uint8_t>(place < pairDesignators.size() ? place : 0);
}

bool isKnownDesignator(std::string_view value) {
    return isPlainDesignator(value) || findWavelengthRegion(value) != nullptr;
}

std::optional<double> fillValueForType(std::string_view typeName) {
    for (const TypeFillValue &type : typeFillValues)
        if (typeName == type.typeName)
            return type.fillValue;
    return std::nullopt;
}

} // namespace catalogue
