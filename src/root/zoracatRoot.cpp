// The data-root handle interface: zoracat_open and the calls on a root.
//
// The same rules as the process-wide calls (catalogueRules, catalogueIndex,
// aliasFile, sensorFile, keywordFile), over a root's own data: each file is
// read once per root, on first need (std::call_once), and published
// immutable, so that any number of threads read it without a lock.  Every
// described problem becomes a status and a zoracat_error; nothing prints,
// nothing exits, and record storage throws instead of ending the process
// (ExhaustionThrows), which every call turns into ZORACAT_ERROR_MEMORY.
#include "root/zoracatRoot.h"

#include "rules/catalogueRules.h"
#include "rules/lookupEngine.h"
#include "rules/dataFile.h"
#include "rules/errorText.h"
#include "rules/keywordFile.h"
#include "rules/productRecord.h"
#include "rules/textEscape.h"
#include "tamrix.h"
#include "rules/textPosition.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <set>
#include <unordered_set>

namespace {

using zoracat::Failure;

// A numbered pair keeps at most this many records by number (a host asking
// for ever new integers of an "int" pair must not grow the root without
// bound); further numbers are read afresh each time.
constexpr int32_t maxRecordsPerPair = 64;

// ---- errors ---------------------------------------------------------------

Failure failure(zoracat_status status, std::string path, int32_t line, std::string message) {
    return {status, std::move(path), line, std::move(message)};
}

// The path keeps its bytes (it names the file as opened, control
// characters included), cut to its buffer at a UTF-8 boundary; the message,
// the reason alone, is escaped as a line (so it stays one line that is safe
// to show) and cut only between whole escapes and characters.  Both are
// always terminated.
zoracat_status report(zoracat_error *error, const Failure &failure) {
    if (error != nullptr) {
        error->status = failure.status;
        error->line = failure.line;
        zoracat::copyBounded(error->path, sizeof error->path, failure.path, false);
        zoracat::escapeInto(error->message, sizeof error->message,
                            failure.message.empty() ? std::string("failed") : failure.message,
                            zoracat::TextForm::line);
    }
    return failure.status;
}

zoracat_status report(zoracat_error *error, zoracat_status status, const std::string &message,
                      const std::string &path = "", int32_t line = 0) {
    return report(error, failure(status, path, line, message));
}

zoracat_status outOfMemory(zoracat_error *error) {
    return report(error, ZORACAT_ERROR_MEMORY, "out of memory");
}

zoracat_status nullArgument(zoracat_error *error, const char *what) {
    return report(error, ZORACAT_ERROR_ARGUMENT, std::string(what) + " is NULL");
}

std::string decimal(long long value) {
    char text[32];
    snprintf(text, sizeof text, "%lld", value);
    return text;
}

// Runs a call's body with record storage that throws, turning exhaustion
// (and any other exception) into ZORACAT_ERROR_MEMORY.
template <typename Body> zoracat_status guarded(zoracat_error *error, Body body) {
    try {
        ExhaustionThrows throwing;
        return body();
    } catch (const std::bad_alloc &) {
        return outOfMemory(error);
    } catch (const std::exception &other) {
        // No exception may leave a C call: a length past what a string holds
        // or a thread resource that cannot be had is storage too.
        return report(error, ZORACAT_ERROR_MEMORY, std::string("out of resources: ") + other.what());
    }
}

// ---- files ----------------------------------------------------------------

// An XML data file that could not be read (absent, not a regular file,
// too large, ...): why, from the data-file reader.
Failure fileFailure(const zoracat::XmlFileLoad &load, const std::string &path) {
    return failure(ZORACAT_ERROR_FILE, path, 0, load.fileReason);
}

// The 1-based line of a byte offset of text; 0 when the offset is unknown.
int32_t lineAt(std::string_view text, std::ptrdiff_t offset) {
    if (offset < 0 || static_cast<size_t>(offset) > text.size())
        return 0;
    zoracat::LineCounter lines;
    for (std::ptrdiff_t i = 0; i < offset; i++)
        lines.add(text[static_cast<size_t>(i)]);
    return static_cast<int32_t>(lines.position().line);
}

// A parse failure: ZORACAT_ERROR_FORMAT at the line where the parser stopped.
Failure parseFailure(const pugi::xml_parse_result &result, std::string_view text, const std::string &path) {
    return failure(ZORACAT_ERROR_FORMAT, path, lineAt(zoracat::offsetText(result, text), result.offset),
                   std::string("not well-formed XML: ") + result.description());
}

// ---- the catalogue ----------------------------------------------------------

Failure catalogueFailure(const zoracat_root &root, const std::string &description, pugi::xml_node node) {
    return failure(ZORACAT_ERROR_FORMAT, root.cataloguePath, lineAt(root.catalogueText, node.offset_debug()),
                   description);
}

struct RecordRelease {
    void operator()(productInfo_str *record) const { freeProductInfo(record); }
};
using OwnedRecord = std::unique_ptr<productInfo_str, RecordRelease>;

const catalogue::PairIndex &indexOf(zoracat_root &root) { return zoracat::pairIndexOf(root); }

// Fills record with the full record of the indexed pair at position, read
// with number (see zoracat::copyPairRecord).
bool deliverPair(zoracat_root &root, size_t position, int32_t number, productInfo_str *record, Failure &failed) {
    catalogue::Problems problems = zoracat::copyPairRecord(root, position, number, record);
    if (!problems.empty()) {
        failed = catalogueFailure(root, catalogue::describeProblem(problems.front()), problems.front().node);
        return false;
    }
    return true;
}

// ---- aliases ----------------------------------------------------------------

size_t aliasSlotOf(int32_t sensorId) {
    if (sensorId == -1)
        return zoracat::registrySensorCount + 1; // a fresh process's alias map is that of sensor -1: empty
    if (zoracat::isRegistrySensor(sensorId))
        return static_cast<size_t>(sensorId);
    return zoracat::registrySensorCount; // outside the registry: the shared file only
}

// The entry of path in one of the root's maps of files read, added when new.
template <typename File>
File &fileEntry(zoracat_root &root, std::map<std::string, std::unique_ptr<File>> &files, const std::string &path) {
    std::lock_guard<std::mutex> lock(root.filesMutex);
    std::unique_ptr<File> &entry = files[path];
    if (entry == nullptr)
        entry = std::make_unique<File>();
    return *entry;
}

// The alias file at path as the root read it, once.
const std::optional<zoracat::AliasFileContents> &aliasFileOf(zoracat_root &root, const std::string &path) {
    zoracat_root::AliasFile &file = fileEntry(root, root.aliasFiles, path);
    std::call_once(file.once, [&] { file.contents = zoracat::readReadableAliasFile(path); });
    return file.contents;
}

void readAliases(zoracat_root &root, int32_t sensorId, zoracat::SensorAliases &aliases) {
    aliases = zoracat::SensorAliases(); // after an attempt that ran out of memory
    for (const std::string &file : zoracat::aliasFilesOfSensor(sensorId)) {
        // As the process-wide loader: a path that would not fit its buffer,
        // and a file that is missing or fails the read test, are skipped.
        std::string path = root.dataRoot + "/" + file;
        if (path.size() >= zoracat::pathBufferSize)
            continue;
        const std::optional<zoracat::AliasFileContents> &contents = aliasFileOf(root, path);
        if (!contents) {
            if (std::optional<std::string> failure = zoracat::aliasFileReadTestFailure(path))
                aliases.files.push_back({path, {}, std::move(failure)});
            continue;
        }
        zoracat::AliasMap entries;
        zoracat::applyAliasEntries(contents->entries, entries);
        for (auto &entry : entries)
            aliases.byName[entry.first] = {std::move(entry.second), path};
        aliases.files.push_back({path, contents->problems, std::nullopt});
    }
}

// ---- bands --------------------------------------------------------------------

// The files a load at location tried, the one opened (or failed) last: the
// sensor directory's file is tried only when the subsensor's is absent.
void recordFilesTried(const sensorfile::SensorFileLocation &location, const std::string &openedPath,
                      zoracat::BandFilesTried &tried) {
    tried = zoracat::BandFilesTried(); // after an attempt that ran out of memory
    if (!location.subsensorPath.empty())
        tried.paths.push_back(location.subsensorPath);
    if (location.subsensorPath.empty() || openedPath != location.subsensorPath)
        tried.paths.push_back(location.sensorPath);
    for (const std::string &path : tried.paths)
        tried.texts.push_back(path.c_str());
}

// Loads the one band file at path into slot.
void loadBandFile(const std::string &path, bool pathFits, zoracat_root::BandFile &slot) {
    sensorfile::SensorFileLocation location;
    location.hasSensorDir = true;
    location.sensorPath = path;
    location.sensorPathFits = pathFits;
    sensorfile::OpenedSensorFile opened = sensorfile::openSensorFile(location);
    std::unique_ptr<FILE, int (*)(FILE *)> file(opened.file, fclose); // nothing to close when none opened
    if (file == nullptr) {
        slot.absent = opened.status == zoracat::DataFile::Status::absent;
        // The reader's own reason: errno no longer tells which file failed
        // or why (a FIFO or a directory fails no call).
        slot.failure = failure(ZORACAT_ERROR_FILE, opened.path, 0, opened.reason);
        return;
    }
    int32_t noCountLine = 0;
    sensorfile::BandSetLoad load = sensorfile::loadBandSet(file.get(), [&](const sensorfile::Finding &finding) {
        if (finding.kind == sensorfile::Finding::Kind::FirstNbandsBelowOne ||
            finding.kind == sensorfile::Finding::Kind::FirstNbandsOutOfRange)
            noCountLine = finding.lineNumber;
    });
    switch (load.failure) {
    case sensorfile::BandSetLoad::Failure::NoBandCount:
        slot.failure = failure(ZORACAT_ERROR_FORMAT, opened.path, noCountLine,
                               noCountLine == 0 ? "no \"Nbands\" line"
                                                : "the first \"Nbands\" count is below 1 or outside the 32-bit range");
        return;
    case sensorfile::BandSetLoad::Failure::Storage:
        if (load.requestedBands > sensorfile::maxBandCount) {
            slot.failure = failure(ZORACAT_ERROR_FORMAT, opened.path, 0,
                                   "\"Nbands\" is " + decimal(load.requestedBands) + ", more than the " +
                                       decimal(sensorfile::maxBandCount) + " bands the library accepts");
            return;
        }
        throw std::bad_alloc(); // not kept: a later call tries again
    case sensorfile::BandSetLoad::Failure::None:
        break;
    }
    auto bands = std::make_unique<zoracat_bands>();
    bands->set = std::move(*load.bands);
    bands->classes = sensorfile::classifyBands(bands->set.iwave.get(), bands->set.bandCount);
    bands->path = opened.path;
    slot.bands = std::move(bands);
}

Failure noSensorDirectory(int32_t sensorId) {
    return failure(ZORACAT_ERROR_ARGUMENT, "", 0, "can't find sensor directory for ID " + decimal(sensorId));
}

// The band slot of (sensorId, evaluation bit of flags), its load made once
// per root; null for a sensor ID without a data directory.
const zoracat_root::BandSlot *loadedBandSlot(zoracat_root &root, int32_t sensorId, int32_t flags) {
    if (!zoracat::isRegistrySensor(sensorId))
        return nullptr;
    bool evaluation = (flags & sensorfile::evaluationFlag) != 0;
    zoracat_root::BandSlot &slot = root.bandSlots[static_cast<size_t>(sensorId) * 2 + (evaluation ? 1 : 0)];
    // The paths are made only for the one load.  The subsensor's file first,
    // the sensor directory's only when it is absent (as openSensorFile
    // decides), each read once per root, whichever sensor ID asks first.
    std::call_once(slot.once, [&] {
        const sensorfile::SensorFileLocation location =
            sensorfile::locateSensorFile(root.dataRoot.c_str(), sensorId, flags);
        zoracat_root::BandFile *file = nullptr;
        const std::string *path = &location.subsensorPath;
        auto loaded = [&](const std::string &at, bool fits) -> zoracat_root::BandFile & {
            zoracat_root::BandFile &entry = fileEntry(root, root.bandFiles, at);
            std::call_once(entry.once, [&] { loadBandFile(at, fits, entry); });
            return entry;
        };
        if (!location.subsensorPath.empty()) {
            file = &loaded(location.subsensorPath, location.subsensorPathFits);
            if (file->absent)
                file = nullptr;
        }
        if (file == nullptr) {
            path = &location.sensorPath;
            file = &loaded(location.sensorPath, location.sensorPathFits);
        }
        recordFilesTried(location, *path, slot.tried);
        slot.bands = file->bands.get();
        slot.failure = file->failure;
    });
    return &slot;
}

// The files tried by the lookup's band load (flags 0) of sensorId, once it
// was made; null for a sensor ID without a data directory.
const zoracat::BandFilesTried *bandFilesTriedOf(zoracat_root &root, int32_t sensorId) {
    const zoracat_root::BandSlot *slot = loadedBandSlot(root, sensorId, 0);
    return slot != nullptr ? &slot->tried : nullptr;
}

// The band set of (sensorId, evaluation bit of flags), loaded once per root.
const zoracat_bands *bandsOf(zoracat_root &root, int32_t sensorId, int32_t flags, Failure &failed) {
    const zoracat_root::BandSlot *slot = loadedBandSlot(root, sensorId, flags);
    if (slot == nullptr) {
        failed = noSensorDirectory(sensorId);
        return nullptr;
    }
    if (slot->bands == nullptr)
        failed = slot->failure;
    return slot->bands;
}

// ---- keywords ---------------------------------------------------------------------

void loadKeywords(zoracat_root &root) {
    root.suites.clear(); // after an attempt that ran out of memory
    root.suiteNames.clear();
    std::string path = root.dataRoot + zoracat::keywordFileRelativePath;
    std::string text;
    const zoracat::XmlFileLoad load = zoracat::loadXmlFile(root.keywordDocument, path, &text);
    if (load.fileStatus != zoracat::DataFile::Status::ok) {
        root.keywordsFailure = fileFailure(load, path);
        return;
    }
    if (!load.parse) {
        if (load.parse.status == pugi::status_out_of_memory)
            throw std::bad_alloc(); // no failure kept: a later call tries again
        root.keywordsFailure = parseFailure(load.parse, text, path);
        return;
    }
    pugi::xml_node suitesRoot = zoracat::findKeywordSuitesRoot(root.keywordDocument);
    if (!suitesRoot) {
        root.keywordsFailure = failure(ZORACAT_ERROR_FORMAT, path, 0, "could not find GCMDKeywords tag");
        return;
    }
    for (const zoracat::KeywordSuiteListing &listing : zoracat::listKeywordSuites(suitesRoot, text)) {
        if (!listing.named || listing.duplicate)
            continue;
        root.suiteNames.push_back(listing.name);
        const pugi::xml_node suite = listing.node; // the first of its name: the one the lookup finds
        zoracat_root::Suite entry;
        if (!zoracat::joinSuiteKeywords(suite, entry.joined))
            continue; // a suite without keywords gives nothing
        entry.keywords = zoracat::suiteKeywordTexts(suite);
        root.suites.emplace(listing.name, std::move(entry));
    }
}

// Reads the root's keyword file once; false with failed set when it cannot.
bool keywordsLoaded(zoracat_root &root, Failure &failed) {
    std::call_once(root.keywordsOnce, [&root] { loadKeywords(root); });
    if (root.keywordsFailure.status == ZORACAT_OK)
        return true;
    failed = root.keywordsFailure;
    return false;
}

const zoracat_root::Suite *suiteOf(zoracat_root &root, const char *suite, Failure &failed) {
    if (!keywordsLoaded(root, failed))
        return nullptr;
    auto found = root.suites.find(suite);
    if (found == root.suites.end()) {
        failed = failure(ZORACAT_NOT_FOUND, "", 0, std::string("no keyword suite \"") + suite + "\" with keywords");
        return nullptr;
    }
    return &found->second;
}

// ---- the lookup -------------------------------------------------------------------

// The pair a lookup of search (a full name, any alias already applied) for
// sensorId gives, by the one candidate loop: the candidates in file order,
// the band question for those that need it, the first match wins.  OK with
// *found set, NOT_FOUND, or a failure (failed set; asked is the name as the
// caller gave it, for the message).  *askedBands tells whether the sensor's
// bands were asked for.
zoracat_status firstMatch(zoracat_root &root, const std::string &search, int32_t sensorId, const char *asked,
                          catalogue::PairIndex::Candidate &found, Failure &failed, bool *askedBands = nullptr) {
    catalogue::IndexCandidates candidates(indexOf(root), search);
    const catalogue::LookupResult result = catalogue::findFirstMatch(candidates, [&](int32_t wavelength) {
        const zoracat_bands *bands = bandsOf(root, sensorId, 0, failed);
        if (askedBands != nullptr)
            *askedBands = true;
        if (bands == nullptr)
            return catalogue::BandAnswer::cannotTell;
        return sensorfile::bandsHoldWavelength(bands->set.iwave.get(), sensorfile::lookupBandCount(bands->classes),
                                               wavelength)
                   ? catalogue::BandAnswer::hasBand
                   : catalogue::BandAnswer::noBand;
    });
    using Outcome = catalogue::LookupResult::Outcome;
    switch (result.outcome) {
    case Outcome::found:
        found = {result.pair.position, {catalogue::NameTest::Outcome::match, result.number}};
        return ZORACAT_OK;
    case Outcome::cannotTell: {
        if (failed.status == ZORACAT_ERROR_FORMAT) // the file is there but cannot be used
            failed.status = ZORACAT_ERROR_FILE;
        const char *sensorName = sensorId2SensorName(sensorId);
        failed.message = "cannot tell whether " +
                         (sensorName != nullptr ? std::string(sensorName) : "sensor ID " + decimal(sensorId)) +
                         " has a band at " + decimal(result.number) + " nm for " + asked + ": " + failed.message;
        return failed.status;
    }
    case Outcome::fault:
        failed = catalogueFailure(root, catalogue::describeCursorFault(*result.fault), result.fault->node);
        return failed.status;
    case Outcome::notFound:
        break;
    }
    failed = failure(ZORACAT_NOT_FOUND, "", 0, std::string("no product \"") + asked + "\" for sensor ID " + decimal(sensorId));
    return ZORACAT_NOT_FOUND;
}

// ---- product names ----------------------------------------------------------------

// Lists the names without making a record: each pair is read once, into a
// borrowed record (whose problems are the walk's), and each name is given
// the pair the lookup gives it by the candidate loop alone.
void listProductNames(zoracat_root &root, int32_t sensorId, zoracat_root::NamesSlot &slot) {
    const catalogue::PairIndex &index = indexOf(root);
    const zoracat::SensorAliases &aliases = zoracat::aliasesOf(root, sensorId);
    std::unordered_set<std::string> seen; // a wavelength name is listed once, for the first pair that has it
    std::unordered_map<std::string, size_t> firstOfTemplate;
    catalogue::PairReader reader;
    std::string name;
    slot.listed.reserve(index.pairs().size());
    seen.reserve(index.pairs().size());
    // Adds name, for the pair the lookup gives it (a template: its first
    // pair); false when it is to be left out or the listing fails.
    auto add = [&](size_t position, bool wavelengthName) {
        auto alias = aliases.byName.find(name);
        const zoracat::SourcedAlias *applied = alias != aliases.byName.end() ? &alias->second : nullptr;
        catalogue::PairIndex::Candidate found{};
        Failure failed;
        zoracat_status status =
            firstMatch(root, applied != nullptr ? applied->alias.name : name, sensorId, name.c_str(), found, failed);
        if (status == ZORACAT_OK) {
            slot.listed.push_back({name, found.position, found.test.number, false, applied});
            return true;
        }
        if (status != ZORACAT_NOT_FOUND) {
            slot.failure = failed;
            return false;
        }
        if (!wavelengthName) // a template (or a name an alias takes elsewhere): its first pair stands for it
            slot.listed.push_back({name, firstOfTemplate.try_emplace(name, position).first->second, -1, true, nullptr});
        return true;
    };
    for (size_t position = 0; position < index.pairs().size(); position++) {
        const catalogue::PairIndex::Pair &pair = index.pairs()[position];
        catalogue::Problems problems = reader.read(pair.nodes.productNode, pair.nodes.algorithmNode, -1);
        if (!problems.empty()) {
            slot.failure = catalogueFailure(root, catalogue::describeProblem(problems.front()), problems.front().node);
            return;
        }
        const productInfo_str &record = reader.record();
        if (catalogue::numberingOf(record.paramDesignator) != catalogue::Numbering::wavelength) {
            name = catalogue::templateProductName(record);
            firstOfTemplate.try_emplace(name, position);
            if (!add(position, false))
                return;
            continue;
        }
        const zoracat_bands *bands = bandsOf(root, sensorId, 0, slot.failure);
        if (bands == nullptr)
            return;
        const int32_t *wavelengths = bands->set.iwave.get();
        const int32_t bandCount = sensorfile::lookupBandCount(bands->classes);
        for (int32_t band = 0; band < bandCount; band++) {
            const int32_t wavelength = wavelengths[band];
            if (wavelength < record.paramWaveMin || wavelength > record.paramWaveMax)
                continue;
            name = catalogue::numberedProductName(record, wavelength);
            if (!seen.insert(name).second)
                continue;
            if (!add(position, true))
                return;
        }
    }
    if (index.fault()) {
        slot.failure = catalogueFailure(root, catalogue::describeCursorFault(*index.fault()), index.fault()->node);
        return;
    }
    slot.pointers.reserve(slot.listed.size());
    for (const zoracat::ListedName &listed : slot.listed)
        slot.pointers.push_back(listed.name.c_str());
}

} // namespace

