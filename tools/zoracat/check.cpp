// zoracat check [--strict]: the data-root checker (see check.h).
//
// Every file is read with the library's own rules (catalogRules.h,
// catalogIndex.h, aliasFile.h, keywordFile.h, sensorFile.h), which describe
// a problem where the library's facade would end the process, so one run
// meets every problem.  What the lookup can return is decided by the
// lookup's own index and name test, over the band wavelengths that the
// characteristics files give each sensor.
#include "check.h"

#include "aliasFile.h"
#include "catalogIndex.h"
#include "catalogRules.h"
#include "keywordFile.h"
#include "sensorFile.h"
#include "textPosition.h"
#include "zoracat.h"

#include <pugixml.hpp>
#include <udunits2.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zoracat_tool {

namespace {

using zoracat::quotedText;

std::string text(const char *value) { return value ? value : ""; }

bool sameText(const char *a, const char *b) { return text(a) == text(b); }

std::string counted(std::size_t count, const char *noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// "a", "a and b", "a, b and c".
std::string joinedList(const std::vector<std::string> &items, const char *lastJoin = " and ") {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i == 0 ? "" : i + 1 == items.size() ? lastJoin : ", ") + items[i];
    return out;
}

// ---- the report ----------------------------------------------------------

enum class Severity { note, warning, error };

class Report {
  public:
    // Gives file its place in the output: files come in the order first named.
    void declare(const std::string &file) { findingsOf(file); }

    void add(const std::string &file, std::size_t line, Severity severity, std::string message) {
        findingsOf(file).push_back({line, severity, std::move(message)});
        if (severity == Severity::error)
            errors_++;
        else if (severity == Severity::warning)
            warnings_++;
    }

    void fileChecked() { filesChecked_++; }
    std::size_t errors() const { return errors_; }
    std::size_t warnings() const { return warnings_; }

    void print() const {
        static const char *const severityNames[] = {"note", "warning", "error"};
        for (const auto &[file, findings] : files_) {
            std::vector<Finding> byLine = findings;
            std::stable_sort(byLine.begin(), byLine.end(),
                             [](const Finding &a, const Finding &b) { return a.line < b.line; });
            for (const Finding &finding : byLine) {
                const char *severity = severityNames[static_cast<int>(finding.severity)];
                if (finding.line == 0)
                    std::printf("%s: %s: %s\n", file.c_str(), severity, finding.message.c_str());
                else
                    std::printf("%s:%zu: %s: %s\n", file.c_str(), finding.line, severity, finding.message.c_str());
            }
        }
        std::printf("zoracat check: %s, %s, %s checked\n", counted(errors_, "error").c_str(),
                    counted(warnings_, "warning").c_str(), counted(filesChecked_, "file").c_str());
    }

  private:
    struct Finding {
        std::size_t line; // 0: no line applies
        Severity severity;
        std::string message;
    };

    std::vector<Finding> &findingsOf(const std::string &file) {
        for (auto &entry : files_)
            if (entry.first == file)
                return entry.second;
        files_.emplace_back(file, std::vector<Finding>{});
        return files_.back().second;
    }

    std::vector<std::pair<std::string, std::vector<Finding>>> files_;
    std::size_t errors_ = 0, warnings_ = 0, filesChecked_ = 0;
};

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return content.str();
}

bool isReadable(const std::string &path) { return access(path.c_str(), R_OK) == 0; }

// The sensor IDs of the registry: 0 up to the first without a name.
int32_t registrySensorCount() {
    int32_t count = 0;
    while (sensorId2SensorName(count) != nullptr)
        count++;
    return count;
}

// ---- sensor characteristics ------------------------------------------------

// What the lookup learns of a sensor's bands: the wavelengths of its
// reflective bands, then its emissive ones; none when its file does not
// load (the band questions then fail and nothing wavelength-numbered matches).
struct SensorWavelengths {
    std::vector<int32_t> wavelengths;
    bool has(int32_t wavelength) const {
        return std::find(wavelengths.begin(), wavelengths.end(), wavelength) != wavelengths.end();
    }
};

struct FileFinding {
    sensorfile::Finding::Kind kind;
    int line;
    std::string key;
    int64_t number;
};

