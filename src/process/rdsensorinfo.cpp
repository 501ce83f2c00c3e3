// The band store of one sensor and rdsensorinfo, which loads a sensor's
// characteristics file when another sensor is asked for and answers
// queries for its band counts and per-band arrays.
#include "rules/sensorFile.h"
#include "tamrix.h"
#include "zoracat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <optional>

namespace {

using namespace sensorfile;

constexpr const char *reportingFile = "rdsensorinfo.cpp";
constexpr int openFailureLine = 175;
constexpr int32_t nothingLoaded = -999;

// The remembered sensor and its counts.  Callers hold the counts'
// addresses, so they are overwritten in place by every load.
int32_t sensorID_s = nothingLoaded;
int32_t nbands = 0;    // reflective bands
int32_t nbandsir = 0;  // emissive bands, after the reflective ones
int32_t nbandsvis = 0; // visible bands, at the start of the reflective ones

// The set whose arrays the queries deliver; null until a load succeeds.
const BandSet *installed = nullptr;

// A set with the identity of the file it was read from.
struct LoadedSet {
    zoracat::FileIdentity file;
    BandSet bands;
};

// Every set ever installed.  Callers may keep the arrays of earlier loads
// for the life of the process, so no set is ever released and the list
// itself is never destroyed (not even at exit, when a host's or another
// library's exit handler may still read an array); it stays reachable, so
// leak checkers see no lost block.  A load of a file that is unchanged
// since one of these was read from it installs that set again, so the
// memory grows with the number of distinct files, not with the number of
// switches between sensors.
std::deque<LoadedSet> &loadedSets() {
    static std::deque<LoadedSet> *sets = new std::deque<LoadedSet>;
    return *sets;
}

// The set read earlier from the file with that identity, or null.
const BandSet *setReadFrom(const zoracat::FileIdentity &file) {
    for (const LoadedSet &set : loadedSets())
        if (set.file == file)
            return &set.bands;
    return nullptr;
}

// The address that a query name delivers, or nothing for a name that is not
// a query.  Arrays are null while nothing is loaded.
std::optional<void *> queryAddress(const char *name) {
    if (strcmp(name, "Nbands") == 0)
        return &nbands;
    if (strcmp(name, "NbandsIR") == 0)
        return &nbandsir;
    if (strcmp(name, "NbandsVIS") == 0)
        return &nbandsvis;
    const BandQuery *query = findBandQuery(name);
    if (query == nullptr)
        return std::nullopt;
    return installed != nullptr ? bandQueryValues(*installed, *query) : nullptr;
}

void printStorageFailure(int32_t bandCount) {
    printf("-E- %s: error allocating space for %d bands in sensor info.\n", reportingFile, bandCount);
}

// Loads, classifies and installs sensorId's file.  False after a failure,
// with its message printed and the store untouched.  Ends the process for a
// sensor ID without a data directory.
bool loadSensor(int32_t sensorId, int32_t flags) {
    if (want_verbose) {
        const char *sensorName = sensorId2SensorName(sensorId);
        printf("\nLoading characteristics for %s\n", sensorName != nullptr ? sensorName : "(unknown)");
    }
    const char *dataRoot = getenv("ZORADATAROOT");
    if (dataRoot == nullptr) {
        printf("-E- %s: ZORADATAROOT env variable undefined.\n", reportingFile);
        return false;
    }
    SensorFileLocation location = locateSensorFile(dataRoot, sensorId, flags);
    if (!location.hasSensorDir) {
        printf("\n -E- Can't find sensor directory for ID %d\n", sensorId);
        exit(1);
    }
    OpenedSensorFile opened = openSensorFile(location);
    if (opened.file == nullptr) {
        fprintf(stderr, "-E- %s line %d: unable to open %s for reading\n", reportingFile, openFailureLine,
                opened.path.c_str());
        // A file that is there but cannot be read says why (an absent one
        // needs no more words).
        if (opened.status != zoracat::DataFile::Status::absent)
            fprintf(stderr, "    %s\n", opened.reason.c_str());
        return false;
    }
    if (want_verbose)
        printf("Opening sensor information file %s\n", opened.path.c_str());
    if (const BandSet *earlier = setReadFrom(opened.identity)) {
        fclose(opened.file);
        installed = earlier;
    } else {
        BandSetLoad load = loadBandSet(opened.file);
        fclose(opened.file);
        switch (load.failure) {
        case BandSetLoad::Failure::NoBandCount:
            printf("-E- %s: error find Nbands in %s.\n", reportingFile, opened.path.c_str());
            return false;
        case BandSetLoad::Failure::Storage:
            printStorageFailure(load.requestedBands);
            return false;
        case BandSetLoad::Failure::None:
            break;
        }
        try {
            loadedSets().push_back({opened.identity, std::move(*load.bands)});
        } catch (const std::bad_alloc &) {
            printStorageFailure(load.bands->arraySize);
            return false;
        }
        installed = &loadedSets().back().bands;
    }
    BandClasses classes = classifyBands(installed->iwave.get(), installed->bandCount);
    nbands = classes.reflective;
    nbandsir = classes.emissive;
    nbandsvis = classes.visible;
    sensorID_s = sensorId;
    if (want_verbose)
        fputs(formatBandTable(*installed, classes).c_str(), stdout);
    return true;
}

} // namespace

extern "C" int32_t rdsensorinfo(int32_t sensorId, int32_t flags, const char *name, void **out) {
    if (sensorId != sensorID_s && !loadSensor(sensorId, flags))
        return -1;
    if (out != nullptr) {
        // A null name names no query.
        std::optional<void *> address = name != nullptr ? queryAddress(name) : std::nullopt;
        if (!address)
            return -1;
        *out = *address;
    }
    if (name != nullptr && strcmp(name, "NbandsIR") == 0)
        return nbandsir;
    if (name != nullptr && strcmp(name, "NbandsVIS") == 0)
        return nbandsvis;
    return nbands;
}
