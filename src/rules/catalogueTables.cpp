// The catalogue's tables (see catalogueTables.h).
#include "rules/catalogueTables.h"

namespace catalogue {

const WavelengthRegion *findWavelengthRegion(std::string_view name) {
    for (const WavelengthRegion &region : wavelengthRegions)
        if (name == region.name)
            return &region;
    return nullptr;
}

bool isPlainDesignator(std::string_view value) {
    for (std::string_view designator : plainDesignators)
        if (value == designator)
            return true;
    return false;
}

std::uint8_t pairDesignatorPlace(std::string_view designator) {
    for (std::size_t place = 0; place < pairDesignators.size(); place++)
        if (designator == pairDesignators[place])
            return static_cast<std::uint8_t>(place);
    return 0;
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
