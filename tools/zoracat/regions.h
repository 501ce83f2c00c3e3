// The spectral regions that the catalogue's wavelength numbering names, and
// the sensor band wavelengths that the lookup tests against them.
#pragma once

#include "catalogRules.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zoracat_tool {

// The catalogue's regions, in wavelength order; neighbours share their
// boundary.
inline constexpr const auto &spectralRegions = catalog::wavelengthRegions;

// "visible", "visible-nir", "uv-swir": the regions from the one that starts
// at lowest to the one that ends at highest; "" when the bounds are no such
// span.
std::string regionSpan(int32_t lowest, int32_t highest);

// The names of the regions that hold wavelength, joined with ",".
std::string regionsOf(int32_t wavelength);

// The band wavelengths of a sensor as the lookup sees them: the integer
// wavelengths of the reflective bands and then the emissive ones.
struct SensorBands {
    bool readable = false; // false when the characteristics file could not be read
    std::vector<int32_t> wavelengths;
};
SensorBands sensorBands(int32_t sensorId);

} // namespace zoracat_tool