// Reports the load's findings of one characteristics file.  N, the band
// count that band numbers are measured against, starts at the first
// "Nbands" and follows the later ones as the load does.
void reportCharacteristicsFindings(const std::vector<FileFinding> &findings, int32_t firstCount,
                                   const std::string &file, Report &report) {
    using Kind = sensorfile::Finding::Kind;
    int64_t bandCount = firstCount;
    auto bandRange = [&] { return "1 to " + std::to_string(bandCount); };
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const FileFinding &finding = findings[i];
        const std::size_t line = static_cast<std::size_t>(finding.line);
        const std::string key = quotedText(finding.key);
        auto warn = [&](const std::string &message) { report.add(file, line, Severity::warning, message); };
        switch (finding.kind) {
        case Kind::LineWithoutEquals:
            warn("line without \"=\" is ignored");
            break;
        case Kind::LongLineInPieces:
            warn("line longer than 78 characters is read in pieces, each taken as a line of its own");
            break;
        case Kind::KeyBeforeNbands:
            warn(key + " comes before the first \"Nbands\" and is not applied");
            break;
        case Kind::UnknownKey:
            warn(finding.key.empty() ? std::string("line with an empty key is ignored")
                                     : key + " matches no key of the file and is ignored");
            break;
        case Kind::BandNumberOutOfRange:
            warn(key + ": band " + std::to_string(finding.number) + " is outside " + bandRange() + " and is ignored");
            break;
        case Kind::NoBandForNumber:
            warn(key + ": " + std::to_string(finding.number) + " is neither a band number (" + bandRange() +
                 ") nor the wavelength of a band read so far, and is ignored");
            break;
        case Kind::NbandsChanged:
            warn("a later \"Nbands\" of " + std::to_string(finding.number) + " differs from the first, " +
                 std::to_string(firstCount) + ": the band count becomes " + std::to_string(finding.number));
            bandCount = finding.number;
            break;
        case Kind::NbandsBeyondArrays:
            warn("a later \"Nbands\" of " + std::to_string(finding.number) + " exceeds the first, " +
                 std::to_string(firstCount) + ", which sizes the arrays: the band count becomes " +
                 std::to_string(firstCount));
            bandCount = firstCount;
            break;
        case Kind::NbandsOutOfRange:
            // The first count out of range fails the load: said once, below.
            if (i + 1 < findings.size() && findings[i + 1].kind == Kind::NoValidNbands)
                break;
            warn("\"Nbands\" of " + std::to_string(finding.number) + " lies outside the 32-bit range and is ignored");
            break;
        case Kind::NoValidNbands: {
            std::string why;
            std::size_t at = line;
            if (finding.key.empty()) {
                why = "no \"Nbands\" line";
                at = 0;
            } else if (i > 0 && findings[i - 1].kind == Kind::NbandsOutOfRange &&
                       findings[i - 1].line == finding.line) {
                why = "the first \"Nbands\", " + std::to_string(findings[i - 1].number) +
                      ", lies outside the 32-bit range";
            } else {
                why = "the first \"Nbands\" is " + std::to_string(finding.number) + ", less than 1";
            }
            report.add(file, at, Severity::error, why + ": the file does not load (rdsensorinfo returns -1)");
            break;
        }
        }
    }
}

// Loads one characteristics file as the library does and reports it; gives
// the lookup's band wavelengths when it loads.
std::optional<SensorWavelengths> checkCharacteristicsFile(FILE *file, const std::string &name, Report &report) {
    std::vector<FileFinding> findings;
    sensorfile::BandSetLoad load = sensorfile::loadBandSet(file, [&](const sensorfile::Finding &finding) {
        findings.push_back({finding.kind, finding.lineNumber, std::string(finding.key), finding.number});
    });
    reportCharacteristicsFindings(findings, load.bands ? load.bands->arraySize : 0, name, report);
    if (load.failure == sensorfile::BandSetLoad::Failure::Storage)
        report.add(name, 0, Severity::error,
                   "the arrays of " + std::to_string(load.requestedBands) +
                       " bands cannot be allocated: the file does not load (rdsensorinfo returns -1)");
    if (!load.bands)
        return std::nullopt;
    // As the lookup asks: the reflective count, plus the emissive count.
    sensorfile::BandClasses classes = sensorfile::classifyBands(load.bands->iwave.get(), load.bands->bandCount);
    SensorWavelengths bands;
    for (int32_t band = 0; band < classes.reflective + classes.emissive; ++band)
        bands.wavelengths.push_back(load.bands->iwave[band]);
    return bands;
}

// Checks every characteristics file that the library opens for a sensor of
// the registry, in the normal and the "eval/" tree, once each; gives each
// sensor's band wavelengths from the normal tree, as the lookup reads them.
std::vector<SensorWavelengths> checkCharacteristics(const std::string &dataRoot, Report &report) {
    const int32_t sensorCount = registrySensorCount();
    std::vector<SensorWavelengths> bySensor(static_cast<std::size_t>(sensorCount));
    std::map<std::string, std::optional<SensorWavelengths>> checked; // by file name
    for (int32_t flags : {0, sensorfile::evaluationFlag}) {
        for (int32_t sensorId = 0; sensorId < sensorCount; ++sensorId) {
            sensorfile::SensorFileLocation location = sensorfile::locateSensorFile(dataRoot.c_str(), sensorId, flags);
            if (!location.hasSensorDir)
                continue;
            sensorfile::OpenedSensorFile opened = sensorfile::openSensorFile(location);
            if (opened.file == nullptr)
                continue;
            const std::string name = opened.path.substr(dataRoot.size() + 1);
            auto known = checked.find(name);
            if (known == checked.end()) {
                report.declare(name);
                report.fileChecked();
                known = checked.emplace(name, checkCharacteristicsFile(opened.file, name, report)).first;
            }
            std::fclose(opened.file);
            if (flags == 0 && known->second)
                bySensor[static_cast<std::size_t>(sensorId)] = *known->second;
        }
    }
    return bySensor;
}

// ---- conventions -------------------------------------------------------------

