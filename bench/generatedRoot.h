// The generated data root of the lookup benchmarks: a catalogue of 2,002
// product/algorithm pairs, an alias file and sensor 7's band
// characteristics, with the names of the pairs the benchmarks ask for.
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

} // namespace generatedroot
