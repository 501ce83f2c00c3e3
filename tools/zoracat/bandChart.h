// An SVG chart of a sensor's bands across the spectrum.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zoracat_tool {

struct ChartBand {
    float wavelength;  // nm, as the file gives it
    float irradiance;  // solar irradiance; 0 when the file gives none
    bool emissive;
};

// A standalone SVG document: a logarithmic wavelength axis fitted to the
// bands (a visible-only sensor fills the chart), the uv, visible, nir, swir
// and emissive regions shaded where they meet it, every band marked at its
// wavelength, solar irradiance as bar heights where given (a dashed line
// where not), and a legend of the marks drawn.  Bands without a positive
// wavelength cannot sit on the axis: they are counted in a note.
std::string bandChartSvg(const std::string &title, const std::vector<ChartBand> &bands);

// The same chart as one svg element, to stand inside an HTML page.
std::string bandChartSvgElement(const std::string &title, const std::vector<ChartBand> &bands);

// The chart of a sensor's bands (the first reflective ones reflective, the
// rest emissive), titled with its name and counts.
std::string sensorBandChart(const std::string &sensor, int32_t reflective, int32_t emissive, int32_t total,
                            const float *wavelengths, const float *irradiance, bool standalone);

} // namespace zoracat_tool
