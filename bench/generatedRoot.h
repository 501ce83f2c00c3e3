// The generated data roots of the lookup benchmarks: a catalogue of 2,002
// product/algorithm pairs, an alias file and sensor 7's band
// characteristics, with the names of the pairs the benchmarks ask for; and a
// richer one of 2,109 pairs whose records carry every field, long
// descriptions and wavelength ranges, for a sensor of 290 bands.
#pragma once

#include "support.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace generatedroot {

constexpr int productCount = 1001; // two algorithms each: 2,002 pairs
constexpr int32_t sensorId = 7;    // MODIS Aqua: modis/aqua/ under the data root

// The names of the benchmarks' pairs.  Even products are numbered by visible
// wavelength ("waveNNNN_443", "waveNNNN_443_x"), odd ones unnumbered
// ("prodNNNN_a", "prodNNNN_b"); the first and the last pair are numbered.
inline const char *const firstPair = "wave0000_443";
inline const char *const lastPair = "wave1000_443_x";
inline const char *const firstUnnumberedPair = "prod0001_a";
inline const char *const lastUnnumberedPair = "prod0999_b";
inline const char *const missingName = "nothing_443";
inline const char *const missingBand = "wave1000_444"; // fits the region, but no band: asks the sensor, then misses

// products: how many products (two pairs each) the catalogue holds.
inline std::string generatedCatalogue(int products = productCount) {
    std::string xml = "<?xml version=\"1.0\"?>\n<products>\n";
    char name[16];
    for (int product = 0; product < products; product++) {
        bool numbered = product % 2 == 0;
        snprintf(name, sizeof name, numbered ? "wave%04d" : "prod%04d", product); // "wave10000" past 9999
        xml += std::string("<product name=\"") + name + "\">\n";
        if (numbered)
            xml += "  <paramDesignator>visible</paramDesignator>\n";
        xml += "  <standardName>generated_quantity</standardName><units>1</units>\n"
               "  <category>Generated</category><type>short</type>\n"
               "  <range><validMin>0</validMin><validMax>100</validMax></range>\n"
               "  <range min=\"400\" max=\"500\"><scaleFactor>0.5</scaleFactor></range>\n";
        const char *description = numbered ? "Generated value at %d nm" : "Generated value";
        xml += std::string("  <algorithm name=\"") + (numbered ? "" : "a") + "\"><description>" + description +
               "</description><cat_ix>1</cat_ix></algorithm>\n";
        xml += std::string("  <algorithm name=\"") + (numbered ? "x" : "b") + "\"><description>" + description +
               "</description><rank>1</rank></algorithm>\n";
        xml += "</product>\n";
    }
    return xml + "</products>\n";
}

// A data root of its own for the run (ZORADATAROOT points at it while it
// lives): the catalogue, an alias file, and sensor 7's band characteristics.
class BenchDataRoot : public testsupport::DataRoot {
public:
    BenchDataRoot() {
        write("common/product.xml", generatedCatalogue());
        write("common/product_alias.json", R"({"chl": {"name": "prod0001_a", "prefix": "chl", "suffix": ""}})");
        write("modis/aqua/zelta_sensor_info.dat", "Nbands = 6\nLambda(1) = 412\nLambda(2) = 443\nLambda(3) = 490\n"
                                                  "Lambda(4) = 555\nLambda(5) = 670\nLambda(6) = 865\n");
    }
};

// ---- the rich root -------------------------------------------------------------

// 703 products of three algorithms each: 2,109 pairs.  Every product and
// algorithm element carries each item the readers take (a product without
// paramDesignator is unnumbered, every third numbered one by band), with a
// description of some 300 characters and three wavelength ranges.
constexpr int richProductCount = 703;
constexpr int richPairCount = 3 * richProductCount;
constexpr int32_t richSensorId = 30; // OCI: oci/ under the data root, no subsensor
constexpr int richBandCount = 290;

// The first and the last pair are numbered by wavelength; 444 nm is a band
// of the sensor.
inline const char *const richFirstPair = "rich0000_444_a";
inline const char *const richLastPair = "rich0702_444_c";

