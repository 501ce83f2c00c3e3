// The catalogue's tables (see catalogueTables.h).
#include "rules/catalogueTables.h"

namespace catalogue {

const WavelengthRegion *findWavelengthRegion(std::string_view name) {
    for (const WavelengthRegion &region : wavelengthRegions)
        if (name == region.name)
            return &region;
    return nullptr;
}

// "wave" is refused here: a region name turns into it, but it is neither a plain designator nor a
// region itself.
bool isKnownDesignator(std::string_view value) {
    return isPlainDesignator(value) || findWavelengthRegion(value) != nullptr;
}

// Names must match exactly: "ubyte" gives 255, while "float" is not in the table and gives
// nothing.
std::optional<double> fillValueForType(std::string_view typeName) {
    for (const TypeFillValue &type : typeFillValues)
        if (typeName == type.typeName)
            return type.fillValue;
    return std::nullopt;
}

} // namespace catalogue
