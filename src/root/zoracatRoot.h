// The data-root handle interface's internals: what one opened data root
// holds, and the few things beyond the C calls that the command-line tool
// asks of a root (where an alias comes from, which alias a lookup applied,
// which band files were tried).
//
// A root's data is read on first need, once (std::call_once per file or per
// sensor), and published immutable: after that, lookups, walks, band and
// keyword reads take no lock.  What a root reads is kept by the file, so
// that sensors that share a file (the shared alias file, a band file of two
// sensor IDs) see one reading of it.  Nothing here prints, exits or touches the
// process-wide state of the process-wide calls.
#pragma once

#include "zoracat.h"

#include "rules/aliasFile.h"
#include "rules/catalogueIndex.h"
#include "rules/catalogueReading.h"
#include "rules/nameListing.h"
#include "rules/sensorFile.h"
#include "rules/sensorRegistry.h"
#include "rules/xmlFile.h"

#include <pugixml.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zoracat {

// An alias as a sensor sees it, with the file (as opened) whose entry won.
struct SourcedAlias {
    ProductAlias alias;
    std::string file;
};

// One alias file that was read for a sensor, with what was wrong with it
// (the process-wide loader prints the first problem; a root keeps them).
struct AliasFileRead {
    std::string path;
    std::vector<AliasFileProblem> problems;
    // There but failing the read test (skipped, as absent): the reason; the
    // file has then no problems and gives no aliases.
    std::optional<std::string> readTestFailure;
};

// The aliases one sensor ID sees: those of the files aliasFilesOfSensor
// names that exist and pass the read test, later files replacing entries of
// the same alias name whole.  files also holds those that are there but
// fail the test.
struct SensorAliases {
    std::map<std::string, SourcedAlias> byName;
    std::vector<AliasFileRead> files;
};

// A failure as a root keeps it, for the zoracat_error of every call that
// meets it again.
struct Failure {
    zoracat_status status = ZORACAT_OK;
    std::string path;
    int32_t line = 0;
    std::string message;
};

// The characteristics files one band load tried, in order, as opened; kept
// with the band slot for the root's life.
struct BandFilesTried {
    std::vector<std::string> paths;
    std::vector<const char *> texts; // into paths
};

// What a lookup applied, for a tool that explains its answer: set once the
// alias is resolved, whatever the lookup's outcome.
struct LookupDetails {
    bool viaAlias = false;
    std::string aliasName; // the name asked for
    SourcedAlias alias;    // when viaAlias
    // The same, owned by the root (when viaAlias): the alias map's entry.
    const std::string *appliedName = nullptr;
    const SourcedAlias *applied = nullptr;
    // Set when the answer depended on the sensor's bands (flags 0), found
    // or not: the files that band load tried, owned by the root.
    const BandFilesTried *bandFiles = nullptr;
};

} // namespace zoracat

// One loaded band set, immutable once published.
struct zoracat_bands {
    sensorfile::BandSet set;
    sensorfile::BandClasses classes;
    std::string path; // the file it was read from
};

struct zoracat_root {
    // ---- set by zoracat_open, then constant ----
    std::string dataRoot;
    std::string cataloguePath;
    // The catalogue is parsed in place: its names and texts point into
    // catalogueBytes (so declared before it, to outlive it), and only the
    // lines of its offsets are kept, for the lines of faults.
    std::string catalogueBytes;
    zoracat::CountedLines catalogueLines;
    pugi::xml_document catalogue;
    pugi::xml_node productsNode;

    // ---- the pair index, built by the first lookup or walk ----
    std::once_flag indexOnce;
    std::unique_ptr<catalogue::PairIndex> index;

    // Full records of indexed pairs, materialized on first need and
    // published once (compare-and-swap; the loser frees its copy).  Each
    // pair has a list of records by number (-1 for none), newest first.
    struct NumberedRecord {
        int32_t number;
        productInfo_str *record;
        NumberedRecord *next;
    };
    // Made at the first record kept, not with the index: a listing of
    // names keeps none, and would only fault their pages in.
    std::once_flag recordsOnce;
    std::unique_ptr<std::atomic<NumberedRecord *>[]> records;
    std::unique_ptr<std::atomic<int32_t>[]> recordCounts; // per pair: records kept (bounded)

