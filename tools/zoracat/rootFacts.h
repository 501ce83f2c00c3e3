// What zoracat diff and zoracat report learn of a data root: its pairs, the
// names each sensor's runs can ask for with their records and CF problems,
// aliases with their files, band characteristics, keyword suites and the
// check's findings, gathered through the data root's handle and the
// library's check and CF calls.
#pragma once

#include "tool.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoracat_tool {

// ---- the record's fields ------------------------------------------------------

enum class FieldKind { text, integer, real };

// One field of productInfo_str, in declaration order.
struct RecordField {
    const char *name; // as printProductInfo and the JSON output write it
    FieldKind kind;
    size_t offset; // of the member in productInfo_str
};

// Every field of the record (29).
const std::vector<RecordField> &recordFields();

// The value of the index-th field of record; one of the three holds it.
struct FieldValue {
    FieldKind kind;
    const char *text; // FieldKind::text: NULL for an unset text
    int32_t integer;
    double real;
};
FieldValue fieldValue(const productInfo_str &record, size_t index);

// Whether two values of one field are the same (NaN equal to NaN).
bool sameValue(const FieldValue &a, const FieldValue &b);

// A value as the text output shows it: a text quoted ("(null)" unset), a
// number in the shortest form that reads back the same.
std::string shownValue(const FieldValue &value);

// One thing the CF call finds a record cannot say right.
struct CfProblem {
    std::string name; // "fill_in_range" (zoracat_cf_problem_name)
    std::string text; // worded with the record's numbers (zoracat_cf_problem_text)
};

// The CF problems of a record read with its number, in the order of their
// bits; none for a numbered pair read without one, nor for a type the CF
// call does not know (the check reports that).
std::vector<CfProblem> cfProblems(const productInfo_str &record);

// ---- an opened data root --------------------------------------------------------

class OpenedRoot {
public:
    // Opens the data root (reads its catalogue); opened() says whether it
    // could be, openError() why not.
    explicit OpenedRoot(std::string path);
    ~OpenedRoot();
    OpenedRoot(const OpenedRoot &) = delete;
    OpenedRoot &operator=(const OpenedRoot &) = delete;

    bool opened() const { return handle_ != nullptr; }
    const std::string &openError() const { return openError_; }
    const std::string &path() const { return path_; }
    zoracat_root *handle() const { return handle_; }

    // file relative to the data root; a failure as "FILE:LINE: TEXT".
    std::string relative(const std::string &file) const { return pathInRoot(path_, file); }
    std::string errorLine(const zoracat_error &error) const { return rootErrorLine(path_, error); }

private:
    std::string path_;
    zoracat_root *handle_ = nullptr;
    std::string openError_;
};

// ---- the catalogue ------------------------------------------------------------

// One pair of the walk, read without a number.
struct CataloguePair {
    std::string templateName;        // its full name, or "Rrs_<wave>" for a numbered pair
    std::string descriptionTemplate; // "Remote sensing reflectance at <wave> nm"
    bool byWavelength;               // numbered by wavelength: a sensor asks for it once per band in its region
    Record record;
};

struct CatalogueWalk {
    std::vector<CataloguePair> pairs; // every pair before a faulty entry
    std::string error;                // why the walk stopped early, "" when it did not
};
CatalogueWalk walkCatalogue(const OpenedRoot &root);

// ---- sensors --------------------------------------------------------------------

// A name that a run for a sensor can ask for, with the record it gets.
struct AskableName {
    std::string name;
    std::string templateName; // "Rrs_<wave>" for a wavelength-numbered name, else the name
    int32_t wavelength;       // the number of a wavelength-numbered name, else -1
    // Where its fingerprint lies in its SensorFacts' fingerprints: every
    // field of its record, so that equal records have equal fingerprints.
    size_t fingerprintAt = 0, fingerprintSize = 0;
    // The record, when kept (a band- or integer-numbered template's is its
    // first pair's, read without a number, with its description template).
    std::optional<Record> record;
    std::vector<CfProblem> cfProblems; // when asked for (NameDetail)
};

struct AliasFact {
    std::string alias, fullName, prefix, suffix;
    std::string file; // relative to the data root: the file whose entry wins
};

// One per-band array, by the name zoracat_bands_array takes.
struct BandArray {
    std::string name;
    bool integer;
    std::vector<double> values; // one per band a reader sees
};

struct SensorBands {
    std::string file; // relative to the data root; "" when the sensor has no band file
    int32_t reflective = 0, visible = 0, emissive = 0;
    int32_t total = 0;                // the bands a reader sees
    std::vector<int32_t> wavelengths; // "iwave"
    std::vector<BandArray> arrays;    // each array once ("Lambda" is "iwave")
    const BandArray *array(const std::string &name) const;
};

struct SensorFacts {
    int32_t sensorId = -1;
    std::string sensor;
    SensorBands bands;
    std::vector<AskableName> names; // in the order zoracat_product_names gives them, each once
    std::vector<AliasFact> aliases; // by alias name
    std::string fingerprints;       // the names' fingerprints, one after another (one buffer, not one each)
    std::string_view fingerprint(const AskableName &name) const {
        return std::string_view(fingerprints).substr(name.fingerprintAt, name.fingerprintSize);
    }
    std::string error;              // what could not be read ("" when all was): names and bands may be partial
};

// The sensors of the registry that have a band file in the data root (one
// that loads or not), by sensor ID.
std::vector<int32_t> sensorsWithBandFile(const OpenedRoot &root);

// Everything about one sensor.  walk: gives the root's walk, asked only
// for a sensor without a band file, which asks for the names that need no
// band.
// What sensorFacts keeps of each name beyond its fingerprint: its record
// (else only a template's), its CF problems (else none: equal fingerprints
// say equal problems, so diff asks for those of a changed record only).
struct NameDetail {
    bool records;
    bool cfProblems;
};
SensorFacts sensorFacts(const OpenedRoot &root, int32_t sensorId, const std::function<const CatalogueWalk &()> &walk,
                        NameDetail detail);

// The record of a name that sensorFacts gave for root and sensorId: the
// kept one, or the lookup's again.
Record recordOf(const OpenedRoot &root, int32_t sensorId, const AskableName &name);

// ---- keywords -------------------------------------------------------------------

struct KeywordSuite {
    std::string name;
    std::vector<std::string> keywords;
};

struct KeywordFacts {
    bool fileFound = false;            // common/GCMDKeywords.xml is there
    std::vector<KeywordSuite> suites;  // every suite a call can find, in file order
    std::string error;                 // a keyword file that cannot be read or used
};
KeywordFacts keywordFacts(const OpenedRoot &root);

// ---- the check ------------------------------------------------------------------

struct CheckFinding {
    std::string file; // relative to the data root
    size_t line;      // 0 where none applies
    std::string severity; // "note", "warning" or "error"
    std::string message;
    std::string product; // the pair it is about (its full name or template), "" for none
    uint32_t cfProblem;  // a finding of the CF rule: its ZORACAT_CF_* bit; 0 for every other finding
};

struct CheckFacts {
    std::vector<CheckFinding> findings; // in the order zoracat check prints them
    std::string error;                  // a root the check cannot read at all ("" when it could)
};

// What zoracat check finds in the data root, with units tested by units (a
// test that may be shared by checks on several threads, units.h).
CheckFacts checkFindings(const std::string &dataRoot, const zoracat_units_test *units);

} // namespace zoracat_tool
