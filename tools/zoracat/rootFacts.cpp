// The facts of a data root for zoracat diff and zoracat report (see
// rootFacts.h), through the library's exported calls.
#include "rootFacts.h"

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
    // Built on the first call and kept for the program's life, so the reference handed out stays
    // valid and later calls cost no library queries.
    static const std::vector<RecordField> fields = [] {
        std::vector<RecordField> list;
        // The library's null return ends the list. A kind that is neither text nor integer is
        // taken as real.
        for (size_t i = 0; const zoracat_field *field = zoracat_record_field(i); ++i)
            list.push_back({field->name,
                            field->kind == ZORACAT_FIELD_TEXT      ? FieldKind::text
                            : field->kind == ZORACAT_FIELD_INTEGER ? FieldKind::integer
                                                                   : FieldKind::real,
                            field->offset});
        return list;
    }();
    return fields;
}

// Reads one member through its byte offset. The index must be below recordFields().size(), as
// nothing checks it here. A text value is the record's own pointer, not a copy, so it must not
// outlive the record.
FieldValue fieldValue(const productInfo_str &record, size_t index) {
    const RecordField &field = recordFields()[index];
    // Offsets count bytes from the start of the record, hence the cast to a char pointer before
    // adding.
    const char *member = reinterpret_cast<const char *>(&record) + field.offset;
    switch (field.kind) {
    case FieldKind::text: return {FieldKind::text, *reinterpret_cast<char *const *>(member), 0, 0};
    case FieldKind::integer: return {FieldKind::integer, nullptr, *reinterpret_cast<const int32_t *>(member), 0};
    case FieldKind::real: break;
    }
    return {FieldKind::real, nullptr, 0, *reinterpret_cast<const double *>(member)};
}

// Looks at a.kind alone, so both values must come from the same field index. A null text equals
// another null but not an empty text, and two NaNs count as equal although == says otherwise.
bool sameValue(const FieldValue &a, const FieldValue &b) {
    switch (a.kind) {
    case FieldKind::text:
        // The first test settles the case of one null, the second that of two, so strcmp runs with
        // two real strings.
        return (a.text == nullptr) == (b.text == nullptr) && (a.text == nullptr || std::strcmp(a.text, b.text) == 0);
    case FieldKind::integer: return a.integer == b.integer;
    case FieldKind::real: break;
    }
    return a.real == b.real || (std::isnan(a.real) && std::isnan(b.real));
}

std::string shownValue(const FieldValue &value) {
    switch (value.kind) {
    case FieldKind::text: return value.text == nullptr ? "(null)" : quotedText(value.text);
    case FieldKind::integer: return std::to_string(value.integer);
    case FieldKind::real: break;
    }
    // Without a precision to_chars writes the shortest form that reads back as the same double, at
    // most 24 characters (-1.7976931348623157e+308), so 32 are enough. It adds no terminating
    // zero, which is why the string is built up to result.ptr.
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value.real);
    return std::string(text, result.ptr);
}

// Turns the problem bits into name and text pairs, lowest bit first. If the variable can't be made
// the list is empty, which a caller can't tell from a record without problems.
std::vector<CfProblem> cfProblems(const productInfo_str &record) {
    std::vector<CfProblem> problems;
    zoracat_cf_variable *variable = nullptr;
    zoracat_error error;
    if (zoracat_cf_variable_of(&record, &variable, &error) != ZORACAT_OK)
        return problems;
    // The step rest & (rest - 1) clears the lowest set bit, so the loop runs once per problem.
    // With 12 (binary 1100) it handles bit 4, goes on with 8, then stops at 0.
    for (uint32_t rest = variable->problems; rest != 0; rest &= rest - 1) {
        // Unsigned negation keeps just the lowest set bit: 12 & -12 is 4.
        uint32_t bit = rest & (0u - rest); // the lowest bit left
        if (const char *text = zoracat_cf_problem_text(variable, bit))
            problems.push_back({zoracat_cf_problem_name(bit), text});
    }
    // Released after the loop, because the text calls above still need the variable.
    zoracat_cf_variable_free(variable);
    return problems;
}

// ---- an opened data root --------------------------------------------------------

OpenedRoot::OpenedRoot(std::string path) : path_(std::move(path)) {
    // A failed open doesn't throw: the object exists with a null handle and the reason in
    // openError_, so a caller has to look at one of them before using the root.
    zoracat_error error;
    handle_ = zoracat_open(path_.c_str(), &error);
    if (handle_ == nullptr)
        openError_ = errorLine(error);
}

OpenedRoot::~OpenedRoot() { zoracat_close(handle_); }

// ---- the catalogue ------------------------------------------------------------