// ---- the internal interface -------------------------------------------------------

namespace zoracat {

const catalogue::PairIndex &pairIndexOf(zoracat_root &root) {
    std::call_once(root.indexOnce, [&root] {
        auto index = std::make_unique<catalogue::PairIndex>(root.productsNode);
        size_t pairs = index->pairs().size();
        root.records = std::make_unique<std::atomic<zoracat_root::NumberedRecord *>[]>(pairs);
        root.recordCounts = std::make_unique<std::atomic<int32_t>[]>(pairs);
        root.index = std::move(index);
    });
    return *root.index;
}

catalogue::Problems copyPairRecord(zoracat_root &root, size_t position, int32_t number, productInfo_str *record,
                                   catalogue::PairReader *reader) {
    std::atomic<zoracat_root::NumberedRecord *> &head = root.records[position];
    for (auto *kept = head.load(std::memory_order_acquire); kept != nullptr; kept = kept->next)
        if (kept->number == number) {
            copyProductInfo(record, kept->record);
            return {};
        }
    const catalogue::PairIndex::Pair &pair = root.index->pairs()[position];
    std::optional<catalogue::PairReader> ownReader;
    if (reader == nullptr)
        reader = &ownReader.emplace();
    catalogue::Problems problems = reader->read(pair.nodes.productNode, pair.nodes.algorithmNode, number);
    if (!problems.empty())
        return problems;
    // Counted only below the cap, so that the count cannot wrap however many
    // reads come after it is reached.
    std::atomic<int32_t> &count = root.recordCounts[position];
    if (count.load(std::memory_order_relaxed) >= maxRecordsPerPair ||
        count.fetch_add(1, std::memory_order_relaxed) >= maxRecordsPerPair) {
        copyProductInfo(record, &reader->record());
        return {};
    }
    // Zero-filled record storage is a record without texts, to copy into.
    OwnedRecord algorithm(static_cast<productInfo_str *>(recordStorage(sizeof(productInfo_str), "productInfo")));
    copyProductInfo(algorithm.get(), &reader->record());
    copyProductInfo(record, algorithm.get());
    auto *kept = new zoracat_root::NumberedRecord{number, algorithm.release(), head.load(std::memory_order_relaxed)};
    // Two threads may publish the same number at once: the list then holds
    // it twice, which costs one record and changes no answer.
    while (!head.compare_exchange_weak(kept->next, kept, std::memory_order_release, std::memory_order_relaxed)) {
    }
    return {};
}

const SensorAliases &aliasesOf(zoracat_root &root, int32_t sensorId) {
    zoracat_root::AliasSlot &slot = root.aliasSlots[aliasSlotOf(sensorId)];
    std::call_once(slot.once, [&] {
        if (sensorId != -1)
            readAliases(root, sensorId, slot.aliases);
    });
    return slot.aliases;
}

std::vector<std::string> bandFilePaths(zoracat_root &root, int32_t sensorId, int32_t flags) {
    ExhaustionThrows throwing;
    const zoracat_root::BandSlot *slot = loadedBandSlot(root, sensorId, flags);
    return slot != nullptr ? slot->tried.paths : std::vector<std::string>();
}

zoracat_status findProduct(zoracat_root *root, const char *name, int32_t sensorId, productInfo_str *record,
                           zoracat_error *error, LookupDetails *details) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (name == nullptr)
        return nullArgument(error, "the product name");
    if (record == nullptr)
        return nullArgument(error, "the record");
    return guarded(error, [&]() -> zoracat_status {
        const SensorAliases &aliases = aliasesOf(*root, sensorId);
        const std::string asked(name);
        auto alias = aliases.byName.find(asked);
        const SourcedAlias *applied = alias != aliases.byName.end() ? &alias->second : nullptr;
        const std::string &search = applied != nullptr ? applied->alias.name : asked;
        if (details != nullptr) {
            *details = LookupDetails();
            details->viaAlias = applied != nullptr;
            details->aliasName = applied != nullptr ? name : "";
            details->alias = applied != nullptr ? *applied : SourcedAlias();
            details->appliedName = applied != nullptr ? &alias->first : nullptr;
            details->applied = applied;
        }

        Failure failed;
        catalogue::PairIndex::Candidate found{};
        bool askedBands = false;
        zoracat_status status = firstMatch(*root, search, sensorId, name, found, failed, &askedBands);
        if (details != nullptr && askedBands)
            details->bandFiles = bandFilesTriedOf(*root, sensorId);
        if (status != ZORACAT_OK)
            return report(error, failed);
        if (!deliverPair(*root, found.position, found.test.number, record, failed))
            return report(error, failed);
        if (applied != nullptr)
            zoracat::applyAliasNames(*record, applied->alias);
        return ZORACAT_OK;
    });
}

