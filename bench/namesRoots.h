// The generated data roots of the names benchmark:
//   - "bands": 2,109 pairs whose records carry every field, long descriptions
//     and wavelength ranges, a fifth of them numbered by wavelength over the
//     whole spectrum, for a sensor of 290 bands (MODIS Aqua's directory):
//     about 89,000 names the sensor can ask for;
//   - "shared": 20,000 numbered pairs that share a few prefixes (band- and
//     wavelength-numbered in turn), for a sensor of 6 bands.
#pragma once

#include "support.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace namesroots {

constexpr int32_t sensorId = 7; // MODIS Aqua: modis/aqua/ under the data root

// A band file of count bands, from first nm up in steps of step nm.
inline std::string bandFile(int count, int first, int step) {
    std::string text = "Nbands = " + std::to_string(count) + "\n";
    for (int band = 1; band <= count; band++)
        text += "Lambda(" + std::to_string(band) + ") = " + std::to_string(first + step * (band - 1)) + "\n";
    return text;
}

inline std::string everyField(bool numbered) {
    std::string description =
        numbered ? "A generated quantity at %d nm, described at length so that its record is as large as a real "
                   "one, with a sentence or two of provenance and caveats about its use"
                 : "A generated quantity without a number, described at length so that its record is as large as "
                   "a real one, with a sentence or two of provenance and caveats about its use";
    return "  <standardName>generated_quantity_of_the_benchmark</standardName>\n"
           "  <units>mW cm^-2 um^-1 sr^-1</units><palette>rainbow</palette><category>Generated</category>\n"
           "  <displayScale>log</displayScale><type>short</type>\n"
           "  <flag_values>1 2 4</flag_values><flag_meanings>low middle high</flag_meanings>\n"
           "  <reference>A reference of some length, as catalogues give them.</reference>\n"
           "  <comment>A comment of some length, as catalogues give them.</comment>\n"
           "  <range><validMin>0</validMin><validMax>100</validMax><scaleFactor>0.002</scaleFactor>"
           "<addOffset>1</addOffset></range>\n"
           "  <range min=\"350\" max=\"700\"><displayMin>0</displayMin><displayMax>10</displayMax></range>\n"
           "  <range min=\"701\" max=\"1400\"><displayMin>0</displayMin><displayMax>5</displayMax></range>\n"
           "  <range min=\"1401\" max=\"3000\"><displayMin>0</displayMin><displayMax>1</displayMax></range>\n"
           "  <algorithm><cat_ix>3</cat_ix><rank>1</rank><fillValue>-32767</fillValue><description>" +
           description + "</description></algorithm>\n"
           "  <algorithm name=\"alt\"><cat_ix>4</cat_ix><description>" + description +
           " (the other algorithm)</description><reference>Another reference.</reference></algorithm>\n";
}

inline std::string bandsCatalogue() {
    std::string xml = "<?xml version=\"1.0\"?>\n<products>\n";
    char name[16];
    for (int product = 0; product < 1055; product++) {
        bool numbered = product % 5 == 0;
        snprintf(name, sizeof name, "p%04d", product);
        xml += std::string("<product name=\"") + name + "\">\n";
        if (numbered)
            xml += "  <paramDesignator>uv</paramDesignator><paramDesignator>visible</paramDesignator>"
                   "<paramDesignator>nir</paramDesignator><paramDesignator>swir</paramDesignator>\n";
        std::string fields = everyField(numbered);
        if (product == 1054) // 2,109 pairs: the last product has one algorithm
            fields = fields.substr(0, fields.rfind("  <algorithm name=\"alt\">"));
        xml += fields + "</product>\n";
    }
    return xml + "</products>\n";
}

inline std::string sharedCatalogue() {
    std::string xml = "<?xml version=\"1.0\"?>\n<products>\n";
    char suffix[16];
    for (int pair = 0; pair < 20000; pair++) {
        snprintf(suffix, sizeof suffix, "_%05d", pair);
        const char *prefix = pair % 4 < 2 ? "x_" : "y_";
        xml += std::string("<product name=\"q") + suffix + "\">\n  <paramDesignator>" +
               (pair % 2 == 0 ? "band" : "visible") +
               "</paramDesignator><units>1</units><category>Generated</category><type>float</type>\n"
               "  <algorithm><prefix>" + prefix + "</prefix><suffix>" + suffix +
               "</suffix><description>Generated %d</description></algorithm>\n</product>\n";
    }
    return xml + "</products>\n";
}

// One of the two roots, written for the run.
class NamesRoot : public testsupport::TempDir {
public:
    enum Kind { bands, shared };
    explicit NamesRoot(Kind kind) {
        write("common/product.xml", kind == bands ? bandsCatalogue() : sharedCatalogue());
        write("common/product_alias.json", R"({"chl": {"name": "p0001", "prefix": "chl", "suffix": ""}})");
        write("modis/aqua/zelta_sensor_info.dat", kind == bands ? bandFile(290, 350, 7) : bandFile(6, 412, 50));
    }
};

} // namespace namesroots
