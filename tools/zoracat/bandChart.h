// An SVG chart of a sensor's bands across the spectrum.
#pragma once

#include <string>
#include <vector>

namespace zoracat_tool {

struct ChartBand {
    float wavelength;  // nm, as the file gives it
    float irradiance;  // solar irradiance; 0 when the file gives none
    bool emissive;
};

// A standalone SVG document: the uv, visible, nir, swir and emissive regions
// shaded on a logarithmic wavelength axis from 300 to 15000 nm, every band
// marked at its wavelength, solar irradiance as bar heights where given.
// Bands outside the axis are left out of the drawing and counted in a note.
std::string bandChartSvg(const std::string &title, const std::vector<ChartBand> &bands);

} // namespace zoracat_tool