zoracat_status keywordSuiteNames(zoracat_root *root, const std::vector<std::string> **names, zoracat_error *error) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (names == nullptr)
        return nullArgument(error, "an output pointer");
    return guarded(error, [&]() -> zoracat_status {
        Failure failed;
        if (!keywordsLoaded(*root, failed))
            return report(error, failed);
        *names = &root->suiteNames;
        return ZORACAT_OK;
    });
}

std::size_t aliasSlotIndex(int32_t sensorId) { return aliasSlotOf(sensorId); }

bool dataRootOf(const char *dataRoot, std::string &root, Failure &refused) {
    if (dataRoot == nullptr) {
        const char *fromEnvironment = getenv("ZORADATAROOT");
        if (fromEnvironment == nullptr || fromEnvironment[0] == '\0') {
            refused = failure(ZORACAT_ERROR_ARGUMENT, "", 0,
                              "no data root given and ZORADATAROOT environment variable is not defined");
            return false;
        }
        root = fromEnvironment;
    } else if (dataRoot[0] == '\0') {
        refused = failure(ZORACAT_ERROR_ARGUMENT, "", 0, "the data root is the empty text");
        return false;
    } else {
        root = dataRoot;
    }
    return true;
}

zoracat_status reportFailure(zoracat_error *error, const Failure &failure) { return report(error, failure); }