CatalogueWalk walkCatalogue(const OpenedRoot &root) {
    // Reads the pairs in index order. When one can't be read the walk stops there, and the result
    // holds both the error and the pairs read so far, so a filled list alone doesn't mean a
    // complete one.
    CatalogueWalk walk;
    zoracat_error error;
    size_t count = 0;
    if (zoracat_pair_count(root.handle(), &count, &error) != ZORACAT_OK)
        walk.error = root.errorLine(error);
    walk.pairs.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // A new Record for each round, since the last one was moved into the list.
        Record record;
        if (zoracat_get_pair(root.handle(), i, record.get(), &error) != ZORACAT_OK) {
            walk.error = root.errorLine(error);
            break;
        }
        // The names and the numbering are taken from the record before it is moved into the pair
        // below.
        std::string name = templateNameOf(*record.get());
        std::string description = descriptionTemplateOf(*record.get());
        bool byWavelength = zoracat_numbering(record.get()) == 1;
        walk.pairs.push_back({std::move(name), std::move(description), byWavelength, std::move(record)});
    }
    return walk;
}

// ---- sensors --------------------------------------------------------------------

const BandArray *SensorBands::array(const std::string &name) const {
    // The result points into arrays, so it is good only until that vector changes. An unknown name
    // gives null.
    for (const BandArray &candidate : arrays)
        if (candidate.name == name)
            return &candidate;
    return nullptr;
}

namespace {

bool fileExists(const std::string &path) {
    // With an error_code, exists() returns false when the path can't be examined, where the other
    // overload would throw.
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
    // Counts down without letting the unsigned index pass below zero: a count of 3 visits 2, 1, 0,
    // and a count of 0 visits nothing. Going backwards makes the first hit the last file tried.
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
    // Set before the load, so that a band file that is there but fails to load differs from no
    // band file at all. sensorFacts chooses its fallback by this.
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
        // Arrays are told apart by their data pointer, and the first name met for a pointer is the
        // one kept.
        if (!seen.insert(data).second)
            continue;
        // The element type decides how the untyped data is read below, so it has to be asked for
        // under the same name as the data.
        BandArray array{name, zoracat_bands_array_type(name) == ZORACAT_ELEMENT_INT32, {}};
        for (int32_t band = 0; band < length; ++band)
            array.values.push_back(array.integer ? static_cast<const int32_t *>(data)[band]
                                                 : static_cast<const float *>(data)[band]);
        bands.arrays.push_back(std::move(array));
    }
    // Finds the array only if it was kept under this name. Otherwise wavelengths stays empty. The
    // cast drops any fraction.
    if (const BandArray *iwave = bands.array("iwave"))
        for (double wavelength : iwave->values)
            bands.wavelengths.push_back(static_cast<int32_t>(wavelength));
    return "";
}

} // namespace

// Gives the ids in ascending order. It tests that a band file exists, not that it loads, so
// readBands may still report an error for a sensor listed here.
std::vector<int32_t> sensorsWithBandFile(const OpenedRoot &root) {
    std::vector<int32_t> sensors;
    for (int32_t sensorId = 0; sensorId < ZORACAT_SENSOR_COUNT; ++sensorId)
        if (!bandFileOf(root, sensorId).empty())
            sensors.push_back(sensorId);
    return sensors;
}

namespace {

// Every field of record, each length-prefixed, appended to print.  This
// runs for every name of both roots: the size is measured first and the
// buffer grows once per record.
void appendFingerprint(const productInfo_str &record, std::string &print) {
    // The first pass adds up the sizes, the second writes the bytes. Both switches must agree on
    // the size of every kind, or the writes would miss or overrun the space made by resize.
    const std::vector<RecordField> &fields = recordFields();
    const char *base = reinterpret_cast<const char *>(&record);
    auto textAt = [base](const RecordField &field) { return *reinterpret_cast<char *const *>(base + field.offset); };
    size_t size = 0;
    for (const RecordField &field : fields)
        switch (field.kind) {
        case FieldKind::text: {
            const char *text = textAt(field);
            // A null text takes just its length prefix: 4 bytes, against 7 for "abc".
            size += sizeof(uint32_t) + (text == nullptr ? 0 : std::strlen(text));
            break;
        }
        case FieldKind::integer: size += sizeof(int32_t); break;
        case FieldKind::real: size += sizeof(double); break;
        }
    size_t at = print.size();
    print.resize(at + size);
    // Taken after resize, which may move the buffer and leave an earlier pointer dangling.
    char *out = print.data() + at;
    auto put = [&out](const void *bytes, size_t count) {
        std::memcpy(out, bytes, count);
        out += count;
    };
    for (const RecordField &field : fields)
        switch (field.kind) {
        case FieldKind::text: {
            const char *text = textAt(field);
            // UINT32_MAX marks a null text, so that it differs from an empty one with length 0.
            // The prefix also keeps neighbouring texts apart: "ab", "c" and "a", "bc" give
            // different bytes.
            uint32_t length = text == nullptr ? UINT32_MAX : static_cast<uint32_t>(std::strlen(text));
            put(&length, sizeof length);
            if (text != nullptr)
                put(text, length);
            break;
        }
        case FieldKind::integer: put(base + field.offset, sizeof(int32_t)); break;
        case FieldKind::real: {
            double real;
            std::memcpy(&real, base + field.offset, sizeof real);
            if (std::isnan(real))
                real = NAN; // one NaN, as sameValue takes every NaN for equal
            put(&real, sizeof real);
            break;
        }
        }
}

} // namespace