    // ---- the alias and band files read, by path as opened: each read once
    // per root, whichever sensors ask for it ----
    struct AliasFile {
        std::once_flag once;
        std::optional<zoracat::AliasFileContents> contents; // none: skipped, as a missing file
    };
    struct BandFile {
        std::once_flag once;
        bool absent = false;                  // nothing at the path: a subsensor's falls back
        std::unique_ptr<zoracat_bands> bands; // null after a failure
        zoracat::Failure failure;
    };
    std::mutex filesMutex; // held only to find or add an entry of the two maps
    std::map<std::string, std::unique_ptr<AliasFile>> aliasFiles;
    std::map<std::string, std::unique_ptr<BandFile>> bandFiles;

    // ---- aliases per sensor ID: slots 0..37, then "outside the registry"
    // (shared file only), then -1 (none: a fresh process reads nothing) ----
    struct AliasSlot {
        std::once_flag once;
        zoracat::SensorAliases aliases;
        // The same as zoracat_sensor_aliases and zoracat_alias_files give
        // them, made on first need.
        std::once_flag shownOnce;
        std::vector<zoracat_alias> shown;
        std::vector<const char *> files;
        std::vector<std::string> problemTexts;
        std::vector<zoracat_alias_problem> problems;
    };
    std::array<AliasSlot, zoracat::registrySensorCount + 2> aliasSlots;

    // ---- band sets per (sensor ID, evaluation bit): the band file's ----
    struct BandSlot {
        std::once_flag once;
        const zoracat_bands *bands = nullptr; // in bandFiles; null after a failure
        zoracat::Failure failure;
        zoracat::BandFilesTried tried;
    };
    std::array<BandSlot, zoracat::registrySensorCount * 2> bandSlots;

    // ---- keywords ----
    std::once_flag keywordsOnce;
    zoracat::Failure keywordsFailure; // status OK when the file was read
    pugi::xml_document keywordDocument;
    struct Suite {
        std::string joined;
        std::vector<const char *> keywords; // into keywordDocument
    };
    std::unordered_map<std::string, Suite> suites; // suites with keywords, first of a name
    std::vector<std::string> suiteNames;            // every suite a call can find, in file order
    std::once_flag suitePointersOnce;
    std::vector<const char *> suitePointers;        // into suiteNames, for zoracat_keyword_suites

    // ---- product names per sensor ----
    struct NamesSlot {
        std::once_flag once;
        zoracat::Failure failure;
        // Each name a run for the sensor can ask for, in one text.
        catalogue::NameList list;
        std::vector<const char *> pointers; // the names of list, into its texts
        // For the visits, listed again on the first visit: with each name,
        // the pair whose record stands for it: the pair the lookup gives,
        // read with the number it matched (and the alias applied), or for a
        // template, which no lookup gives, the first pair of that template
        // read without a number.  The names are those of list: only the
        // entries are kept.
        std::once_flag entriesOnce;
        zoracat::Failure entriesFailure;
        std::vector<catalogue::ListedName> entries;
        std::vector<const zoracat::SourcedAlias *> aliases; // an entry's alias, by its place (owned by the root)
    };
    std::array<NamesSlot, zoracat::registrySensorCount> nameSlots;

    // ---- the walk's names (numbered pairs as templates), for suggestions
    // where a sensor's names cannot be listed ----
    std::once_flag templateNamesOnce;
    zoracat::Failure templateNamesFailure;
    std::vector<std::string> templateNames;

    ~zoracat_root();
};