zoracat_status runGuarded(zoracat_error *error, const std::function<zoracat_status()> &body) {
    return guarded(error, body);
}

RootOpening openRoot(const std::string &dataRoot) {
    RootOpening opening;
    if (dataRoot.size() > catalogue::maxDataRootLength) {
        // A cut path could name another file: the text is refused whole.
        opening.failure = failure(ZORACAT_ERROR_ARGUMENT, "", 0,
                                  "the data root is " + decimal(static_cast<long long>(dataRoot.size())) +
                                      " characters long, more than the " +
                                      decimal(static_cast<long long>(catalogue::maxDataRootLength)) +
                                      " that the product XML file path allows");
        return opening;
    }
    auto root = std::make_unique<zoracat_root>();
    root->dataRoot = dataRoot;
    root->cataloguePath = dataRoot + catalogue::catalogueRelativePath;
    opening.cataloguePath = root->cataloguePath;
    const std::string &path = root->cataloguePath;
    opening.catalogueLoad = loadXmlFile(root->catalogue, path, &root->catalogueText);
    const XmlFileLoad &load = opening.catalogueLoad;
    if (load.fileStatus != DataFile::Status::ok) {
        opening.failure = fileFailure(load, path);
        return opening;
    }
    if (!load.parse) {
        // The process-wide load words a parser out of storage as any other
        // parse failure; the handle interface reports it as exhaustion.
        if (load.parse.status == pugi::status_out_of_memory)
            opening.failure = failure(ZORACAT_ERROR_MEMORY, "", 0, "out of memory");
        else
            opening.failure = parseFailure(load.parse, root->catalogueText, path);
        return opening;
    }
    root->productsNode = root->catalogue.child("products");
    if (!root->productsNode) {
        opening.failure = failure(ZORACAT_ERROR_FORMAT, path, 0, "could not find products tag");
        return opening;
    }
    opening.root = std::move(root);
    return opening;
}

} // namespace zoracat

