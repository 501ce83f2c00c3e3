// The catalogue reader on arbitrary document text: parsed as the library
// parses common/product.xml, then every product/algorithm pair walked
// through the catalogue rules as the cursor reads them (headers, full
// names, whole records with no number and with numbers at and around the
// pair's bounds), and names made from the pairs' own prefixes and suffixes
// looked up in the index by name, against a plain walk from the first pair.
// Problems that end the process in the library are ordinary outcomes here:
// the walk goes on past them.
#include "rules/catalogueIndex.h"
#include "rules/catalogueRules.h"
#include "rules/cfVariable.h"
#include "fuzz_support.h"
#include "recordSupport.h"
#include "tamrix.h"

#include <pugixml.hpp>

#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::Record;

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
    catalogue::DescriptionFormatCheck check = catalogue::checkDescriptionFormat(format);
    std::string description = catalogue::formatDescription(format, number);
    if (check.kind == catalogue::DescriptionFormatKind::notAFormat) {
        FUZZ_CHECK(description == format);
        return;
    }
    FUZZ_CHECK(description.size() <= format.size() + catalogue::maxDescriptionWidth + 16);
    // Compared with printf itself where the widths are honoured as written.
    bool wide = false;
    for (size_t at = 0; at + 2 < format.size(); at++)
        if (format[at] >= '0' && format[at] <= '9' && format[at + 1] >= '0' && format[at + 1] <= '9' &&
            format[at + 2] >= '0' && format[at + 2] <= '9')
            wide = true;
    if (!wide) {
        std::vector<char> expected(format.size() + 2 * catalogue::maxDescriptionWidth + 64);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        snprintf(expected.data(), expected.size(), format.c_str(), static_cast<int>(number));
#pragma GCC diagnostic pop
        FUZZ_CHECK(description == expected.data());
    }
}

// The CF variable of every record a read gives (of a storage type): each
// number held exactly by its attribute's type, the fill value and the flags
// in the variable's own type, each problem once.
void checkCfVariable(const productInfo_str &record) {
    std::optional<zoracat::CfVariable> variable = zoracat::cfVariableOf(record);
    FUZZ_CHECK(variable.has_value() == (zoracat::storageTypeNamed(record.dataType) != nullptr));
    if (!variable)
        return;
    for (const zoracat::CfAttribute &attribute : variable->attributes) {
        if (attribute.type == ZORACAT_CF_TYPE_CHAR) {
            FUZZ_CHECK(attribute.values.empty() && !attribute.text.empty());
            continue;
        }
        const zoracat::StorageType *type = zoracat::storageTypeOfCode(attribute.type);
        FUZZ_CHECK(type != nullptr && !attribute.values.empty());
        if (attribute.name == "_FillValue" || attribute.name.rfind("flag_", 0) == 0 ||
            attribute.name.rfind("valid_", 0) == 0)
            FUZZ_CHECK(type == variable->type);
        for (double value : attribute.values)
            FUZZ_CHECK(zoracat::typeHolds(*type, value) &&
                       (std::isnan(value) || zoracat::storedIn(*type, value) == value));
    }
    uint32_t seen = 0;
    for (const zoracat::CfProblem &problem : variable->problems) {
        FUZZ_CHECK((seen & problem.bit) == 0 && zoracat::cfProblemName(problem.bit) != nullptr);
        seen |= problem.bit;
    }
}

void readPairWithNumber(Record &product, Record &algorithm, pugi::xml_node productNode,
                        pugi::xml_node algorithmNode, int32_t number) {
    catalogue::Problems problems = catalogue::readPair(*product, *algorithm, productNode, algorithmNode, number);
    const productInfo_str &read = *algorithm;
    checkTextsSet(read);
    FUZZ_CHECK(catalogue::fullProductName(read).size() <= catalogue::maxNameLength);
    FUZZ_CHECK(strlen(read.titleFormat) <= catalogue::maxNameLength);
    bool described = true;
    for (const catalogue::Problem &problem : problems)
        if (problem.kind == catalogue::ProblemKind::missingDescription)
            described = false;
    if (!catalogue::isUnnumbered(read)) {
        FUZZ_CHECK(read.prod_ix == number);
        if (described)
            checkDescription(read.titleFormat, number);
    } else if (described) {
        FUZZ_CHECK(strcmp(read.description, read.titleFormat) == 0);
    }

    checkCfVariable(read);

    // A caller's copy owns its texts: both records are released apart.
    Record copy;
    copyProductInfo(copy.info, algorithm.info);
    FUZZ_CHECK(copy->description != read.description || read.description == nullptr);
}

// The names a lookup may be asked for, made from a pair's naming items:
// its own full names and near misses of them.
void addNamesOf(const catalogue::PairIndex::Pair &pair, std::vector<std::string> &names) {
    const std::string prefix(pair.prefix()), suffix(pair.suffix());
    if (pair.numbering == catalogue::Numbering::none) {
        const std::string full = prefix + suffix;
        names.insert(names.end(), {full, full + "x", full.substr(0, full.size() / 2)});
        return;
    }
    for (const char *middle : {"443", "-1", "0443", "+7", "", "4x3", "2147483648", "-2147483648"})
        names.push_back(prefix + middle + suffix);
    names.push_back(prefix + std::to_string(pair.waveMin) + suffix);
    names.push_back(prefix + std::to_string(pair.waveMax + 1) + suffix);
}

