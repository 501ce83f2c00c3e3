// The compiled-in sensor registry: constant tables indexed by sensor,
// instrument and subsensor ID, and the conversions between identifiers,
// names and data directories.  No state, no output: safe from any thread.
//
// Sensor IDs are stable.  Retired sensors keep their rows, with names ending
// in "(Delete)", and behave like any other row.
#include "zoracat.h"
#include "rules/numberText.h"
#include "tamrix.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr int32_t sensorCount = ZORACAT_SENSOR_COUNT;
constexpr int32_t instrumentCount = 31;
constexpr int32_t subsensorCount = 14;

const char *const sensorName[sensorCount] = {
    "SeaWiFS", "MOS(Delete)", "OCTS",    "AVHRR",   "OSMI(Delete)", "CZCS",         "MODIST",  "MODISA",
    "OCM1",    "OCM2",        "MERIS",   "VIIRSN",  "OCRVC",        "HICO",         "GOCI",    "OLIL8",
    "Aquarius", "OCIA(Delete)", "AVIRIS", "PRISM",  "OLCIS3A",      "SGLI",         "MSIS2A",  "L5TM",
    "L7ETMP",  "VIIRSJ1",     "MSIS2B",  "HAWKEYE", "MISR",         "OLCIS3B",      "OCI",     "OCIS(Delete)",
    "VIIRSJ2", "OLIL9",       "SPEXONE", "HARP2",   "HARP",         "VIIRSJ4",
};

const char *const instrumentName[sensorCount] = {
    "SeaWiFS", "MOS(Delete)", "OCTS",    "AVHRR",   "OSMI(Delete)", "CZCS",  "MODIS", "MODIS",
    "OCM",     "OCM-2",       "MERIS",   "VIIRS",   "OCRVC",        "HICO",  "GOCI",  "OLI",
    "Aquarius", "OCIA(Delete)", "AVIRIS", "PRISM",  "OLCI",         "SGLI",  "MSI",   "L5TM",
    "L7ETMP",  "VIIRS",       "MSI",     "HAWKEYE", "MISR",         "OLCI",  "OCI",   "OCIS(Delete)",
    "VIIRS",   "OLI",         "SPEXONE", "HARP2",   "HARP",         "VIIRS",
};

const char *const platformName[sensorCount] = {
    "Orbview-2",   "IRS-P3(Delete)", "ADEOS",       "AVHRR",    "KOMPSAT(Delete)", "Nimbus-7",    "Terra",
    "Aqua",        "IRS-P4",         "Oceansat-2",  "Envisat",  "Suomi-NPP",       "OCRVC",       "ISS",
    "COMS",        "Landsat-8",      "SAC-D",       "PACE(Delete)", "AVIRIS",      "PRISM",       "Sentinel-3A",
    "GCOM_C",      "Sentinel-2A",    "L5TM",        "L7ETMP",   "JPSS-1",          "Sentinel-2B", "Seahawk1",
    "Terra",       "Sentinel-3B",    "PACE",        "PACE(Delete)", "JPSS-2",      "Landsat-9",   "PACE",
    "PACE",        "Air-HARP",       "JPSS-4",
};

const char *const sensorDir[sensorCount] = {
    "seawifs", "mos(Delete)", "octs",    "avhrr",   "osmi(Delete)", "czcs",  "modis",        "modis",
    "ocm1",    "ocm2",        "meris",   "viirs",   "ocrvc",        "hico",  "goci",         "oli",
    "aquarius", "ocia(Delete)", "aviris", "prism",  "olci",         "sgli",  "msi",          "l5tm",
    "l7etmp",  "viirs",       "msi",     "hawkeye", "misr",         "olci",  "oci",          "ocis(Delete)",
    "viirs",   "oli",         "spexone", "harp2",   "harp",         "viirs",
};

const int32_t instrumentId[sensorCount] = {
    0,  1,  2,  3,  1,  5,  6,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 1,  17,
    18, 19, 20, 21, 22, 23, 10, 21, 24, 25, 19, 26, 1,  10, 14, 28, 29, 30, 10,
};

const char *const instrumentNameByInstrumentId[instrumentCount] = {
    "SeaWiFS", "MOS(Delete)", "OCTS",   "AVHRR", "OSMI(Delete)", "CZCS",    "MODIS",   "OCM",
    "OCM-2",   "MERIS",       "VIIRS",  "OCRVC", "HICO",         "GOCI",    "OLI",     "Aquarius",
    "OCIA(Delete)", "AVIRIS", "PRISM",  "OLCI",  "SGLI",         "MSI",     "L5TM",    "L7ETMP",
    "HAWKEYE", "MISR",        "OCI",    "OCIS(Delete)", "SPEXONE", "HARP2", "HARP",
};

