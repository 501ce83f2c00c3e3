// The facts of a data root for zoracat diff and zoracat report (see
// rootFacts.h): the library's exported calls, and its internal ones where
// it exports nothing yet for the question.
#include "rootFacts.h"

#include "check.h"

#include "rules/catalogueRules.h"
#include "rules/check/checkReport.h"
#include "root/zoracatRoot.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <unordered_map>

namespace zoracat_tool {

// ---- the record's fields ------------------------------------------------------

const std::vector<RecordField> &recordFields() {
    static const std::vector<RecordField> fields = [] {
        std::vector<RecordField> list;
        for (size_t i = 0; const zoracat_field *field = zoracat_record_field(i); ++i)
            list.push_back({field->name, field->kind == ZORACAT_FIELD_TEXT      ? FieldKind::text
                                         : field->kind == ZORACAT_FIELD_INTEGER ? FieldKind::integer
                                                                                : FieldKind::real});
        return list;
    }();
    return fields;
}

FieldValue fieldValue(const productInfo_str &record, size_t index) {
    const zoracat_field &field = *zoracat_record_field(index);
    const char *member = reinterpret_cast<const char *>(&record) + field.offset;
    switch (field.kind) {
    case ZORACAT_FIELD_TEXT: return {FieldKind::text, *reinterpret_cast<char *const *>(member), 0, 0};
    case ZORACAT_FIELD_INTEGER: return {FieldKind::integer, nullptr, *reinterpret_cast<const int32_t *>(member), 0};
    case ZORACAT_FIELD_REAL: break;
    }
    return {FieldKind::real, nullptr, 0, *reinterpret_cast<const double *>(member)};
}

bool sameValue(const FieldValue &a, const FieldValue &b) {
    switch (a.kind) {
    case FieldKind::text:
        return (a.text == nullptr) == (b.text == nullptr) && (a.text == nullptr || std::strcmp(a.text, b.text) == 0);
    case FieldKind::integer: return a.integer == b.integer;
    case FieldKind::real: break;
    }
    return a.real == b.real || (std::isnan(a.real) && std::isnan(b.real));
}

std::string shownValue(const FieldValue &value) {
    switch (value.kind) {
    case FieldKind::text: return value.text == nullptr ? "(null)" : quoted(value.text);
    case FieldKind::integer: return std::to_string(value.integer);
    case FieldKind::real: break;
    }
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value.real);
    return std::string(text, result.ptr);
}

std::string quoted(const std::string &text) { return zoracat::quotedText(text); }

std::vector<std::string> cfProblems(const productInfo_str &) {
    // The CF step of the library is not there yet: no record has a problem.
    return {};
}

// ---- an opened data root --------------------------------------------------------

OpenedRoot::OpenedRoot(std::string path) : path_(std::move(path)) {
    zoracat_error error;
    handle_ = zoracat_open(path_.c_str(), &error);
    if (handle_ == nullptr)
        openError_ = errorLine(error);
}

OpenedRoot::~OpenedRoot() { zoracat_close(handle_); }

// ---- the catalogue ------------------------------------------------------------

CatalogueWalk walkCatalogue(const OpenedRoot &root) {
    CatalogueWalk walk;
    zoracat_error error;
    size_t count = 0;
    if (zoracat_pair_count(root.handle(), &count, &error) != ZORACAT_OK)
        walk.error = root.errorLine(error);
    walk.pairs.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Record record;
        if (zoracat_get_pair(root.handle(), i, record.get(), &error) != ZORACAT_OK) {
            walk.error = root.errorLine(error);
            break;
        }
        std::string name = catalog::templateProductName(*record.get());
        std::string description = catalog::descriptionTemplate(*record.get());
        bool byWavelength = catalog::numberingOf(record->paramDesignator) == catalog::Numbering::wavelength;
        walk.pairs.push_back({std::move(name), std::move(description), byWavelength, std::move(record)});
    }
    return walk;
}

// ---- sensors --------------------------------------------------------------------

const BandArray *SensorBands::array(const std::string &name) const {
    for (const BandArray &candidate : arrays)
        if (candidate.name == name)
            return &candidate;
    return nullptr;
}