// Units as UDUNITS-2 reads them, from its own unit database; "" and
// "dimensionless" stand for 1.
class UnitsParser {
  public:
    UnitsParser() = default;
    UnitsParser(const UnitsParser &) = delete;
    UnitsParser &operator=(const UnitsParser &) = delete;
    ~UnitsParser() {
        if (system_ != nullptr)
            ut_free_system(system_);
    }

    // Whether units parse; nothing when there is no unit database to ask.
    std::optional<bool> parses(const std::string &units) {
        if (units.empty() || units == "dimensionless")
            return true;
        if (!loaded_) {
            loaded_ = true;
            ut_set_error_message_handler(ut_ignore);
            system_ = ut_read_xml(nullptr);
        }
        if (system_ == nullptr)
            return std::nullopt;
        auto known = parsed_.find(units);
        if (known != parsed_.end())
            return known->second;
        ut_unit *unit = ut_parse(system_, units.c_str(), UT_UTF8);
        ut_free(unit);
        return parsed_[units] = unit != nullptr;
    }

  private:
    bool loaded_ = false;
    ut_system *system_ = nullptr;
    std::map<std::string, bool> parsed_;
};

// The storage types whose fill values can be checked: the values a type
// holds are [lowest, limit) for whole-number types, all finite values up to
// the largest (and the non-finite ones) for floating-point types.
struct StorageType {
    const char *name;
    bool whole;
    double lowest;
    double limit;       // whole: first value too large; floating point: the largest finite value
    const char *values; // for a report
};

const StorageType storageTypes[] = {
    {"byte", true, -128.0, 128.0, "-128 to 127"},
    {"ubyte", true, 0.0, 256.0, "0 to 255"},
    {"short", true, -32768.0, 32768.0, "-32768 to 32767"},
    {"ushort", true, 0.0, 65536.0, "0 to 65535"},
    {"int", true, -2147483648.0, 2147483648.0, "-2147483648 to 2147483647"},
    {"uint", true, 0.0, 4294967296.0, "0 to 4294967295"},
    {"int64", true, -9223372036854775808.0, 9223372036854775808.0, "-9223372036854775808 to 9223372036854775807"},
    {"uint64", true, 0.0, 18446744073709551616.0, "0 to 18446744073709551615"},
    {"float", false, -FLT_MAX, FLT_MAX, "32-bit floating point"},
    {"double", false, -DBL_MAX, DBL_MAX, "64-bit floating point"},
};

const StorageType *findStorageType(const std::string &name) {
    for (const StorageType &type : storageTypes)
        if (name == type.name)
            return &type;
    return nullptr;
}

// What is wrong with a fill value for a data type, or "".
std::string fillValueProblem(const std::string &typeName, double fillValue) {
    const StorageType *type = findStorageType(typeName);
    if (type == nullptr) {
        std::vector<std::string> names;
        for (const StorageType &known : storageTypes)
            names.emplace_back(known.name);
        return "data type " + quotedText(typeName) + " is none of " + joinedList(names, " or ") +
               ", so its fill value cannot be checked";
    }
    const std::string fill = "fill value " + number(fillValue);
    if (!type->whole) {
        if (std::isfinite(fillValue) && (fillValue < type->lowest || fillValue > type->limit))
            return fill + " does not fit data type " + quotedText(typeName) + " (" + type->values + ")";
        return "";
    }
    if (!std::isfinite(fillValue) || fillValue != std::floor(fillValue))
        return fill + " is no whole number, as data type " + quotedText(typeName) + " needs";
    if (fillValue < type->lowest || fillValue >= type->limit)
        return fill + " does not fit data type " + quotedText(typeName) + " (" + type->values + ")";
    return "";
}

// The words of a text (NULL: none) between any of separators.
std::vector<std::string> wordsOf(const char *value, const char *separators) {
    std::vector<std::string> words;
    std::string all = text(value);
    std::size_t at = all.find_first_not_of(separators);
    while (at != std::string::npos) {
        std::size_t end = all.find_first_of(separators, at);
        words.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = all.find_first_not_of(separators, end);
    }
    return words;
}

const char *const blanks = " \t\n\v\f\r";

// One word of ASCII letters, digits and "_-.+@", as a flag meaning must be.
bool isFlagMeaningWord(const std::string &word) {
    for (char c : word) {
        bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && std::string_view("_-.+@").find(c) == std::string_view::npos)
            return false;
    }
    return !word.empty();
}

// ---- the catalogue -------------------------------------------------------------

using RecordPointer = std::unique_ptr<productInfo_str, void (*)(productInfo_str *)>;
RecordPointer newRecord() { return RecordPointer(allocateProductInfo(), freeProductInfo); }

// A pair as reports name it: its full name, with "<wave>", "<band>" or
// "<int>" where a numbered pair's number goes.
std::string pairName(const productInfo_str &pair) {
    if (catalog::isUnnumbered(pair))
        return text(pair.prefix) + text(pair.suffix);
    return text(pair.prefix) + "<" + text(pair.paramDesignator) + ">" + text(pair.suffix);
}

std::string allowedDesignators() {
    std::vector<std::string> values(catalog::plainDesignators.begin(), catalog::plainDesignators.end());
    for (const catalog::WavelengthRegion &region : catalog::wavelengthRegions)
        values.emplace_back(region.name);
    return joinedList(values, " or ");
}