zoracat_root::~zoracat_root() {
    if (index == nullptr)
        return;
    for (size_t position = 0; position < index->pairs().size(); position++)
        for (NumberedRecord *kept = records[position].load(); kept != nullptr;) {
            NumberedRecord *next = kept->next;
            freeProductInfo(kept->record);
            delete kept;
            kept = next;
        }
}

// ---- the C interface ------------------------------------------------------------

zoracat_root *zoracat_open(const char *dataRoot, zoracat_error *error) {
    zoracat_root *opened = nullptr;
    guarded(error, [&]() -> zoracat_status {
        std::string rootPath;
        Failure refused;
        if (!zoracat::dataRootOf(dataRoot, rootPath, refused))
            return report(error, refused);
        zoracat::RootOpening opening = zoracat::openRoot(rootPath);
        if (!opening.root)
            return report(error, opening.failure);
        opened = opening.root.release();
        return ZORACAT_OK;
    });
    return opened;
}

void zoracat_close(zoracat_root *root) { delete root; }

const char *zoracat_root_path(const zoracat_root *root) { return root != nullptr ? root->dataRoot.c_str() : nullptr; }

size_t zoracat_error_text(const zoracat_error *error, char *text, size_t size) {
    std::string line;
    if (error != nullptr) {
        try {
            line = zoracat::errorLine(std::string_view(error->path, strnlen(error->path, sizeof error->path)),
                                      error->line,
                                      std::string_view(error->message, strnlen(error->message, sizeof error->message)));
        } catch (const std::bad_alloc &) {
            line.clear();
        }
    }
    if (text != nullptr && size > 0)
        zoracat::copyBounded(text, size, line, false);
    return line.size();
}

