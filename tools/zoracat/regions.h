// The spectral regions that the catalogue's wavelength numbering names, as
// the listings show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zoracat_tool {

// One of the catalogue's regions, as the library lists them.
struct SpectralRegion {
    std::string name;
    int32_t lowest;
    int32_t highest;
};

// The catalogue's regions, in wavelength order; neighbours share their
// boundary.
const std::vector<SpectralRegion> &spectralRegions();

// "visible", "visible-nir", "uv-swir": the regions from the one that starts
// at lowest to the one that ends at highest; "" when the bounds are no such
// span.
std::string regionSpan(int32_t lowest, int32_t highest);

// The names of the regions that hold wavelength, joined with ",".
std::string regionsOf(int32_t wavelength);

} // namespace zoracat_tool
