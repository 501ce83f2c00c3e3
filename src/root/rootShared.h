// What the files of the handle interface share (each file one job: errors
// and guards, opening a root and its catalogue, the walk, the lookup,
// aliases, bands, keywords, names): the helpers one file defines and others
// call.  Internal: nothing here is exported.
#pragma once

#include "root/zoracatRoot.h"

#include "rules/catalogueRules.h"
#include "rules/productRecord.h"
#include "rules/xmlFile.h"

#include <map>
#include <memory>
#include <mutex>
#include <exception>
#include <new>
#include <string>

namespace zoracat {

// ---- errors and guards (zoracatErrors.cpp) ----

Failure failure(zoracat_status status, std::string path, int32_t line, std::string message);
zoracat_status report(zoracat_error *error, const Failure &failure);
zoracat_status report(zoracat_error *error, zoracat_status status, const std::string &message,
                      const std::string &path = "", int32_t line = 0);
zoracat_status outOfMemory(zoracat_error *error);
zoracat_status nullArgument(zoracat_error *error, const char *what);
std::string decimal(long long value);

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

// ---- the root and its catalogue (zoracatOpening.cpp) ----

Failure fileFailure(const XmlFileLoad &load, const std::string &path);
Failure parseFailure(const pugi::xml_parse_result &result, const CountedLines &lines, const std::string &path);
Failure catalogueFailure(const zoracat_root &root, const std::string &description, pugi::xml_node node);

struct RecordRelease {
    void operator()(productInfo_str *record) const { freeProductInfo(record); }
};
using OwnedRecord = std::unique_ptr<productInfo_str, RecordRelease>;

inline const catalogue::PairIndex &indexOf(zoracat_root &root) { return zoracat::pairIndexOf(root); }

// ---- the walk (zoracatWalk.cpp) ----

bool deliverPair(zoracat_root &root, size_t position, int32_t number, productInfo_str *record, Failure &failed);

// ---- files read once per root (aliases, bands) ----

// The entry of path in one of the root's maps of files read, added when new.
template <typename File>
File &fileEntry(zoracat_root &root, std::map<std::string, std::unique_ptr<File>> &files, const std::string &path) {
    std::lock_guard<std::mutex> lock(root.filesMutex);
    std::unique_ptr<File> &entry = files[path];
    if (entry == nullptr)
        entry = std::make_unique<File>();
    return *entry;
}

// ---- bands (zoracatBands.cpp) ----

Failure noSensorDirectory(int32_t sensorId);
const zoracat_root::BandSlot *loadedBandSlot(zoracat_root &root, int32_t sensorId, int32_t flags);
const BandFilesTried *bandFilesTriedOf(zoracat_root &root, int32_t sensorId);
const zoracat_bands *bandsOf(zoracat_root &root, int32_t sensorId, int32_t flags, Failure &failed);

// ---- the lookup (zoracatLookup.cpp) ----

Failure cannotTellFailure(int32_t sensorId, int32_t number, const char *asked, Failure bandFailure);

} // namespace zoracat