zoracat_status zoracat_find_product(zoracat_root *root, const char *name, int32_t sensorId, productInfo_str *record,
                                    zoracat_error *error) {
    // An ID outside the registry is refused as the other calls on a root
    // refuse it (the process-wide lookup takes it); -1 is no sensor at all.
    if (sensorId != -1 && !zoracat::isRegistrySensor(sensorId))
        return report(error, noSensorDirectory(sensorId));
    return zoracat::findProduct(root, name, sensorId, record, error, nullptr);
}

zoracat_status zoracat_find_product_details(zoracat_root *root, const char *name, int32_t sensorId,
                                            productInfo_str *record, zoracat_lookup_details *details,
                                            zoracat_error *error) {
    if (sensorId != -1 && !zoracat::isRegistrySensor(sensorId))
        return report(error, noSensorDirectory(sensorId));
    if (details == nullptr)
        return zoracat::findProduct(root, name, sensorId, record, error, nullptr);
    *details = zoracat_lookup_details();
    zoracat::LookupDetails found;
    zoracat_status status = zoracat::findProduct(root, name, sensorId, record, error, &found);
    if (found.applied != nullptr) {
        details->alias = found.appliedName->c_str();
        details->aliasTarget = found.applied->alias.name.c_str();
        details->aliasFile = found.applied->file.c_str();
    }
    if (found.bandFiles != nullptr) {
        details->bandFiles = found.bandFiles->texts.data();
        details->bandFileCount = found.bandFiles->texts.size();
    }
    return status;
}

