/*
 * Reads the library's region list once, on first use, and answers span and membership questions by
 * walking that kept list.
 */
#include "regions.h"

#include "zoracat.h"

namespace zoracat_tool {

const std::vector<SpectralRegion> &spectralRegions() {
    static const std::vector<SpectralRegion> regions = [] {
        std::vector<SpectralRegion> listed;
        int32_t lowest = 0, highest = 0;
        for (size_t i = 0; const char *name = zoracat_wavelength_region(i, &lowest, &highest); i++)
            listed.push_back({name, lowest, highest});
        return listed;
    }();
    return regions;
}

std::string regionSpan(int32_t lowest, int32_t highest) {
    const SpectralRegion *first = nullptr, *last = nullptr;
    for (const auto &region : spectralRegions()) {
        if (region.lowest == lowest)
            first = &region;
        if (region.highest == highest)
            last = &region;
    }
    // Both ends must match a boundary exactly; first > last compares positions in the one vector,
    // so bounds given the wrong way round yield "".
    if (first == nullptr || last == nullptr || first > last)
        return "";
    return first == last ? first->name : first->name + "-" + last->name;
}

std::string regionsOf(int32_t wavelength) {
    std::string names;
    // Both ends count, so a wavelength on a shared boundary names both neighbours.
    for (const auto &region : spectralRegions())
        if (region.lowest <= wavelength && wavelength <= region.highest)
            names += (names.empty() ? "" : ",") + region.name;
    return names;
}

} // namespace zoracat_tool
