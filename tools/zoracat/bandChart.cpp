#include "bandChart.h"
#include "tool.h"
#include "regions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace zoracat_tool {

namespace {

constexpr double width = 960, height = 460;
constexpr double left = 80, right = 930, top = 70, bottom = 360; // plot area

// The logarithmic wavelength axis, in nm.
struct Axis {
    double lowest, highest;
    double xOf(double nm) const {
        return left + (std::log(nm) - std::log(lowest)) / (std::log(highest) - std::log(lowest)) * (right - left);
    }
};

bool drawable(const ChartBand &band) { return std::isfinite(band.wavelength) && band.wavelength > 0; }

// An axis that holds every drawable band with a margin on each side, at
// least a factor 1.5 wide (a lone band still gets a readable scale); the
// whole spectrum of the regions when no band can be drawn.
Axis fittedAxis(const std::vector<ChartBand> &bands) {
    double lowest = INFINITY, highest = 0;
    for (const ChartBand &band : bands) {
        if (!drawable(band))
            continue;
        lowest = std::min<double>(lowest, band.wavelength);
        highest = std::max<double>(highest, band.wavelength);
    }
    if (highest == 0)
        return {300, 15000};
    const double margin = 1.08, narrowest = 1.5;
    lowest /= margin;
    highest *= margin;
    if (highest / lowest < narrowest) {
        double widen = std::sqrt(narrowest / (highest / lowest));
        lowest /= widen;
        highest *= widen;
    }
    return {lowest, highest};
}

// Round wavelengths inside the axis for its labels: the finest of a few
// sets of round numbers per decade whose labels stay at least minimumGap
// pixels apart.
std::vector<double> axisTicks(const Axis &axis) {
    const double minimumGap = 50;
    const std::vector<std::vector<double>> roundSets = {
        {1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 7, 8, 9},
        {1, 1.5, 2, 3, 4, 5, 6, 7, 8, 9},
        {1, 2, 3, 5, 7},
        {1, 2, 5},
        {1},
    };
    std::vector<double> ticks;
    for (const auto &factors : roundSets) {
        ticks.clear();
        bool spaced = true;
        for (double decade = std::pow(10, std::floor(std::log10(axis.lowest))); decade <= axis.highest;
             decade *= 10) {
            for (double factor : factors) {
                double nm = factor * decade;
                if (nm < axis.lowest || nm > axis.highest)
                    continue;
                if (!ticks.empty() && axis.xOf(nm) - axis.xOf(ticks.back()) < minimumGap)
                    spaced = false;
                ticks.push_back(nm);
            }
        }
        if (spaced)
            break;
    }
    return ticks;
}

std::string number(double value, int decimals = 1) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

const char *regionColour(const std::string &name) {
    if (name == "uv") return "#d9ccf2";
    if (name == "visible") return "#d4ecd0";
    if (name == "nir") return "#f6e0c8";
    if (name == "swir") return "#f2cfcf";
    return "#f6eeb8"; // emissive
}

const char *bandColour(bool emissive) { return emissive ? "#b03a2e" : "#2e5c9e"; }

// A round step for about five ticks up to highest.
double tickStep(double highest) {
    double raw = highest / 5;
    double magnitude = std::pow(10, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (factor * magnitude >= raw)
            return factor * magnitude;
    return 10 * magnitude;
}

} // namespace

std::string bandChartSvg(const std::string &title, const std::vector<ChartBand> &bands) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + bandChartSvgElement(title, bands);
}

