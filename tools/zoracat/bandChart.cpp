#include "bandChart.h"
#include "regions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace zoracat_tool {

namespace {

constexpr double width = 960, height = 460;
constexpr double left = 80, right = 930, top = 70, bottom = 360; // plot area
constexpr double axisLowest = 300, axisHighest = 15000;           // nm

double xOf(double nm) {
    return left + (std::log(nm) - std::log(axisLowest)) / (std::log(axisHighest) - std::log(axisLowest)) *
                      (right - left);
}

std::string number(double value, int decimals = 1) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

const char *regionColour(const std::string &name) {
    if (name == "uv") return "#d9ccf2";
    if (name == "visible") return "#d4ecd0";
    if (name == "nir") return "#f6e0c8";
    if (name == "swir") return "#f2cfcf";
    return "#f6eeb8"; // emissive
}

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
    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width, 0) + "\" height=\"" +
           number(height, 0) + "\" viewBox=\"0 0 " + number(width, 0) + " " + number(height, 0) +
           "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<title>" + escaped(title) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + number(width / 2, 0) + "\" y=\"28\" text-anchor=\"middle\" font-size=\"16\">" +
           escaped(title) + "</text>\n";

    // Regions, shaded where they meet the axis.
    for (const auto &region : spectralRegions) {
        double from = std::max<double>(region.lowest, axisLowest), to = std::min<double>(region.highest, axisHighest);
        if (from >= to)
            continue;
        double x0 = xOf(from), x1 = xOf(to);
        svg += "<rect x=\"" + number(x0) + "\" y=\"" + number(top) + "\" width=\"" + number(x1 - x0) +
               "\" height=\"" + number(bottom - top) + "\" fill=\"" + regionColour(region.name) + "\"/>\n";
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

    // Bands: a bar for the irradiance where given, a tick below the axis for each.
    size_t outside = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
        const ChartBand &band = bands[i];
        if (!(band.wavelength >= axisLowest && band.wavelength <= axisHighest)) {
            ++outside;
            continue;
        }
        double x = xOf(band.wavelength);
        const char *colour = band.emissive ? "#b03a2e" : "#2e5c9e";
        std::string tooltip = "<title>band " + std::to_string(i + 1) + ": " + number(band.wavelength) + " nm" +
                              (band.irradiance > 0 ? ", F0 " + number(band.irradiance, 2) : "") + "</title>";
        svg += "<g>" + tooltip;
        if (highest > 0 && band.irradiance > 0 && std::isfinite(band.irradiance)) {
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
    for (double nm : {300, 400, 500, 700, 1000, 1500, 2000, 3000, 5000, 7000, 10000, 15000}) {
        double x = xOf(nm);
        svg += "<line x1=\"" + number(x) + "\" x2=\"" + number(x) + "\" y1=\"" + number(bottom + 8) + "\" y2=\"" +
               number(bottom + 13) + "\" stroke=\"black\"/>\n";
        svg += "<text x=\"" + number(x) + "\" y=\"" + number(bottom + 27) + "\" text-anchor=\"middle\">" +
               number(nm, 0) + "</text>\n";
    }
    svg += "<text x=\"" + number((left + right) / 2) + "\" y=\"" + number(bottom + 48) +
           "\" text-anchor=\"middle\">Wavelength (nm, logarithmic)</text>\n";

    // Legend.
    double legendY = height - 22;
    svg += "<rect x=\"" + number(left) + "\" y=\"" + number(legendY - 9) +
           "\" width=\"10\" height=\"10\" fill=\"#2e5c9e\"/><text x=\"" + number(left + 16) + "\" y=\"" +
           number(legendY) + "\">reflective band</text>\n";
    svg += "<rect x=\"" + number(left + 140) + "\" y=\"" + number(legendY - 9) +
           "\" width=\"10\" height=\"10\" fill=\"#b03a2e\"/><text x=\"" + number(left + 156) + "\" y=\"" +
           number(legendY) + "\">emissive band</text>\n";
    svg += "<line x1=\"" + number(left + 270) + "\" x2=\"" + number(left + 270) + "\" y1=\"" + number(legendY - 10) +
           "\" y2=\"" + number(legendY + 2) + "\" stroke=\"#555\" stroke-dasharray=\"4 3\"/><text x=\"" +
           number(left + 278) + "\" y=\"" + number(legendY) + "\">no irradiance in the file</text>\n";
    if (outside > 0)
        svg += "<text x=\"" + number(right) + "\" y=\"" + number(legendY) + "\" text-anchor=\"end\">" +
               std::to_string(outside) + " band(s) outside 300-15000 nm not drawn</text>\n";
    svg += "</svg>\n";
    return svg;
}

} // namespace zoracat_tool