class CatalogueCheck {
  public:
    static constexpr const char *file = catalog::catalogueRelativePath + 1; // "common/product.xml"

    CatalogueCheck(Report &report, UnitsParser &units) : report_(report), units_(units) {}

    void run(const std::string &dataRoot) {
        if (dataRoot.size() > catalog::maxDataRootLength) {
            error(0, "the data root is " + std::to_string(dataRoot.size()) + " characters long, more than the " +
                         std::to_string(catalog::maxDataRootLength) +
                         " that the catalogue path allows: the catalogue reader ends the process");
            return;
        }
        const std::string path = dataRoot + catalog::catalogueRelativePath;
        std::optional<std::string> content = readWholeFile(path);
        if (!content) {
            error(0, std::string(access(path.c_str(), F_OK) != 0 && errno == ENOENT ? "missing" : "cannot be read") +
                         ": the catalogue reader ends the process on its first call");
            return;
        }
        report_.fileChecked();
        content_ = std::move(*content);
        lines_ = std::make_unique<zoracat::LineIndex>(content_);
        pugi::xml_parse_result parsed =
            document_.load_buffer(content_.data(), content_.size(), pugi::parse_default, pugi::encoding_auto);
        if (!parsed) {
            zoracat::TextPosition at =
                lines_->position(static_cast<std::size_t>(std::max<ptrdiff_t>(parsed.offset, 0)));
            error(at.line, "not well-formed XML (column " + std::to_string(at.column) + "): " + parsed.description());
            return;
        }
        pugi::xml_node products = document_.child("products");
        if (!products) {
            pugi::xml_node top = document_.document_element();
            if (top)
                error(lineOf(top), "the top-level element is " + quotedText(top.name()) + ", not \"products\"");
            else
                error(0, "no top-level \"products\" element");
            return;
        }
        if (!catalog::firstProductNode(products)) {
            error(lineOf(products), "\"products\" holds no \"product\" element");
            return;
        }
        for (pugi::xml_node product = catalog::firstProductNode(products); product;
             product = catalog::nextProductNode(product))
            checkProduct(product);
        index_ = std::make_unique<catalog::PairIndex>(products);
        checkUnreachablePairs();
        if (unitsUnchecked_)
            report_.add(file, 0, Severity::note, "units not checked: UDUNITS-2 finds no unit database");
    }

    // The index of the pairs that a lookup reaches, when the catalogue has
    // pairs.
    const catalog::PairIndex *pairIndex() const { return index_.get(); }

    // How a report names the pair of an algorithm element.
    struct PairLabel {
        std::string name;
        std::size_t line;
    };
    const PairLabel &labelOf(pugi::xml_node algorithmNode) const { return labels_.at(algorithmNode); }

  private:
    std::size_t lineOf(pugi::xml_node node) const {
        ptrdiff_t offset = node.offset_debug();
        return offset < 0 ? 0 : lines_->position(static_cast<std::size_t>(offset)).line;
    }

    void error(std::size_t line, std::string message) { report_.add(file, line, Severity::error, std::move(message)); }
    void warning(std::size_t line, std::string message) {
        report_.add(file, line, Severity::warning, std::move(message));
    }

    void reportProblems(const catalog::Problems &problems, const std::string &pair) {
        for (const catalog::Problem &problem : problems) {
            switch (problem.kind) {
            case catalog::ProblemKind::illegalParamDesignator:
                error(lineOf(problem.node),
                      "\"paramDesignator\" " + quotedText(problem.value) + " is none of " + allowedDesignators());
                break;
            case catalog::ProblemKind::missingCategory:
                error(lineOf(problem.node), "product " + quotedText(problem.value) + " has no \"category\" element");
                break;
            case catalog::ProblemKind::missingDescription:
                error(lineOf(problem.node), "pair " + quotedText(pair) + " has no \"description\" element");
                break;
            }
        }
    }

    void checkProduct(pugi::xml_node productNode) {
        RecordPointer product = newRecord();
        reportProblems(catalog::readProduct(*product, productNode, -1), "");
        if (!catalog::firstAlgorithmNode(productNode))
            error(lineOf(productNode),
                  "product " + quotedText(text(product->productName)) + " has no \"algorithm\" element");
        bool anyNumbered = false;
        for (pugi::xml_node algorithmNode = catalog::firstAlgorithmNode(productNode); algorithmNode;
             algorithmNode = catalog::nextAlgorithmNode(algorithmNode)) {
            RecordPointer pair = newRecord();
            catalog::Problems problems = catalog::readAlgorithm(*pair, *product, algorithmNode, -1);
            const std::string name = pairName(*pair);
            labels_[algorithmNode] = {name, lineOf(algorithmNode)};
            reportProblems(problems, name);
            const bool numbered = !catalog::isUnnumbered(*pair);
            anyNumbered = anyNumbered || numbered;
            if (numbered)
                checkDescriptionFormat(*pair, algorithmNode, name);
            checkConventions(*product, productNode, *pair, algorithmNode, name);
            checkValidRange(productNode, algorithmNode, *pair, name);
            checkRanges(algorithmNode, numbered);
        }
        checkRanges(productNode, anyNumbered);
    }