std::string bandChartSvgElement(const std::string &title, const std::vector<ChartBand> &bands) {
    std::string svg;
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width, 0) + "\" height=\"" +
           number(height, 0) + "\" viewBox=\"0 0 " + number(width, 0) + " " + number(height, 0) +
           "\" font-family=\"sans-serif\" font-size=\"12\" role=\"img\" aria-label=\"" + markupText(title) + "\">\n";
    svg += "<title>" + markupText(title) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + number(width / 2, 0) + "\" y=\"28\" text-anchor=\"middle\" font-size=\"16\">" +
           markupText(title) + "</text>\n";

    const Axis axis = fittedAxis(bands);

    // Regions, shaded where they meet the axis.
    for (const auto &region : spectralRegions()) {
        double from = std::max<double>(region.lowest, axis.lowest), to = std::min<double>(region.highest, axis.highest);
        if (from >= to)
            continue;
        double x0 = axis.xOf(from), x1 = axis.xOf(to);
        svg += "<rect x=\"" + number(x0) + "\" y=\"" + number(top) + "\" width=\"" + number(x1 - x0) +
               "\" height=\"" + number(bottom - top) + "\" fill=\"" + regionColour(region.name) + "\"/>\n";
        if (x1 - x0 >= 30) // a sliver of a region gets no label to crowd its neighbour's
            svg += "<text x=\"" + number((x0 + x1) / 2) + "\" y=\"" + number(top - 8) +
                   "\" text-anchor=\"middle\" fill=\"#555\">" + region.name + "</text>\n";
    }

    // Irradiance scale.
    double highest = 0;
    for (const auto &band : bands)
        if (std::isfinite(band.irradiance))
            highest = std::max<double>(highest, band.irradiance);
    if (highest > 0) {
        double step = tickStep(highest);
        double scaleTop = std::ceil(highest / step) * step;
        for (double value = 0; value <= scaleTop + step / 2; value += step) {
            double y = bottom - value / scaleTop * (bottom - top - 10);
            svg += "<line x1=\"" + number(left - 4) + "\" x2=\"" + number(right) + "\" y1=\"" + number(y) +
                   "\" y2=\"" + number(y) + "\" stroke=\"#bbb\" stroke-width=\"0.5\"/>\n";
            svg += "<text x=\"" + number(left - 8) + "\" y=\"" + number(y + 4) + "\" text-anchor=\"end\">" +
                   number(value, step < 1 ? 2 : 0) + "</text>\n";
        }
        svg += "<text transform=\"translate(22 " + number((top + bottom) / 2) +
               ") rotate(-90)\" text-anchor=\"middle\">Solar irradiance F0 (file units)</text>\n";
        highest = scaleTop;
    }

    // Bands: a bar for the irradiance where given (else a dashed line), a
    // tick below the axis for each.  The legend shows the marks drawn.
    size_t notDrawn = 0;
    bool drawn[2][2] = {}; // [emissive][with a bar]
    for (size_t i = 0; i < bands.size(); ++i) {
        const ChartBand &band = bands[i];
        if (!drawable(band)) {
            ++notDrawn;
            continue;
        }
        double x = axis.xOf(band.wavelength);
        const char *colour = bandColour(band.emissive);
        std::string tooltip = "<title>band " + std::to_string(i + 1) + ": " + number(band.wavelength) + " nm" +
                              (band.irradiance > 0 ? ", F0 " + number(band.irradiance, 2) : "") + "</title>";
        svg += "<g>" + tooltip;
        bool withBar = highest > 0 && band.irradiance > 0 && std::isfinite(band.irradiance);
        drawn[band.emissive][withBar] = true;
        if (withBar) {
            double barHeight = band.irradiance / highest * (bottom - top - 10);
            svg += "<rect x=\"" + number(x - 0.9) + "\" y=\"" + number(bottom - barHeight) +
                   "\" width=\"1.8\" height=\"" + number(barHeight) + "\" fill=\"" + colour + "\"/>";
        } else {
            svg += "<line x1=\"" + number(x) + "\" x2=\"" + number(x) + "\" y1=\"" + number(top) + "\" y2=\"" +
                   number(bottom) + "\" stroke=\"" + colour + "\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/>";
        }
        svg += "<line x1=\"" + number(x) + "\" x2=\"" + number(x) + "\" y1=\"" + number(bottom) + "\" y2=\"" +
               number(bottom + 8) + "\" stroke=\"" + colour + "\" stroke-width=\"1.2\"/></g>\n";
    }

    // Wavelength axis.
    svg += "<line x1=\"" + number(left) + "\" x2=\"" + number(right) + "\" y1=\"" + number(bottom) + "\" y2=\"" +
           number(bottom) + "\" stroke=\"black\"/>\n";
    for (double nm : axisTicks(axis)) {
        double x = axis.xOf(nm);
        svg += "<line x1=\"" + number(x) + "\" x2=\"" + number(x) + "\" y1=\"" + number(bottom + 8) + "\" y2=\"" +
               number(bottom + 13) + "\" stroke=\"black\"/>\n";
        svg += "<text x=\"" + number(x) + "\" y=\"" + number(bottom + 27) + "\" text-anchor=\"middle\">" +
               number(nm, 0) + "</text>\n";
    }
    svg += "<text x=\"" + number((left + right) / 2) + "\" y=\"" + number(bottom + 48) +
           "\" text-anchor=\"middle\">Wavelength (nm, logarithmic)</text>\n";

    // Legend: one entry for each kind of mark the chart holds.
    double legendX = left, legendY = height - 22;
    for (bool emissive : {false, true}) {
        for (bool withBar : {true, false}) {
            if (!drawn[emissive][withBar])
                continue;
            const char *colour = bandColour(emissive);
            std::string label = std::string(emissive ? "emissive band" : "reflective band") +
                                (withBar ? "" : ", no irradiance in the file");
            if (withBar)
                svg += "<rect x=\"" + number(legendX) + "\" y=\"" + number(legendY - 9) +
                       "\" width=\"10\" height=\"10\" fill=\"" + colour + "\"/>";
            else
                svg += "<line x1=\"" + number(legendX + 5) + "\" x2=\"" + number(legendX + 5) + "\" y1=\"" +
                       number(legendY - 10) + "\" y2=\"" + number(legendY + 2) + "\" stroke=\"" + colour +
                       "\" stroke-dasharray=\"4 3\"/>";
            svg += "<text x=\"" + number(legendX + 16) + "\" y=\"" + number(legendY) + "\">" + label + "</text>\n";
            legendX += withBar ? 140 : 260;
        }
    }
    if (notDrawn > 0)
        svg += "<text x=\"" + number(right) + "\" y=\"" + number(legendY) + "\" text-anchor=\"end\">" +
               std::to_string(notDrawn) + " band(s) without a positive wavelength not drawn</text>\n";
    svg += "</svg>\n";
    return svg;
}

std::string sensorBandChart(const std::string &sensor, int32_t reflective, int32_t emissive, int32_t total,
                            const float *wavelengths, const float *irradiance, bool standalone) {
    std::vector<ChartBand> bands;
    for (int32_t i = 0; i < total; ++i)
        bands.push_back({wavelengths[i], irradiance[i], i >= reflective});
    std::string title = sensor + ": " + std::to_string(total) + " bands (" + std::to_string(reflective) +
                        " reflective, " + std::to_string(emissive) + " emissive)";
    return standalone ? bandChartSvg(title, bands) : bandChartSvgElement(title, bands);
}

} // namespace zoracat_tool