Record recordOf(const OpenedRoot &root, int32_t sensorId, const AskableName &name) {
    // Templates always carry their record, as no lookup gives them. Other names carry one only if
    // the details asked for records, and are looked up again here, so root and sensorId must be
    // those the name came from.
    if (name.record)
        return *name.record;
    Record record;
    zoracat_error error;
    zoracat_find_product(root.handle(), name.name.c_str(), sensorId, record.get(), &error);
    return record;
}

namespace {

// A copy of a record the library lends.
Record copied(const productInfo_str &source) {
    Record record;
    copyProductInfo(record.get(), &source);
    return record;
}

// One name of the visit as an askable name; a template (band- or
// integer-numbered, which no lookup gives) keeps its pair's record with its
// description as the listings show a template's ("... band <band>").
AskableName askableName(const char *name, const productInfo_str &record, bool isTemplate, NameDetail detail,
                        std::string &fingerprints) {
    // Starts as a plain name: its own template, with wavelength -1. The fingerprint is kept as an
    // offset and a size into the shared buffer, not as a pointer, because the buffer moves as it
    // grows. If it held 120 bytes before and 300 after, the name has offset 120 and size 180.
    AskableName askable{name, name, -1, fingerprints.size(), 0, std::nullopt, {}};
    auto fingerprinted = [&](const productInfo_str &what) {
        appendFingerprint(what, fingerprints);
        askable.fingerprintSize = fingerprints.size() - askable.fingerprintAt;
    };
    // A template returns from this branch, so it keeps wavelength -1 and gets no CF problems,
    // whatever detail asks for.
    if (isTemplate) {
        askable.record.emplace(copied(record));
        productInfo_str *kept = askable.record->get();
        // The description is changed in the copy, as the source record is const and belongs to
        // someone else. The new text comes from strdup, so it can be released with free like the
        // one it replaces.
        std::string description = descriptionTemplateOf(record);
        std::free(kept->description);
        kept->description = strdup(description.c_str());
        // Fingerprints the changed copy, so that the bytes agree with the record kept for the
        // name.
        fingerprinted(*kept);
        return askable;
    }
    if (zoracat_numbering(&record) == 1) {
        askable.templateName = templateNameOf(record);
        askable.wavelength = record.prod_ix;
    }
    if (detail.cfProblems)
        askable.cfProblems = cfProblems(record);
    fingerprinted(record);
    if (detail.records)
        askable.record.emplace(copied(record));
    return askable;
}

// What visitName needs, passed through the library's untyped context pointer. It points to the
// facts being filled, which must live until the visit ends.
struct NameVisit {
    SensorFacts *facts;
    NameDetail detail;
};

int visitName(const char *name, const productInfo_str *record, int isTemplate, void *context) {
    auto &visit = *static_cast<NameVisit *>(context);
    visit.facts->names.push_back(askableName(name, *record, isTemplate != 0, visit.detail, visit.facts->fingerprints));
    return 0;
}

} // namespace