    void checkDescriptionFormat(const productInfo_str &pair, pugi::xml_node algorithmNode, const std::string &name) {
        pugi::xml_node description = algorithmNode.child("description");
        if (!description)
            return;
        catalog::DescriptionFormatCheck format = catalog::checkDescriptionFormat(text(pair.titleFormat));
        if (format.kind == catalog::DescriptionFormatKind::notAFormat)
            error(lineOf(description), "the description of numbered pair " + quotedText(name) +
                                           " is no format for one number: " + format.reason +
                                           "; it is copied without the number");
    }

    // A convention finding of a pair, reported once at its product when the
    // pair has the value from the product unchanged, else at the algorithm.
    void conventionFinding(bool fromProduct, const productInfo_str &product, pugi::xml_node productNode,
                           pugi::xml_node algorithmNode, const std::string &name, const std::string &message) {
        if (!fromProduct) {
            warning(lineOf(algorithmNode), "pair " + quotedText(name) + ": " + message);
            return;
        }
        if (productFindings_.insert({lineOf(productNode), message}).second)
            warning(lineOf(productNode), "product " + quotedText(text(product.productName)) + ": " + message);
    }

    void checkConventions(const productInfo_str &product, pugi::xml_node productNode, const productInfo_str &pair,
                          pugi::xml_node algorithmNode, const std::string &name) {
        auto finding = [&](bool fromProduct, const std::string &message) {
            conventionFinding(fromProduct, product, productNode, algorithmNode, name, message);
        };

        std::optional<bool> unitsParse = units_.parses(text(pair.units));
        if (!unitsParse)
            unitsUnchecked_ = true;
        else if (!*unitsParse)
            finding(sameText(pair.units, product.units),
                    "units " + quotedText(text(pair.units)) + " do not parse as UDUNITS-2 units");

        if (pair.flag_values != nullptr || pair.flag_meanings != nullptr) {
            const bool flagsFromProduct =
                sameText(pair.flag_values, product.flag_values) && sameText(pair.flag_meanings, product.flag_meanings);
            std::vector<std::string> values = wordsOf(pair.flag_values, " \t\n\v\f\r,");
            std::vector<std::string> meanings = wordsOf(pair.flag_meanings, blanks);
            if (values.size() != meanings.size())
                finding(flagsFromProduct,
                        counted(values.size(), "flag value") + " but " + counted(meanings.size(), "flag meaning"));
            for (const std::string &meaning : meanings)
                if (!isFlagMeaningWord(meaning))
                    finding(flagsFromProduct, "flag meaning " + quotedText(meaning) +
                                                  " is not one word of letters, digits and \"_-.+@\"");
        }

        std::string fillProblem = fillValueProblem(text(pair.dataType), pair.fillValue);
        if (!fillProblem.empty()) {
            const bool sameFill =
                pair.fillValue == product.fillValue || (std::isnan(pair.fillValue) && std::isnan(product.fillValue));
            finding(sameText(pair.dataType, product.dataType) && sameFill, fillProblem);
        }
    }

    // validMin above validMax, for every number the pair can be read with
    // that changes which ranges apply: -1 (the walk, and an unnumbered
    // pair's lookup) and, for a numbered pair, where a wavelength range of
    // its product or algorithm starts or ends (within the region for a
    // wavelength-numbered pair).
    void checkValidRange(pugi::xml_node productNode, pugi::xml_node algorithmNode, const productInfo_str &pair,
                         const std::string &name) {
        std::set<int32_t> numbers{-1};
        catalog::Numbering numbering = catalog::numberingOf(pair.paramDesignator);
        if (numbering != catalog::Numbering::none) {
            for (pugi::xml_node node : {productNode, algorithmNode})
                for (pugi::xml_node range = node.child("range"); range; range = range.next_sibling("range")) {
                    if (catalog::rangeCondition(range) != catalog::RangeCondition::interval)
                        continue;
                    catalog::WavelengthInterval interval = catalog::rangeInterval(range);
                    numbers.insert(interval.min);
                    if (interval.max < INT32_MAX)
                        numbers.insert(interval.max + 1);
                }
            if (numbering == catalog::Numbering::wavelength) {
                numbers.insert(pair.paramWaveMin);
                for (auto at = numbers.begin(); at != numbers.end();)
                    at = *at == -1 || (pair.paramWaveMin <= *at && *at <= pair.paramWaveMax) ? std::next(at)
                                                                                             : numbers.erase(at);
            }
        }
        std::set<std::pair<double, double>> reported;
        for (int32_t number : numbers) {
            RecordPointer product = newRecord(), algorithm = newRecord();
            catalog::readPair(*product, *algorithm, productNode, algorithmNode, number);
            if (!(algorithm->validMin > algorithm->validMax) ||
                !reported.insert({algorithm->validMin, algorithm->validMax}).second)
                continue;
            std::string message = "validMin " + zoracat_tool::number(algorithm->validMin) + " is above validMax " +
                                  zoracat_tool::number(algorithm->validMax);
            if (numbering != catalog::Numbering::none)
                message += number == -1 ? " when read without a number (-1, as the walk reads it)"
                                        : " when read with number " + std::to_string(number);
            conventionFinding(product->validMin == algorithm->validMin && product->validMax == algorithm->validMax,
                              *product, productNode, algorithmNode, name, message);
        }
    }

