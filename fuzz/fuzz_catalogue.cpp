// The catalogue reader on arbitrary document text: parsed as the library
// parses common/product.xml, then every product/algorithm pair walked
// through the catalogue rules as the cursor reads them (headers, full
// names, whole records with no number and with numbers at and around the
// pair's bounds).  Problems that end the process in the library are
// ordinary outcomes here: the walk goes on past them.
#include "catalogRules.h"
#include "fuzz_support.h"

#include <pugixml.hpp>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A caller's record for the length of one input.
struct Record {
    productInfo_str *info = allocateProductInfo();
    Record() = default;
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
    ~Record() { freeProductInfo(info); }
};

// The texts that every read leaves set.
void checkTextsSet(const productInfo_str &record) {
    for (const char *text : {record.description, record.units, record.palette, record.paramDesignator,
                             record.category, record.dataType, record.algorithmName, record.productName,
                             record.displayScale, record.titleFormat, record.prefix, record.suffix})
        FUZZ_CHECK(text != nullptr);
}

// The description of a numbered pair is its format filled in as printf
// would fill in a format of its kind, and the format itself otherwise.
void checkDescription(const std::string &format, int32_t number) {
    catalog::DescriptionFormatCheck check = catalog::checkDescriptionFormat(format);
    std::string description = catalog::formatDescription(format, number);
    if (check.kind == catalog::DescriptionFormatKind::notAFormat) {
        FUZZ_CHECK(description == format);
        return;
    }
    FUZZ_CHECK(description.size() <= format.size() + catalog::maxDescriptionWidth + 16);
    // Compared with printf itself where the widths are honoured as written.
    bool wide = false;
    for (size_t at = 0; at + 2 < format.size(); at++)
        if (format[at] >= '0' && format[at] <= '9' && format[at + 1] >= '0' && format[at + 1] <= '9' &&
            format[at + 2] >= '0' && format[at + 2] <= '9')
            wide = true;
    if (!wide) {
        std::vector<char> expected(format.size() + 2 * catalog::maxDescriptionWidth + 64);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        snprintf(expected.data(), expected.size(), format.c_str(), static_cast<int>(number));
#pragma GCC diagnostic pop
        FUZZ_CHECK(description == expected.data());
    }
}

void readPairWithNumber(Record &product, Record &algorithm, pugi::xml_node productNode,
                        pugi::xml_node algorithmNode, int32_t number) {
    catalog::Problems problems = catalog::readPair(*product.info, *algorithm.info, productNode, algorithmNode, number);
    const productInfo_str &read = *algorithm.info;
    checkTextsSet(read);
    FUZZ_CHECK(catalog::fullProductName(read).size() <= catalog::maxNameLength);
    FUZZ_CHECK(strlen(read.titleFormat) <= catalog::maxNameLength);
    bool described = true;
    for (const catalog::Problem &problem : problems)
        if (problem.kind == catalog::ProblemKind::missingDescription)
            described = false;
    if (!catalog::isUnnumbered(read)) {
        FUZZ_CHECK(read.prod_ix == number);
        if (described)
            checkDescription(read.titleFormat, number);
    } else if (described) {
        FUZZ_CHECK(strcmp(read.description, read.titleFormat) == 0);
    }

    // A caller's copy owns its texts: both records are released apart.
    Record copy;
    copyProductInfo(copy.info, algorithm.info);
    FUZZ_CHECK(copy.info->description != read.description || read.description == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto))
        return 0;
    pugi::xml_node productsNode = doc.child("products");
    if (!productsNode)
        return 0;

    Record product, algorithm;
    std::vector<std::string> fullNames;
    for (pugi::xml_node productNode = catalog::firstProductNode(productsNode); productNode;
         productNode = catalog::nextProductNode(productNode)) {
        FUZZ_CHECK(catalog::isProductNode(productNode));
        for (pugi::xml_node algorithmNode = catalog::firstAlgorithmNode(productNode); algorithmNode;
             algorithmNode = catalog::nextAlgorithmNode(algorithmNode)) {
            FUZZ_CHECK(catalog::isAlgorithmNode(algorithmNode));
            catalog::readPairHeader(*product.info, *algorithm.info, productNode, algorithmNode);
            const productInfo_str &header = *algorithm.info;
            FUZZ_CHECK(header.prefix != nullptr && header.suffix != nullptr && header.paramDesignator != nullptr);
            const bool numbered = !catalog::isUnnumbered(header);
            const int32_t lowest = header.paramWaveMin, highest = header.paramWaveMax;
            if (numbered)
                FUZZ_CHECK(lowest <= highest);
            fullNames.push_back(catalog::fullProductName(header));

            readPairWithNumber(product, algorithm, productNode, algorithmNode, -1);
            if (numbered)
                for (int32_t number : {lowest, highest, lowest - 1, highest + 1, 0, INT32_MIN, INT32_MAX})
                    readPairWithNumber(product, algorithm, productNode, algorithmNode, number);
        }
    }
    return 0;
}
