#include "regions.h"

namespace zoracat_tool {

std::string regionSpan(int32_t lowest, int32_t highest) {
    const catalogue::WavelengthRegion *first = nullptr, *last = nullptr;
    for (const auto &region : spectralRegions) {
        if (region.lowest == lowest)
            first = &region;
        if (region.highest == highest)
            last = &region;
    }
    if (first == nullptr || last == nullptr || first > last)
        return "";
    return first == last ? first->name : std::string(first->name) + "-" + last->name;
}

std::string regionsOf(int32_t wavelength) {
    std::string names;
    for (const auto &region : spectralRegions)
        if (region.lowest <= wavelength && wavelength <= region.highest)
            names += (names.empty() ? "" : ",") + std::string(region.name);
    return names;
}

} // namespace zoracat_tool