namespace {

bool fileExists(const std::string &path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The band file the sensor's load reads: the last of those it tries that
// is there; "" when none is.
std::string bandFileOf(const OpenedRoot &root, int32_t sensorId) {
    const char *const *files = nullptr;
    size_t count = 0;
    zoracat_error error;
    if (zoracat_band_files_tried(root.handle(), sensorId, 0, &files, &count, &error) != ZORACAT_OK)
        return "";
    for (size_t i = count; i-- > 0;)
        if (fileExists(files[i]))
            return files[i];
    return "";
}

// Loads the sensor's band set: OK, or no band file at all (file stays ""),
// or an error line.
std::string readBands(const OpenedRoot &root, int32_t sensorId, SensorBands &bands) {
    std::string file = bandFileOf(root, sensorId);
    if (file.empty())
        return "";
    bands.file = root.relative(file);
    const zoracat_bands *set = nullptr;
    zoracat_error error;
    if (zoracat_load_bands(root.handle(), sensorId, 0, &set, &error) != ZORACAT_OK)
        return root.errorLine(error);
    bands.reflective = zoracat_bands_count(set, "Nbands");
    bands.visible = zoracat_bands_count(set, "NbandsVIS");
    bands.emissive = zoracat_bands_count(set, "NbandsIR");
    std::set<const void *> seen; // an array under two names ("Lambda" is "iwave") is kept once
    for (size_t i = 0; const char *name = zoracat_bands_array_name(i); ++i) {
        const void *data = nullptr;
        int32_t length = 0;
        if (zoracat_bands_array(set, name, &data, &length, &error) != ZORACAT_OK)
            return root.errorLine(error);
        bands.total = length;
        if (!seen.insert(data).second)
            continue;
        BandArray array{name, zoracat_bands_array_type(name) == ZORACAT_ELEMENT_INT32, {}};
        for (int32_t band = 0; band < length; ++band)
            array.values.push_back(array.integer ? static_cast<const int32_t *>(data)[band]
                                                 : static_cast<const float *>(data)[band]);
        bands.arrays.push_back(std::move(array));
    }
    if (const BandArray *iwave = bands.array("iwave"))
        for (double wavelength : iwave->values)
            bands.wavelengths.push_back(static_cast<int32_t>(wavelength));
    return "";
}

// The names a run for a sensor without a band file can ask for: those of
// the pairs that need no band (every wavelength-numbered name needs one),
// as zoracat_product_names lists them.
std::vector<std::string> namesWithoutBands(const CatalogueWalk &walk) {
    std::vector<std::string> names;
    for (const CataloguePair &pair : walk.pairs)
        if (!pair.byWavelength)
            names.push_back(pair.templateName);
    return names;
}

} // namespace

std::vector<int32_t> sensorsWithBandFile(const OpenedRoot &root) {
    std::vector<int32_t> sensors;
    for (int32_t sensorId = 0; sensorId < ZORACAT_SENSOR_COUNT; ++sensorId)
        if (!bandFileOf(root, sensorId).empty())
            sensors.push_back(sensorId);
    return sensors;
}

namespace {

// Every field of record, each length-prefixed, in one text.
std::string fingerprintOf(const productInfo_str &record) {
    std::string print;
    auto append = [&print](const void *bytes, size_t size) {
        print.append(static_cast<const char *>(bytes), size);
    };
    for (size_t i = 0; i < recordFields().size(); ++i) {
        FieldValue value = fieldValue(record, i);
        switch (value.kind) {
        case FieldKind::text: {
            uint32_t length = value.text == nullptr ? UINT32_MAX : static_cast<uint32_t>(std::strlen(value.text));
            append(&length, sizeof length);
            if (value.text != nullptr)
                append(value.text, length);
            break;
        }
        case FieldKind::integer: append(&value.integer, sizeof value.integer); break;
        case FieldKind::real:
            if (std::isnan(value.real))
                value.real = NAN; // one NaN, as sameValue takes every NaN for equal
            append(&value.real, sizeof value.real);
            break;
        }
    }
    return print;
}

} // namespace

Record recordOf(const OpenedRoot &root, int32_t sensorId, const AskableName &name) {
    if (name.record)
        return *name.record;
    Record record;
    zoracat_error error;
    zoracat_find_product(root.handle(), name.name.c_str(), sensorId, record.get(), &error);
    return record;
}

SensorFacts sensorFacts(const OpenedRoot &root, int32_t sensorId,
                        const std::function<const CatalogueWalk &()> &walk, bool keepRecords) {
    SensorFacts facts;
    facts.sensorId = sensorId;
    facts.sensor = sensorId2SensorName(sensorId);
    facts.error = readBands(root, sensorId, facts.bands);

    std::vector<std::string> names;
    zoracat_error error;
    const char *const *listed = nullptr;
    size_t count = 0;
    if (zoracat_product_names(root.handle(), sensorId, &listed, &count, &error) == ZORACAT_OK)
        names.assign(listed, listed + count);
    else if (facts.bands.file.empty() && error.status == ZORACAT_ERROR_FILE)
        names = namesWithoutBands(walk());
    else if (facts.error.empty())
        facts.error = root.errorLine(error);

    // A template that no lookup gives (band- or integer-numbered) stands for
    // the first pair of that template.
    std::unordered_map<std::string, size_t> templates;
    auto firstPairOf = [&](const std::string &name) -> const CataloguePair * {
        if (templates.empty())
            for (size_t i = walk().pairs.size(); i-- > 0;)
                templates[walk().pairs[i].templateName] = i;
        auto found = templates.find(name);
        return found == templates.end() ? nullptr : &walk().pairs[found->second];
    };
    std::set<std::string> seen;
    Record found; // one record for every lookup, copied where kept
    for (const std::string &name : names) {
        if (!seen.insert(name).second)
            continue;
        AskableName askable{name, name, -1, {}, std::nullopt, {}};
        zoracat_status status = zoracat_find_product(root.handle(), name.c_str(), sensorId, found.get(), &error);
        if (status == ZORACAT_OK) {
            if (catalog::numberingOf(found->paramDesignator) == catalog::Numbering::wavelength) {
                askable.templateName = catalog::templateProductName(*found.get());
                askable.wavelength = found->prod_ix;
            }
            askable.cfProblems = cfProblems(*found.get());
            if (keepRecords)
                askable.record.emplace(found);
        } else if (const CataloguePair *first = status == ZORACAT_NOT_FOUND ? firstPairOf(name) : nullptr) {
            // Its description as the listings show a template's: "... band <band>".
            askable.record.emplace(first->record);
            productInfo_str *record = askable.record->get();
            std::free(record->description);
            record->description = strdup(first->descriptionTemplate.c_str());
        } else {
            if (facts.error.empty())
                facts.error = root.errorLine(error);
            continue;
        }
        askable.fingerprint = fingerprintOf(askable.record ? *askable.record->get() : *found.get());
        facts.names.push_back(std::move(askable));
    }

    for (const auto &[name, sourced] : zoracat::aliasesOf(*root.handle(), sensorId).byName)
        facts.aliases.push_back({name, sourced.alias.name, sourced.alias.prefix, sourced.alias.suffix,
                                 root.relative(sourced.file)});
    return facts;
}

// ---- keywords -------------------------------------------------------------------

KeywordFacts keywordFacts(const OpenedRoot &root) {
    KeywordFacts facts;
    const std::vector<std::string> *names = nullptr;
    zoracat_error error;
    if (zoracat::keywordSuiteNames(root.handle(), &names, &error) != ZORACAT_OK) {
        facts.fileFound = !(error.status == ZORACAT_ERROR_FILE && !fileExists(error.path));
        if (facts.fileFound)
            facts.error = root.errorLine(error);
        return facts;
    }
    facts.fileFound = true;
    for (const std::string &name : *names) {
        KeywordSuite suite{name, {}};
        const char *const *keywords = nullptr;
        size_t count = 0;
        if (zoracat_keyword_list(root.handle(), name.c_str(), &keywords, &count, &error) == ZORACAT_OK)
            suite.keywords.assign(keywords, keywords + count);
        facts.suites.push_back(std::move(suite));
    }
    return facts;
}

// ---- the check ------------------------------------------------------------------

std::vector<CheckFinding> checkFindings(const std::string &dataRoot) {
    static const char *const severityNames[] = {"note", "warning", "error"};
    Report report;
    checkWholeDataRoot(dataRoot, report);
    std::vector<CheckFinding> findings;
    for (Report::FiledFinding &filed : report.findings())
        findings.push_back({std::move(filed.file), filed.finding.line,
                            severityNames[static_cast<int>(filed.finding.severity)],
                            std::move(filed.finding.message)});
    return findings;
}

} // namespace zoracat_tool