zoracat_status zoracat_pair_count(zoracat_root *root, size_t *count, zoracat_error *error) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (count == nullptr)
        return nullArgument(error, "the count");
    return guarded(error, [&]() -> zoracat_status {
        const catalogue::PairIndex &index = indexOf(*root);
        *count = index.pairs().size();
        if (index.fault())
            return report(error, catalogueFailure(*root, catalogue::describeCursorFault(*index.fault()),
                                                  index.fault()->node));
        return ZORACAT_OK;
    });
}

zoracat_status zoracat_get_pair(zoracat_root *root, size_t index, productInfo_str *record, zoracat_error *error) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (record == nullptr)
        return nullArgument(error, "the record");
    return guarded(error, [&]() -> zoracat_status {
        const catalogue::PairIndex &pairs = indexOf(*root);
        if (index >= pairs.pairs().size()) {
            if (pairs.fault())
                return report(error, catalogueFailure(*root, catalogue::describeCursorFault(*pairs.fault()),
                                                      pairs.fault()->node));
            return report(error, ZORACAT_NOT_FOUND,
                          "pair " + decimal(static_cast<long long>(index)) + " is past the last of " +
                              decimal(static_cast<long long>(pairs.pairs().size())));
        }
        Failure failed;
        if (!deliverPair(*root, index, -1, record, failed))
            return report(error, failed);
        return ZORACAT_OK;
    });
}

zoracat_status zoracat_load_bands(zoracat_root *root, int32_t sensorId, int32_t flags, const zoracat_bands **bands,
                                  zoracat_error *error) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (bands == nullptr)
        return nullArgument(error, "the bands pointer");
    return guarded(error, [&]() -> zoracat_status {
        Failure failed;
        const zoracat_bands *loaded = bandsOf(*root, sensorId, flags, failed);
        if (loaded == nullptr)
            return report(error, failed);
        *bands = loaded;
        return ZORACAT_OK;
    });
}

int32_t zoracat_bands_count(const zoracat_bands *bands, const char *which) {
    if (bands == nullptr || which == nullptr)
        return -1;
    if (strcmp(which, "Nbands") == 0)
        return bands->classes.reflective;
    if (strcmp(which, "NbandsIR") == 0)
        return bands->classes.emissive;
    if (strcmp(which, "NbandsVIS") == 0)
        return bands->classes.visible;
    return -1;
}

zoracat_status zoracat_bands_array(const zoracat_bands *bands, const char *name, const void **data, int32_t *length,
                                   zoracat_error *error) {
    if (bands == nullptr)
        return nullArgument(error, "the bands");
    if (name == nullptr)
        return nullArgument(error, "the array name");
    if (data == nullptr)
        return nullArgument(error, "the data pointer");
    const sensorfile::BandQuery *query = sensorfile::findBandQuery(name);
    if (query == nullptr)
        return report(error, ZORACAT_NOT_FOUND, std::string("no band array \"") + name + "\"");
    *data = sensorfile::bandQueryValues(bands->set, *query);
    if (length != nullptr)
        *length = sensorfile::lookupBandCount(bands->classes);
    return ZORACAT_OK;
}

const char *zoracat_bands_array_name(size_t index) {
    const sensorfile::BandQuery *query = sensorfile::bandQueryAt(index);
    return query != nullptr ? query->name : nullptr;
}

zoracat_element_type zoracat_bands_array_type(const char *name) {
    const sensorfile::BandQuery *query = name != nullptr ? sensorfile::findBandQuery(name) : nullptr;
    if (query == nullptr)
        return ZORACAT_ELEMENT_NONE;
    return query->isInteger() ? ZORACAT_ELEMENT_INT32 : ZORACAT_ELEMENT_FLOAT32;
}

