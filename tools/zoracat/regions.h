// The spectral regions that the catalogue's wavelength numbering names, as
// the listings show them.
#pragma once

#include "rules/catalogueRules.h"

#include <cstdint>
#include <string>

namespace zoracat_tool {

// The catalogue's regions, in wavelength order; neighbours share their
// boundary.
inline constexpr const auto &spectralRegions = catalogue::wavelengthRegions;

// "visible", "visible-nir", "uv-swir": the regions from the one that starts
// at lowest to the one that ends at highest; "" when the bounds are no such
// span.
std::string regionSpan(int32_t lowest, int32_t highest);

// The names of the regions that hold wavelength, joined with ",".
std::string regionsOf(int32_t wavelength);

} // namespace zoracat_tool