// Gathers bands, names and aliases in turn. A failure in one part doesn't stop the next, and error
// keeps the first failure recorded. The walk is a function so that the catalogue is asked for only
// when the sensor has no band file.
SensorFacts sensorFacts(const OpenedRoot &root, int32_t sensorId,
                        const std::function<const CatalogueWalk &()> &walk, NameDetail detail) {
    SensorFacts facts;
    facts.sensorId = sensorId;
    facts.sensor = sensorId2SensorName(sensorId);
    facts.error = readBands(root, sensorId, facts.bands);

    zoracat_error error;
    NameVisit visit{&facts, detail};
    if (zoracat_visit_products(root.handle(), sensorId, 1, visitName, &visit, &error) != ZORACAT_OK) {
        // Names and fingerprints are dropped together, since the offsets in the names refer to
        // that buffer. A visit that broke off would otherwise leave its first names in front of
        // those added below.
        facts.names.clear();
        facts.fingerprints.clear();
        if (facts.bands.file.empty() && error.status == ZORACAT_ERROR_FILE) {
            // No band file: the names that need no band, each with what the
            // lookup gives (a template: its first pair).
            Record found;
            std::unordered_map<std::string, const CataloguePair *> firstPair;
            // emplace reports true only the first time a template name comes up, so later pairs of
            // that name are passed over. Pairs by wavelength are left out before they reach the
            // map, as they need a band.
            for (const CataloguePair &pair : walk().pairs)
                if (!pair.byWavelength && firstPair.emplace(pair.templateName, &pair).second) {
                    // Numbering 1 is already excluded here, so a value other than 0 means a
                    // template of another numbering, for which the pair's own record serves
                    // instead of a lookup.
                    bool isTemplate = zoracat_numbering(pair.record.get()) != 0;
                    if (!isTemplate && zoracat_find_product(root.handle(), pair.templateName.c_str(), sensorId,
                                                            found.get(), &error) != ZORACAT_OK) {
                        if (facts.error.empty())
                            facts.error = root.errorLine(error);
                        continue;
                    }
                    facts.names.push_back(askableName(pair.templateName.c_str(),
                                                      isTemplate ? *pair.record.get() : *found.get(), isTemplate,
                                                      detail, facts.fingerprints));
                }
        } else if (facts.error.empty()) {
            // An error from readBands stays, as it was met first.
            facts.error = root.errorLine(error);
        }
    }

    const zoracat_alias *aliases = nullptr;
    size_t count = 0;
    if (zoracat_sensor_aliases(root.handle(), sensorId, &aliases, &count, &error) != ZORACAT_OK) {
        if (facts.error.empty())
            facts.error = root.errorLine(error);
        // Keeps the loop below from reading a list that wasn't obtained. The names found so far
        // remain.
        count = 0;
    }
    for (size_t i = 0; i < count; ++i)
        facts.aliases.push_back({aliases[i].alias, aliases[i].fullName, aliases[i].prefix, aliases[i].suffix,
                                 root.relative(aliases[i].file)});
    return facts;
}

// ---- keywords -------------------------------------------------------------------

KeywordFacts keywordFacts(const OpenedRoot &root) {
    KeywordFacts facts;
    const char *const *names = nullptr;
    size_t count = 0;
    zoracat_error error;
    if (zoracat_keyword_suites(root.handle(), &names, &count, &error) != ZORACAT_OK) {
        // The file counts as missing only if the library reports a file error and the path it
        // names isn't there. That case leaves error empty. A file that exists but can't be read
        // counts as found and gives an error line.
        facts.fileFound = !(error.status == ZORACAT_ERROR_FILE && !fileExists(error.path));
        if (facts.fileFound)
            facts.error = root.errorLine(error);
        return facts;
    }
    facts.fileFound = true;
    for (size_t i = 0; i < count; ++i) {
        KeywordSuite suite{names[i], {}};
        const char *const *keywords = nullptr;
        size_t keywordCount = 0;
        if (zoracat_keyword_list(root.handle(), names[i], &keywords, &keywordCount, &error) == ZORACAT_OK)
            suite.keywords.assign(keywords, keywords + keywordCount);
        facts.suites.push_back(std::move(suite));
    }
    return facts;
}

// ---- the check ------------------------------------------------------------------

CheckFacts checkFindings(const std::string &dataRoot, const zoracat_units_test *units) {
    // Indexed by a finding's severity, so the order must match the library's values, from 0 for a
    // note to 2 for an error.
    static const char *const severityNames[] = {"note", "warning", "error"};
    CheckFacts facts;
    zoracat_check *check = nullptr;
    zoracat_error error;
    if (zoracat_check_root(dataRoot.c_str(), units, &check, &error) != ZORACAT_OK) {
        // The check takes a path rather than an OpenedRoot, so the error line is made from the
        // path itself.
        facts.error = rootErrorLine(dataRoot, error);
        return facts;
    }
    for (size_t i = 0; i < zoracat_check_count(check); ++i) {
        const zoracat_finding &finding = *zoracat_check_finding(check, i);
        // A negative line number becomes 0 before the cast. Cast directly, -1 would turn into the
        // largest size_t.
        facts.findings.push_back({finding.file, static_cast<size_t>(std::max(finding.line, 0)),
                                  severityNames[finding.severity], finding.message,
                                  finding.product == nullptr ? "" : finding.product, finding.cf_problems});
    }
    // The loop reads the findings by reference out of check, so it is freed after the last one has
    // been taken over.
    zoracat_check_free(check);
    return facts;
}

} // namespace zoracat_tool