const char *const subsensorDir[subsensorCount] = {
    "gac", "lac", "terra", "aqua", "npp", "j1", "s2a", "s2b", "s3a", "s3b", "j2", "l8", "l9", "j4",
};

// One unsigned comparison rejects negative IDs and IDs past the end alike.
bool inRange(int32_t id, int32_t count) { return static_cast<uint32_t>(id) < static_cast<uint32_t>(count); }

// True when row equals text up to (not including) its first comma or its
// end, ignoring letter case as strcasecmp does.  Compares in place, so the
// caller's text is neither copied nor changed.
bool equalsUpToComma(const char *row, const char *text) {
    size_t length = strcspn(text, ",");
    return strlen(row) == length && strncasecmp(row, text, length) == 0;
}

} // namespace

extern "C" {

const char *sensorId2SensorName(int32_t sensorId) {
    return inRange(sensorId, sensorCount) ? sensorName[sensorId] : nullptr;
}

const char *sensorId2InstrumentName(int32_t sensorId) {
    return inRange(sensorId, sensorCount) ? instrumentName[sensorId] : nullptr;
}

const char *sensorId2PlatformName(int32_t sensorId) {
    return inRange(sensorId, sensorCount) ? platformName[sensorId] : nullptr;
}

const char *sensorId2SensorDir(int32_t sensorId) {
    return inRange(sensorId, sensorCount) ? sensorDir[sensorId] : nullptr;
}

int32_t sensorId2InstrumentId(int32_t sensorId) {
    return inRange(sensorId, sensorCount) ? instrumentId[sensorId] : -1;
}

int32_t sensorId2SubsensorId(int32_t sensorId) {
    switch (sensorId) {
    case 6: return 2;   // MODIST: terra
    case 7: return 3;   // MODISA: aqua
    case 11: return 4;  // VIIRSN: npp
    case 15: return 11; // OLIL8: l8
    case 20: return 8;  // OLCIS3A: s3a
    case 22: return 6;  // MSIS2A: s2a
    case 25: return 5;  // VIIRSJ1: j1
    case 26: return 7;  // MSIS2B: s2b
    case 29: return 9;  // OLCIS3B: s3b
    case 32: return 10; // VIIRSJ2: j2
    case 33: return 12; // OLIL9: l9
    default: return -1;
    }
}

const char *subsensorId2SubsensorDir(int32_t subsensorId) {
    return inRange(subsensorId, subsensorCount) ? subsensorDir[subsensorId] : nullptr;
}

const char *instrumentId2InstrumentName(int32_t instrumentId) {
    return inRange(instrumentId, instrumentCount) ? instrumentNameByInstrumentId[instrumentId] : nullptr;
}

int32_t sensorName2SensorId(const char *name) {
    if (name == nullptr)
        return -1;
    if (isValidInt(name)) {
        long number = zoracat::cLocaleStrtol(name, nullptr, 10);
        if (number >= 0 && number < sensorCount)
            return static_cast<int32_t>(number);
    }
    if (strcasecmp(name, "hmodisa") == 0)
        return 7;
    if (strcasecmp(name, "hmodist") == 0)
        return 6;
    for (int32_t id = 0; id < sensorCount; id++)
        if (strcasecmp(name, sensorName[id]) == 0)
            return id;
    return -1;
}

int32_t instrumentPlatform2SensorId(const char *instrument, const char *platform) {
    if (instrument == nullptr || platform == nullptr)
        return -1;
    for (int32_t id = 0; id < sensorCount; id++)
        if (equalsUpToComma(instrumentName[id], instrument) && equalsUpToComma(platformName[id], platform))
            return id;
    return -1;
}

const char *instrumentPlatform2SensorName(const char *instrument, const char *platform) {
    return sensorId2SensorName(instrumentPlatform2SensorId(instrument, platform));
}

} // extern "C"

int32_t sensorName2SensorId(std::string name) { return sensorName2SensorId(name.c_str()); }

int32_t instrumentPlatform2SensorId(const std::string &instrument, const std::string &platform) {
    return instrumentPlatform2SensorId(instrument.c_str(), platform.c_str());
}

std::string instrumentPlatform2SensorName(const std::string &instrument, const std::string &platform) {
    const char *name = instrumentPlatform2SensorName(instrument.c_str(), platform.c_str());
    return name != nullptr ? std::string(name) : std::string();
}