    // Range elements that apply to no read of the pairs they belong to.
    // numbered: whether any of those pairs is numbered (an unnumbered pair is
    // only ever read with the number -1).
    void checkRanges(pugi::xml_node node, bool numbered) {
        for (pugi::xml_node range = node.child("range"); range; range = range.next_sibling("range")) {
            switch (catalog::rangeCondition(range)) {
            case catalog::RangeCondition::always:
                break;
            case catalog::RangeCondition::never:
                warning(lineOf(range), std::string("range with only a \"") + (range.attribute("min") ? "min" : "max") +
                                           "\" attribute never applies: a range needs both \"min\" and \"max\", "
                                           "or neither");
                break;
            case catalog::RangeCondition::interval: {
                catalog::WavelengthInterval interval = catalog::rangeInterval(range);
                if (interval.min > interval.max)
                    warning(lineOf(range), "range with \"min\" " + std::to_string(interval.min) + " above \"max\" " +
                                               std::to_string(interval.max) + " never applies");
                else if (!numbered && !(interval.min <= -1 && -1 <= interval.max))
                    warning(lineOf(range), "range for " + std::to_string(interval.min) + " to " +
                                               std::to_string(interval.max) +
                                               " never applies: its pairs are unnumbered, read with number -1");
                break;
            }
            }
        }
    }

    // Pairs that no lookup returns, because earlier pairs take every name
    // they have for every sensor: an unnumbered pair whose name an earlier
    // pair matches outright (the lookup's own candidates say which), a
    // numbered pair whose prefix and suffix earlier pairs share with a
    // numbering that accepts every number it does ("band" or "int"
    // everywhere, wavelength regions that together hold its region).
    void checkUnreachablePairs() {
        const std::vector<catalog::PairIndex::Pair> &pairs = index_->pairs();
        std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> numberedByNaming;
        for (std::size_t position = 0; position < pairs.size(); ++position) {
            const catalog::PairIndex::Pair &pair = pairs[position];
            std::vector<std::size_t> takers;
            if (pair.numbering == catalog::Numbering::none) {
                std::vector<catalog::PairIndex::Candidate> candidates = index_->candidates(pair.prefix + pair.suffix);
                if (!candidates.empty() && candidates.back().position != position)
                    takers.push_back(candidates.back().position);
            } else {
                std::vector<std::size_t> &earlier = numberedByNaming[{pair.prefix, pair.suffix}];
                takers = numberedTakers(pairs, earlier, pair);
                earlier.push_back(position);
            }
            if (takers.empty())
                continue;
            std::vector<std::string> cited;
            for (std::size_t taker : takers) {
                const PairLabel &label = labelOf(pairs[taker].nodes.algorithmNode);
                cited.push_back(quotedText(label.name) + " (line " + std::to_string(label.line) + ")");
            }
            const PairLabel &label = labelOf(pair.nodes.algorithmNode);
            warning(
                label.line,
                "pair " + quotedText(label.name) + " is never returned: " +
                    (pair.numbering == catalog::Numbering::none ? "its name goes to " : "every name it has goes to ") +
                    joinedList(cited) + (cited.size() == 1 ? ", which comes first" : ", which come first"));
        }
    }

    // The earlier numbered pairs of the same prefix and suffix that together
    // take every name of pair; none when they do not.
    static std::vector<std::size_t> numberedTakers(const std::vector<catalog::PairIndex::Pair> &pairs,
                                                   const std::vector<std::size_t> &earlier,
                                                   const catalog::PairIndex::Pair &pair) {
        for (std::size_t position : earlier)
            if (pairs[position].numbering == catalog::Numbering::plain)
                return {position};
        if (pair.numbering != catalog::Numbering::wavelength)
            return {};
        // Wavelength regions: every whole number of the pair's region must lie
        // in one of the earlier regions.
        std::vector<std::size_t> overlapping;
        for (std::size_t position : earlier)
            if (pairs[position].waveMin <= pair.waveMax && pairs[position].waveMax >= pair.waveMin)
                overlapping.push_back(position);
        int64_t covered = static_cast<int64_t>(pair.waveMin) - 1; // every number up to here is taken
        for (bool grew = true; grew && covered < pair.waveMax;) {
            grew = false;
            for (std::size_t position : overlapping)
                if (pairs[position].waveMin <= covered + 1 && pairs[position].waveMax > covered) {
                    covered = pairs[position].waveMax;
                    grew = true;
                }
        }
        return covered >= pair.waveMax ? overlapping : std::vector<std::size_t>{};
    }

    Report &report_;
    UnitsParser &units_;
    std::string content_;
    std::unique_ptr<zoracat::LineIndex> lines_;
    pugi::xml_document document_;
    std::unique_ptr<catalog::PairIndex> index_;
    std::map<pugi::xml_node, PairLabel> labels_;
    std::set<std::pair<std::size_t, std::string>> productFindings_;
    bool unitsUnchecked_ = false;
};