zoracat_status zoracat_band_files_tried(zoracat_root *root, int32_t sensorId, int32_t flags,
                                        const char *const **files, size_t *count, zoracat_error *error) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (files == nullptr || count == nullptr)
        return nullArgument(error, "the files or count pointer");
    return guarded(error, [&]() -> zoracat_status {
        const zoracat_root::BandSlot *slot = loadedBandSlot(*root, sensorId, flags);
        if (slot == nullptr)
            return report(error, noSensorDirectory(sensorId));
        *files = slot->tried.texts.data();
        *count = slot->tried.texts.size();
        return ZORACAT_OK;
    });
}

namespace {

// The suite of a keyword call, after the checks the two calls share.
template <typename Deliver>
zoracat_status withSuite(zoracat_root *root, const char *suite, bool outputsGiven, zoracat_error *error,
                         Deliver deliver) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (suite == nullptr)
        return nullArgument(error, "the suite name");
    if (!outputsGiven)
        return nullArgument(error, "an output pointer");
    return guarded(error, [&]() -> zoracat_status {
        Failure failed;
        const zoracat_root::Suite *found = suiteOf(*root, suite, failed);
        if (found == nullptr)
            return report(error, failed);
        deliver(*found);
        return ZORACAT_OK;
    });
}

} // namespace

zoracat_status zoracat_keywords(zoracat_root *root, const char *suite, const char **keywords, zoracat_error *error) {
    return withSuite(root, suite, keywords != nullptr, error,
                     [&](const zoracat_root::Suite &found) { *keywords = found.joined.c_str(); });
}

zoracat_status zoracat_keyword_list(zoracat_root *root, const char *suite, const char *const **keywords,
                                    size_t *count, zoracat_error *error) {
    return withSuite(root, suite, keywords != nullptr && count != nullptr, error,
                     [&](const zoracat_root::Suite &found) {
                         *keywords = found.keywords.data();
                         *count = found.keywords.size();
                     });
}

namespace {

// The names of sensorId, listed once per root and sensor; the checks and
// failures both name calls share.
zoracat_status withNames(zoracat_root *root, int32_t sensorId, bool outputsGiven, zoracat_error *error,
                         const std::function<zoracat_status(const zoracat_root::NamesSlot &)> &deliver) {
    if (root == nullptr)
        return nullArgument(error, "the root");
    if (!outputsGiven)
        return nullArgument(error, "an output pointer or the visit");
    if (!zoracat::isRegistrySensor(sensorId))
        return report(error, noSensorDirectory(sensorId));
    return guarded(error, [&]() -> zoracat_status {
        zoracat_root::NamesSlot &slot = root->nameSlots[static_cast<size_t>(sensorId)];
        std::call_once(slot.once, [&] {
            try {
                listProductNames(*root, sensorId, slot);
            } catch (...) {
                slot.listed.clear(); // a later call starts afresh
                slot.pointers.clear();
                slot.failure = Failure();
                throw;
            }
        });
        if (slot.failure.status != ZORACAT_OK)
            return report(error, slot.failure);
        return deliver(slot);
    });
}

} // namespace

zoracat_status zoracat_product_names(zoracat_root *root, int32_t sensorId, const char *const **names, size_t *count,
                                     zoracat_error *error) {
    return withNames(root, sensorId, names != nullptr && count != nullptr, error,
                     [&](const zoracat_root::NamesSlot &slot) {
                         *names = slot.pointers.data();
                         *count = slot.pointers.size();
                         return ZORACAT_OK;
                     });
}

zoracat_status zoracat_visit_products(zoracat_root *root, int32_t sensorId, int withNumbers,
                                      zoracat_product_visit visit, void *context, zoracat_error *error) {
    return withNames(root, sensorId, visit != nullptr, error, [&](const zoracat_root::NamesSlot &slot) {
        // Each record read into a borrowed one, used for the one visit: a
        // record made for an alias only, to carry its prefix and suffix.
        catalogue::PairReader reader;
        const catalogue::PairIndex &index = *root->index;
        size_t readPosition = SIZE_MAX;
        int32_t readNumber = -1;
        for (const zoracat::ListedName &listed : slot.listed) {
            const catalogue::PairIndex::Pair &pair = index.pairs()[listed.position];
            const int32_t number = withNumbers != 0 ? listed.number : -1;
            if (listed.position != readPosition || number != readNumber) {
                catalogue::Problems problems = reader.read(pair.nodes.productNode, pair.nodes.algorithmNode, number);
                if (!problems.empty())
                    return report(error, catalogueFailure(*root, catalogue::describeProblem(problems.front()),
                                                          problems.front().node));
                readPosition = listed.position;
                readNumber = number;
            }
            const productInfo_str *record = &reader.record();
            OwnedRecord aliased;
            if (listed.alias != nullptr) {
                aliased.reset(allocateProductInfo());
                copyProductInfo(aliased.get(), record);
                zoracat::applyAliasNames(*aliased, listed.alias->alias);
                record = aliased.get();
            }
            if (visit(listed.name.c_str(), record, listed.isTemplate ? 1 : 0, context) != 0)
                break;
        }
        return ZORACAT_OK;
    });
}