namespace zoracat {

// What opening a data root met: the root, or why there is none, with what
// a caller needs to word the failure its own way (the process-wide load
// prints the catalogue's messages from it).
struct RootOpening {
    std::unique_ptr<zoracat_root> root; // null on failure
    std::string cataloguePath;          // the catalogue's path, as opened (empty when too long to try)
    XmlFileLoad catalogueLoad;          // the catalogue's read and parse, when it was tried
    Failure failure;                    // when root is null
};

// Opens the data root dataRoot (the text as given; the empty text stands
// for the file system's root, as the process-wide load reads it): reads
// and parses its catalogue and finds its products element.  Failures:
// ZORACAT_ERROR_ARGUMENT only for a text longer than
// catalogue::maxDataRootLength (the catalogue is then not tried),
// ZORACAT_ERROR_FILE for a catalogue that cannot be read,
// ZORACAT_ERROR_MEMORY for a parser out of storage, ZORACAT_ERROR_FORMAT
// for one that is not XML (at the line where the parser stopped) or has no
// products element.  Never prints; other storage exhaustion throws
// std::bad_alloc.
RootOpening openRoot(const std::string &dataRoot);

// The aliases sensorId sees in root, read once per root and sensor ID.
// Storage exhaustion throws std::bad_alloc.
const SensorAliases &aliasesOf(zoracat_root &root, int32_t sensorId);

// The index of root's pairs, built by the first call that needs it (once,
// whatever the threads).  Storage exhaustion throws std::bad_alloc.
const catalogue::PairIndex &pairIndexOf(zoracat_root &root);

// Copies into record the full record of the indexed pair at position (below
// pairIndexOf(root).pairs().size(), so the index is built), read with number (-1: none): from the
// root's published records, or read now and published (within a bound per
// pair).  Returns the problems of the read; with any, record is untouched and
// nothing is kept.  A read is made with reader when one is given: a reader
// that serves this root's document only and that no other thread uses (the
// process-wide calls keep one from read to read); else with one of the
// call's own, and the call is then safe from any thread.  Storage
// exhaustion throws std::bad_alloc (or ends the process, outside
// ExhaustionThrows).
catalogue::Problems copyPairRecord(zoracat_root &root, size_t position, int32_t number, productInfo_str *record,
                                   catalogue::PairReader *reader = nullptr);

// zoracat_find_product with the alias it applied.
zoracat_status findProduct(zoracat_root *root, const char *name, int32_t sensorId, productInfo_str *record,
                           zoracat_error *error, LookupDetails *details);

// The names of the suites a keyword call can find (named, the first of their
// name), in file order, with keywords or without, from the keyword file the
// root reads once; *names is owned by the root.  Fails as zoracat_keywords.
zoracat_status keywordSuiteNames(zoracat_root *root, const std::vector<std::string> **names, zoracat_error *error);

// The characteristics files that zoracat_load_bands tried for sensorId and
// flags (loading the bands, once per root, if no call has yet), in order:
// the subsensor's, where there is one, then the sensor directory's unless
// the subsensor's is there (readable or not); empty for a sensor ID without
// a data directory.  Storage exhaustion throws std::bad_alloc.
std::vector<std::string> bandFilePaths(zoracat_root &root, int32_t sensorId, int32_t flags);

// The slot of root.aliasSlots that holds sensorId's aliases.
std::size_t aliasSlotIndex(int32_t sensorId);

// The data root a call names: dataRoot, or for NULL the value of
// ZORADATAROOT; false with refused set (ZORACAT_ERROR_ARGUMENT) for "" and
// for NULL with the variable unset or empty.
bool dataRootOf(const char *dataRoot, std::string &root, Failure &refused);

// For the calls of the handle interface kept in files of their own: a
// failure into error (NULL: none), returning its status; and body run with
// storage exhaustion (and any other exception) turned into
// ZORACAT_ERROR_MEMORY, as every call of the interface runs.
zoracat_status reportFailure(zoracat_error *error, const Failure &failure);
zoracat_status runGuarded(zoracat_error *error, const std::function<zoracat_status()> &body);

} // namespace zoracat
