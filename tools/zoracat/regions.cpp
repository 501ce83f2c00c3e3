#include "regions.h"

#include "zoracat.h"

namespace zoracat_tool {

std::string regionSpan(int32_t lowest, int32_t highest) {
    const catalog::WavelengthRegion *first = nullptr, *last = nullptr;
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

SensorBands sensorBands(int32_t sensorId) {
    SensorBands bands;
    void *table = nullptr;
    int32_t reflective = rdsensorinfo(sensorId, 0, "iwave", &table);
    if (reflective < 0 || table == nullptr)
        return bands;
    int32_t emissive = rdsensorinfo(sensorId, 0, "NbandsIR", nullptr);
    bands.readable = true;
    const int32_t *wavelengths = static_cast<const int32_t *>(table);
    for (int32_t i = 0; i < reflective + (emissive > 0 ? emissive : 0); ++i)
        bands.wavelengths.push_back(wavelengths[i]);
    return bands;
}

} // namespace zoracat_tool