inline std::string richCatalogue() {
    const std::string longText =
        "generated to carry a text as long as the longest of a real catalogue, with enough words that reading and "
        "copying it costs what such a text costs; it says nothing else, and repeats itself to fill the line: "
        "generated to carry a text as long as the longest of a real catalogue";
    std::string xml = "<?xml version=\"1.0\"?>\n<products>\n";
    char name[16];
    for (int product = 0; product < richProductCount; product++) {
        const bool numbered = product % 3 != 1, byBand = product % 3 == 2;
        snprintf(name, sizeof name, "rich%04d", product);
        xml += std::string("<product name=\"") + name + "\">\n";
        if (numbered)
            xml += byBand ? "  <paramDesignator>band</paramDesignator>\n"
                          : "  <paramDesignator>uv</paramDesignator><paramDesignator>visible</paramDesignator>\n";
        xml += "  <standardName>generated_quantity_of_the_rich_root</standardName><units>mW cm^-2 um^-1 sr^-1</units>\n"
               "  <palette>generated_palette</palette><category>Generated Rich Products</category>\n"
               "  <displayScale>log</displayScale><type>short</type>\n"
               "  <flag_values>1 2 4 8</flag_values><flag_meanings>first second third fourth</flag_meanings>\n"
               "  <reference>A generated reference, " + longText + "</reference>\n"
               "  <comment>A generated comment, " + longText + "</comment>\n"
               "  <range><validMin>-100</validMin><validMax>100</validMax><displayMin>0.01</displayMin>"
               "<displayMax>10</displayMax><scaleFactor>0.002</scaleFactor><addOffset>1</addOffset></range>\n"
               "  <range min=\"300\" max=\"500\"><scaleFactor>0.5</scaleFactor><addOffset>2</addOffset></range>\n"
               "  <range min=\"500\" max=\"800\"><validMax>50</validMax><displayMax>5</displayMax></range>\n";
        for (const char *algorithm : {"a", "b", "c"}) {
            const std::string description = std::string(numbered ? "Generated value at %d nm, " : "Generated value, ") +
                                            longText;
            xml += std::string("  <algorithm name=\"") + algorithm + "\">\n"
                   "    <suffix>_" + algorithm + "</suffix><cat_ix>" + std::to_string(product) + "</cat_ix>"
                   "<rank>1</rank><units>sr^-1</units><fillValue>-999</fillValue>\n"
                   "    <description>" + description + "</description>\n" +
                   (numbered ? "" : "    <prod_ix>" + std::to_string(product) + "</prod_ix>\n") +
                   "    <flag_values>1 2</flag_values><flag_meanings>low high</flag_meanings>\n"
                   "    <reference>An algorithm reference, " + longText + "</reference>\n"
                   "    <comment>An algorithm comment</comment><type>float</type>\n"
                   "    <range min=\"400\" max=\"450\"><validMin>0</validMin><validMax>1</validMax></range>\n"
                   "  </algorithm>\n";
        }
        xml += "</product>\n";
    }
    return xml + "</products>\n";
}

// The characteristics of a sensor of 290 bands, 340 to 918 nm two apart,
// each with its irradiance and Rayleigh optical thickness.
inline std::string richSensorFile() {
    std::string file = "Nbands = " + std::to_string(richBandCount) + "\n";
    for (int band = 1; band <= richBandCount; band++) {
        const std::string number = std::to_string(band);
        file += "Lambda(" + number + ") = " + std::to_string(338 + 2 * band) + "\n";
        file += "F0(" + number + ") = 180.5\nTau_r(" + number + ") = 0.25\n";
    }
    return file;
}

// A data root of its own for the run (ZORADATAROOT points at it while it
// lives): the rich catalogue, an alias file and the 290-band sensor.
class RichDataRoot : public testsupport::DataRoot {
public:
    RichDataRoot() {
        write("common/product.xml", richCatalogue());
        write("common/product_alias.json", R"({"chl": {"name": "rich0001_a", "prefix": "chl", "suffix": ""}})");
        write("oci/zelta_sensor_info.dat", richSensorFile());
    }
};

} // namespace generatedroot