// What testFullName promises about a name that fits a header.
void checkNameTest(const std::string &name, const catalogue::PairIndex::Pair &pair, const catalogue::NameTest &test) {
    using Outcome = catalogue::NameTest::Outcome;
    FUZZ_CHECK(name.compare(0, pair.prefix().size(), pair.prefix()) == 0);
    if (pair.numbering == catalogue::Numbering::none) {
        FUZZ_CHECK(test.outcome == Outcome::match && test.number == -1 &&
                   name == std::string(pair.prefix()).append(pair.suffix()));
        return;
    }
    FUZZ_CHECK(name.size() > pair.prefix().size() + pair.suffix().size());
    FUZZ_CHECK(name.compare(name.size() - pair.suffix().size(), pair.suffix().size(), pair.suffix()) == 0);
    std::string middle = name.substr(pair.prefix().size(), name.size() - pair.prefix().size() - pair.suffix().size());
    FUZZ_CHECK(isValidInt(middle.c_str()) && strtol(middle.c_str(), nullptr, 10) == test.number);
    if (pair.numbering == catalogue::Numbering::wavelength)
        FUZZ_CHECK(test.outcome == Outcome::matchIfSensorHasBand && pair.waveMin <= test.number &&
                   test.number <= pair.waveMax);
    else
        FUZZ_CHECK(test.outcome == Outcome::match);
}

// The index's candidates for name are those of a walk from the first pair
// that tests every pair in turn and stops at the first outright match.
void checkLookup(const catalogue::PairIndex &index, const std::string &name) {
    std::vector<catalogue::PairIndex::Candidate> walked;
    for (size_t position = 0; position < index.pairs().size(); position++) {
        catalogue::NameTest test = catalogue::testFullName(name, index.pairs()[position].header());
        if (test.outcome == catalogue::NameTest::Outcome::noMatch)
            continue;
        checkNameTest(name, index.pairs()[position], test);
        walked.push_back({position, test});
        if (test.outcome == catalogue::NameTest::Outcome::match)
            break;
    }
    std::vector<catalogue::PairIndex::Candidate> indexed = index.candidates(name);
    FUZZ_CHECK(indexed.size() == walked.size());
    for (size_t i = 0; i < walked.size(); i++)
        FUZZ_CHECK(indexed[i].position == walked[i].position && indexed[i].test.outcome == walked[i].test.outcome &&
                   indexed[i].test.number == walked[i].test.number);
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
    std::vector<catalogue::PairCursor> walk;
    for (pugi::xml_node productNode = catalogue::firstProductNode(productsNode); productNode;
         productNode = catalogue::nextProductNode(productNode)) {
        FUZZ_CHECK(catalogue::isProductNode(productNode));
        for (pugi::xml_node algorithmNode = catalogue::firstAlgorithmNode(productNode); algorithmNode;
             algorithmNode = catalogue::nextAlgorithmNode(algorithmNode)) {
            FUZZ_CHECK(catalogue::isAlgorithmNode(algorithmNode));
            catalogue::readPairHeader(*product, *algorithm, productNode, algorithmNode);
            const productInfo_str &header = *algorithm;
            FUZZ_CHECK(header.prefix != nullptr && header.suffix != nullptr && header.paramDesignator != nullptr);
            const bool numbered = !catalogue::isUnnumbered(header);
            const int32_t lowest = header.paramWaveMin, highest = header.paramWaveMax;
            if (numbered)
                FUZZ_CHECK(lowest <= highest);
            walk.push_back({productNode, algorithmNode});

            readPairWithNumber(product, algorithm, productNode, algorithmNode, -1);
            if (numbered)
                for (int32_t number : {lowest, highest, lowest - 1, highest + 1, 0, INT32_MIN, INT32_MAX})
                    readPairWithNumber(product, algorithm, productNode, algorithmNode, number);
        }
    }

    // The index reaches the pairs of the walk in its order, up to the first
    // that a cursor cannot move to.
    catalogue::PairIndex index(productsNode);
    FUZZ_CHECK(index.pairs().size() <= walk.size());
    if (!index.fault())
        FUZZ_CHECK(index.pairs().size() == walk.size());
    for (size_t i = 0; i < index.pairs().size(); i++)
        FUZZ_CHECK(index.pairs()[i].nodes.productNode == walk[i].productNode &&
                   index.pairs()[i].nodes.algorithmNode == walk[i].algorithmNode);

    std::vector<std::string> names;
    for (const catalogue::PairIndex::Pair &pair : index.pairs()) {
        if (names.size() >= 64)
            break;
        addNamesOf(pair, names);
    }
    names.push_back("");
    for (const std::string &name : names)
        checkLookup(index, name);
    return 0;
}