// ---- aliases -------------------------------------------------------------------

// Whether the lookup finds a pair for name, for a sensor with those bands.
enum class Resolution { found, notFound, endsAtFault };

Resolution resolve(const catalog::PairIndex &index, const std::string &name, const SensorWavelengths &bands) {
    for (const catalog::PairIndex::Candidate &candidate : index.candidates(name)) {
        if (candidate.test.outcome == catalog::NameTest::Outcome::match)
            return Resolution::found;
        if (candidate.test.outcome == catalog::NameTest::Outcome::matchIfSensorHasBand &&
            bands.has(candidate.test.number))
            return Resolution::found;
    }
    return index.fault() ? Resolution::endsAtFault : Resolution::notFound;
}

struct AliasFile {
    std::string name;             // relative to the data root
    std::vector<int32_t> sensors; // the sensors that read it
    bool present = false;
    zoracat::AliasFileContents contents;
};

void reportAliasProblem(const std::string &file, const zoracat::AliasFileProblem &problem, Report &report) {
    using Kind = zoracat::AliasFileProblem::Kind;
    const std::string column = " (column " + std::to_string(problem.column) + ")";
    switch (problem.kind) {
    case Kind::Syntax: {
        std::string why = problem.parseError;
        if (!why.empty() && why.back() == '.')
            why.pop_back();
        report.add(file, problem.line, Severity::error,
                   "not valid JSON" + column + ": " + why + "; the file is ignored");
        break;
    }
    case Kind::TooDeep:
        report.add(file, problem.line, Severity::error,
                   "values nested deeper than " + std::to_string(zoracat::maxAliasNesting) + " levels" + column +
                       "; the file is ignored");
        break;
    case Kind::CannotOpen:
    case Kind::NotAnObject:
        report.add(file, 0, Severity::error, zoracat::describeAliasFileProblem(problem) + "; the file is ignored");
        break;
    case Kind::EntryNotAnObject:
    case Kind::MemberMissing:
    case Kind::MemberNotAString:
        report.add(file, problem.line, Severity::error,
                   zoracat::describeAliasFileProblem(problem) + "; the entry is skipped");
        break;
    }
}

std::string sensorNames(const std::vector<int32_t> &sensors) {
    std::vector<std::string> names;
    for (int32_t sensorId : sensors)
        names.emplace_back(sensorId2SensorName(sensorId));
    return joinedList(names, " or ");
}

void checkAliases(const std::string &dataRoot, const catalog::PairIndex *index,
                  const std::vector<SensorWavelengths> &bands, Report &report) {
    const int32_t sensorCount = registrySensorCount();
    std::vector<AliasFile> files;
    std::vector<std::vector<std::size_t>> filesOfSensor(static_cast<std::size_t>(sensorCount));
    for (int32_t sensorId = 0; sensorId < sensorCount; ++sensorId)
        for (const std::string &name : zoracat::aliasFilesOfSensor(sensorId)) {
            auto known = std::find_if(files.begin(), files.end(), [&](const AliasFile &f) { return f.name == name; });
            if (known == files.end())
                known = files.insert(files.end(), AliasFile{name, {}, false, {}});
            known->sensors.push_back(sensorId);
            filesOfSensor[static_cast<std::size_t>(sensorId)].push_back(
                static_cast<std::size_t>(known - files.begin()));
        }

    for (AliasFile &file : files) {
        const std::string path = dataRoot + "/" + file.name;
        if (!isReadable(path)) // skipped by the alias loader, as a missing file
            continue;
        file.present = true;
        report.fileChecked();
        file.contents = zoracat::readAliasFile(path, zoracat::EntryLines::counted);
        for (const zoracat::AliasFileProblem &problem : file.contents.problems)
            reportAliasProblem(file.name, problem, report);
    }

    auto holds = [](const AliasFile &file, const std::string &aliasName) {
        return std::any_of(file.contents.entries.begin(), file.contents.entries.end(),
                           [&](const zoracat::AliasEntry &entry) { return entry.aliasName == aliasName; });
    };
    for (std::size_t fileIndex = 0; fileIndex < files.size(); ++fileIndex) {
        const AliasFile &file = files[fileIndex];
        const std::vector<zoracat::AliasEntry> &entries = file.contents.entries;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const zoracat::AliasEntry &entry = entries[k];
            const std::string alias = "alias " + quotedText(entry.aliasName);
            auto again =
                std::find_if(entries.begin() + static_cast<ptrdiff_t>(k) + 1, entries.end(),
                             [&](const zoracat::AliasEntry &later) { return later.aliasName == entry.aliasName; });
            if (again != entries.end()) {
                report.add(file.name, entry.line, Severity::warning,
                           alias + " is defined again on line " + std::to_string(again->line) +
                               ", which replaces this entry");
                continue;
            }
            // The sensors for which no file read later replaces the entry.
            std::vector<int32_t> users;
            std::set<std::string> replacing;
            for (int32_t sensorId : file.sensors) {
                const std::vector<std::size_t> &chain = filesOfSensor[static_cast<std::size_t>(sensorId)];
                auto after = std::find(chain.begin(), chain.end(), fileIndex) + 1;
                auto replacer = std::find_if(after, chain.end(), [&](std::size_t later) {
                    return files[later].present && holds(files[later], entry.aliasName);
                });
                if (replacer == chain.end())
                    users.push_back(sensorId);
                else
                    replacing.insert(files[*replacer].name);
            }
            if (users.empty()) {
                report.add(file.name, entry.line, Severity::warning,
                           alias + " is never used: " + joinedList({replacing.begin(), replacing.end()}) +
                               (replacing.size() == 1 ? " replaces" : " replace") +
                               " it for every sensor that reads this file");
                continue;
            }
            if (index == nullptr)
                continue;
            bool undecided = false, found = false;
            for (int32_t sensorId : users) {
                Resolution resolution = resolve(*index, entry.alias.name, bands[static_cast<std::size_t>(sensorId)]);
                found = found || resolution == Resolution::found;
                undecided = undecided || resolution == Resolution::endsAtFault;
            }
            if (found || undecided)
                continue;
            const std::string forWhom =
                users.size() == static_cast<std::size_t>(sensorCount) ? "any sensor"
                : users.size() > 4 ? "any of the " + std::to_string(users.size()) + " sensors that use this entry"
                                   : sensorNames(users);
            report.add(file.name, entry.line, Severity::warning,
                       alias + " stands for " + quotedText(entry.alias.name) +
                           ", which no pair of the catalogue matches for " + forWhom);
        }
    }
}

