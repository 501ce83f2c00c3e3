// A host of the C++ steps, built against zoracat.h as C++98, C++17 and
// C++20 (so it is written in the C++ that C++98 takes).  Run with
// ZORADATAROOT set to the sample data root.  Exit status 0 when every
// answer is the expected one.
#include "zoracat.h"
#include "tamrix.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

int main() {
    int failures = 0;
    want_verbose = 0;
    const int32_t seawifs = sensorName2SensorId(std::string("SeaWiFS"));
    if (seawifs < 0 || seawifs != sensorName2SensorId("SeaWiFS"))
        failures++;
    if (instrumentPlatform2SensorName(std::string("no such"), std::string("platform")) != "")
        failures++;

    std::map<std::string, ProductAlias> aliases;
    readProductAliasFile("$ZORADATAROOT/common/product_alias.json", aliases);
    if (aliases.count("chlorophyll") != 1 || aliases["chlorophyll"].name != "chlor_a")
        failures++;
    ProductAlias alias;
    if (!findProductAlias("chlorophyll", seawifs, alias) || alias.prefix != "chlorophyll")
        failures++;

    productInfo_str *found = allocateProductInfo();
    productInfo_str *header = allocateProductInfo();
    if (findProductInfo("Rrs_443", seawifs, found) != 1)
        failures++;
    copyProductInfoHeader(header, found);
    if (std::strcmp(header->productName, found->productName) != 0 || header->paramWaveMin != found->paramWaveMin)
        failures++;
    freeProductInfo(header);
    freeProductInfo(found);
    if (failures != 0)
        std::fprintf(stderr, "cpp_host: %d wrong answers\n", failures);
    return failures == 0 ? 0 : 1;
}
