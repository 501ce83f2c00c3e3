// The handle interface's bands: a sensor's characteristics file, loaded
// once per root, and the calls on its band set.
#include "root/rootShared.h"

#include "rules/dataFile.h"

#include <cstdio>
#include <cstring>
#include <new>

// The handle interface's shared helpers (root/rootShared.h).
using namespace zoracat;

namespace {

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

} // namespace

namespace zoracat {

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

std::vector<std::string> bandFilePaths(zoracat_root &root, int32_t sensorId, int32_t flags) {
    ExhaustionThrows throwing;
    const zoracat_root::BandSlot *slot = loadedBandSlot(root, sensorId, flags);
    return slot != nullptr ? slot->tried.paths : std::vector<std::string>();
}

} // namespace zoracat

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