// ---- keyword suites ------------------------------------------------------------

void checkKeywords(const std::string &dataRoot, Report &report) {
    const std::string file = zoracat::keywordFileRelativePath + 1; // "common/GCMDKeywords.xml"
    const std::string path = dataRoot + zoracat::keywordFileRelativePath;
    std::optional<std::string> content = readWholeFile(path);
    if (!content) {
        if (access(path.c_str(), F_OK) != 0 && errno == ENOENT)
            report.add(file, 0, Severity::note,
                       "absent: getGCMDKeywords ends the process when it is asked for a suite");
        else
            report.add(file, 0, Severity::error,
                       "cannot be read: getGCMDKeywords ends the process when it is asked for a suite");
        return;
    }
    report.fileChecked();
    pugi::xml_document document;
    pugi::xml_parse_result parsed =
        document.load_buffer(content->data(), content->size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        zoracat::TextPosition at =
            zoracat::LineIndex(*content).position(static_cast<std::size_t>(std::max<ptrdiff_t>(parsed.offset, 0)));
        report.add(file, at.line, Severity::error,
                   "not well-formed XML (column " + std::to_string(at.column) + "): " + parsed.description() +
                       "; getGCMDKeywords ends the process");
        return;
    }
    pugi::xml_node root = zoracat::findKeywordSuitesRoot(document);
    if (!root) {
        report.add(file, 0, Severity::error, "no top-level \"GCMDKeywords\" element: getGCMDKeywords ends the process");
        return;
    }
    for (const zoracat::KeywordSuiteListing &suite : zoracat::listKeywordSuites(root, *content)) {
        if (!suite.named)
            report.add(file, suite.line, Severity::warning, "suite without a \"name\" attribute is never found");
        else if (suite.duplicate)
            report.add(file, suite.line, Severity::warning,
                       "suite " + quotedText(suite.name) + " has the name of the suite on line " +
                           std::to_string(suite.firstLine) + ", which is found instead: never found");
        else if (suite.keywordCount == 0)
            report.add(file, suite.line, Severity::warning,
                       "suite " + quotedText(suite.name) + " holds no \"keyword\" element: getGCMDKeywords gives NULL");
    }
}

// ---- the command -----------------------------------------------------------------

int checkDataRoot(Tool &tool, bool strict) {
    const std::string &dataRoot = tool.useDataRoot();
    Report report;
    report.declare(CatalogueCheck::file);
    report.declare(zoracat::aliasFilesOfSensor(-1).front());
    report.declare(zoracat::keywordFileRelativePath + 1);
    for (int32_t sensorId = 0, sensorCount = registrySensorCount(); sensorId < sensorCount; ++sensorId)
        for (const std::string &aliasFile : zoracat::aliasFilesOfSensor(sensorId))
            report.declare(aliasFile);

    UnitsParser units;
    CatalogueCheck catalogue(report, units);
    catalogue.run(dataRoot);
    std::vector<SensorWavelengths> bands = checkCharacteristics(dataRoot, report);
    checkAliases(dataRoot, catalogue.pairIndex(), bands, report);
    checkKeywords(dataRoot, report);

    report.print();
    return report.errors() > 0 || (strict && report.warnings() > 0) ? exitNotFound : exitOk;
}

} // namespace

void addCheckCommands(CLI::App &app, Tool &tool) {
    auto strict = std::make_shared<bool>(false);
    CLI::App *check = describe(app.add_subcommand(
        "check", "Read the whole data root as the library would and report every problem at once, as FILE:LINE: "
                 "error|warning: TEXT; exit status 1 on errors"));
    check->add_flag("--strict", *strict, "Exit with status 1 for warnings too");
    check->callback([&tool, strict] { tool.command = [&tool, strict] { return checkDataRoot(tool, *strict); }; });
}

} // namespace zoracat_tool
