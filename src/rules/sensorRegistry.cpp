// The compiled-in sensor registry: constant tables indexed by sensor,
// instrument and subsensor ID, and the conversions between identifiers,
// names and data directories.  No state, no output: safe from any thread.
//
// Sensor IDs are stable.  Retired sensors keep their rows, with names ending
// in "(Delete)", and behave like any other row.
#include "rules/sensorRegistry.h"

#include "rules/numberText.h"
#include "tamrix.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <type_traits>

namespace {

// The table must have exactly this many rows. An extra row does not compile, but a missing one
// does: it leaves a zero-filled row whose null names the searches below would pass to strcasecmp
// and strlen.
constexpr int32_t sensorCount = zoracat::registrySensorCount;
// This and the next count size tables of plain pointers, where a missing entry would leave a null
// at the end and make a valid ID look unknown.
constexpr int32_t instrumentCount = 31;
constexpr int32_t subsensorCount = 14;

using zoracat::SensorRow;

// Sensor name, instrument name, platform name, sensor directory, instrument
// ID, subsensor ID; by sensor ID.
constexpr SensorRow sensorRows[sensorCount] = {
    {"SeaWiFS", "SeaWiFS", "Orbview-2", "seawifs", 0, -1},
    {"MOS(Delete)", "MOS(Delete)", "IRS-P3(Delete)", "mos(Delete)", 1, -1},
    {"OCTS", "OCTS", "ADEOS", "octs", 2, -1},
    {"AVHRR", "AVHRR", "AVHRR", "avhrr", 3, -1},
    {"OSMI(Delete)", "OSMI(Delete)", "KOMPSAT(Delete)", "osmi(Delete)", 1, -1},
    {"CZCS", "CZCS", "Nimbus-7", "czcs", 5, -1},
    {"MODIST", "MODIS", "Terra", "modis", 6, 2},
    {"MODISA", "MODIS", "Aqua", "modis", 6, 3},
    {"OCM1", "OCM", "IRS-P4", "ocm1", 7, -1},
    {"OCM2", "OCM-2", "Oceansat-2", "ocm2", 8, -1},
    {"MERIS", "MERIS", "Envisat", "meris", 9, -1},
    {"VIIRSN", "VIIRS", "Suomi-NPP", "viirs", 10, 4},
    {"OCRVC", "OCRVC", "OCRVC", "ocrvc", 11, -1},
    {"HICO", "HICO", "ISS", "hico", 12, -1},
    {"GOCI", "GOCI", "COMS", "goci", 13, -1},
    {"OLIL8", "OLI", "Landsat-8", "oli", 14, 11},
    {"Aquarius", "Aquarius", "SAC-D", "aquarius", 15, -1},
    {"OCIA(Delete)", "OCIA(Delete)", "PACE(Delete)", "ocia(Delete)", 1, -1},
    {"AVIRIS", "AVIRIS", "AVIRIS", "aviris", 17, -1},
    {"PRISM", "PRISM", "PRISM", "prism", 18, -1},
    {"OLCIS3A", "OLCI", "Sentinel-3A", "olci", 19, 8},
    {"SGLI", "SGLI", "GCOM_C", "sgli", 20, -1},
    {"MSIS2A", "MSI", "Sentinel-2A", "msi", 21, 6},
    {"L5TM", "L5TM", "L5TM", "l5tm", 22, -1},
    {"L7ETMP", "L7ETMP", "L7ETMP", "l7etmp", 23, -1},
    {"VIIRSJ1", "VIIRS", "JPSS-1", "viirs", 10, 5},
    {"MSIS2B", "MSI", "Sentinel-2B", "msi", 21, 7},
    {"HAWKEYE", "HAWKEYE", "Seahawk1", "hawkeye", 24, -1},
    {"MISR", "MISR", "Terra", "misr", 25, -1},
    {"OLCIS3B", "OLCI", "Sentinel-3B", "olci", 19, 9},
    {"OCI", "OCI", "PACE", "oci", 26, -1},
    {"OCIS(Delete)", "OCIS(Delete)", "PACE(Delete)", "ocis(Delete)", 1, -1},
    {"VIIRSJ2", "VIIRS", "JPSS-2", "viirs", 10, 10},
    {"OLIL9", "OLI", "Landsat-9", "oli", 14, 12},
    {"SPEXONE", "SPEXONE", "PACE", "spexone", 28, -1},
    {"HARP2", "HARP2", "PACE", "harp2", 29, -1},
    {"HARP", "HARP", "Air-HARP", "harp", 30, -1},
    {"VIIRSJ4", "VIIRS", "JPSS-4", "viirs", 10, -1},
};

// The position is the instrument ID, so entries can be appended but not removed or reordered. IDs
// 4, 16 and 27 occur in no sensor row, yet their entries keep the later ones in place.
const char *const instrumentNameByInstrumentId[instrumentCount] = {
    "SeaWiFS", "MOS(Delete)", "OCTS",   "AVHRR", "OSMI(Delete)", "CZCS",    "MODIS",   "OCM",
    "OCM-2",   "MERIS",       "VIIRS",  "OCRVC", "HICO",         "GOCI",    "OLI",     "Aquarius",
    "OCIA(Delete)", "AVIRIS", "PRISM",  "OLCI",  "SGLI",         "MSI",     "L5TM",    "L7ETMP",
    "HAWKEYE", "MISR",        "OCI",    "OCIS(Delete)", "SPEXONE", "HARP2", "HARP",
};

// The position is the subsensor ID that the last column of sensorRows holds: VIIRSJ1 has 5, which
// is "j1".
const char *const subsensorDir[subsensorCount] = {
    "gac", "lac", "terra", "aqua", "npp", "j1", "s2a", "s2b", "s3a", "s3b", "j2", "l8", "l9", "j4",
};

// One unsigned comparison rejects negative IDs and IDs past the end alike.
bool inRange(int32_t id, int32_t count) { return static_cast<uint32_t>(id) < static_cast<uint32_t>(count); }

// True when row equals text up to (not including) its first comma or its
// end, ignoring letter case as strcasecmp does.  Compares in place, so the
// caller's text is neither copied nor changed.
bool equalsUpToComma(const char *row, const char *text) {
    // Without a comma, strcspn gives the whole length. Comparing lengths first rules out prefix
    // matches: "OCM" does not match the row "OCM-2", while "MODIS,x" does match "MODIS". Blanks
    // are not trimmed, and an empty text matches no row because no name is empty.
    size_t length = strcspn(text, ",");
    return strlen(row) == length && strncasecmp(row, text, length) == 0;
}

} // namespace

namespace zoracat {

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// must not free it.
const SensorRow *sensorRow(int32_t sensorId) {
    return inRange(sensorId, sensorCount) ? &sensorRows[sensorId] : nullptr;
}

bool isRegistrySensor(int32_t sensorId) { return sensorRow(sensorId) != nullptr; }

} // namespace zoracat

namespace {

// A column of sensorId's row, or none outside the registry.
template <typename Value>
Value rowValue(int32_t sensorId, Value SensorRow::*column, std::common_type_t<Value> none) {
    // Value is deduced from column alone, since common_type_t keeps none out of the deduction;
    // that lets callers pass a bare nullptr for a text column.
    const SensorRow *row = zoracat::sensorRow(sensorId);
    return row != nullptr ? row->*column : none;
}

} // namespace

extern "C" {

const char *sensorId2SensorName(int32_t sensorId) { return rowValue(sensorId, &SensorRow::sensorName, nullptr); }

const char *sensorId2InstrumentName(int32_t sensorId) {
    return rowValue(sensorId, &SensorRow::instrumentName, nullptr);
}

const char *sensorId2PlatformName(int32_t sensorId) { return rowValue(sensorId, &SensorRow::platformName, nullptr); }

const char *sensorId2SensorDir(int32_t sensorId) { return rowValue(sensorId, &SensorRow::sensorDir, nullptr); }

int32_t sensorId2InstrumentId(int32_t sensorId) { return rowValue(sensorId, &SensorRow::instrumentId, -1); }

// Here -1 means either an unknown sensor or one without a subsensor. The result can go straight
// into subsensorId2SubsensorDir, which answers null for both.
int32_t sensorId2SubsensorId(int32_t sensorId) { return rowValue(sensorId, &SensorRow::subsensorId, -1); }

const char *subsensorId2SubsensorDir(int32_t subsensorId) {
    return inRange(subsensorId, subsensorCount) ? subsensorDir[subsensorId] : nullptr;
}

const char *instrumentId2InstrumentName(int32_t instrumentId) {
    return inRange(instrumentId, instrumentCount) ? instrumentNameByInstrumentId[instrumentId] : nullptr;
}

// The forms are tried in a fixed order: a number as the ID itself, then two aliases, then the
// sensor names of the table.
int32_t sensorName2SensorId(const char *name) {
    if (name == nullptr)
        return -1;
    if (isValidInt(name)) {
        long number = zoracat::cLocaleStrtol(name, nullptr, 10);
        // The range is checked on the long, before the narrowing cast. A number outside it, such
        // as "-1", falls through to the name comparisons, matches none and ends as -1.
        if (number >= 0 && number < sensorCount)
            return static_cast<int32_t>(number);
    }
    // The two aliases are not in the table; 7 and 6 are the row positions of MODISA and MODIST and
    // hold only while those rows stay where they are.
    if (strcasecmp(name, "hmodisa") == 0)
        return 7;
    if (strcasecmp(name, "hmodist") == 0)
        return 6;
    // The whole name must match, letter case aside, so a retired sensor is found only with its
    // suffix: "MOS" gives -1, "mos(delete)" gives 1.
    for (int32_t id = 0; id < sensorCount; id++)
        if (strcasecmp(name, sensorRows[id].sensorName) == 0)
            return id;
    return -1;
}

int32_t instrumentPlatform2SensorId(const char *instrument, const char *platform) {
    if (instrument == nullptr || platform == nullptr)
        return -1;
    // Both names must match in the same row, because neither is unique alone: "VIIRS" stands in
    // four rows and "Terra" in two. "VIIRS" with "JPSS-1" gives 25. The first matching row wins.
    for (int32_t id = 0; id < sensorCount; id++)
        if (equalsUpToComma(sensorRows[id].instrumentName, instrument) &&
            equalsUpToComma(sensorRows[id].platformName, platform))
            return id;
    return -1;
}

const char *instrumentPlatform2SensorName(const char *instrument, const char *platform) {
    // A pair that matches nothing becomes -1, which sensorId2SensorName turns into null, so no
    // separate test is needed.
    return sensorId2SensorName(instrumentPlatform2SensorId(instrument, platform));
}

} // extern "C"

// Passing c_str() selects the const char * overload above, so this does not call itself. Text
// after an embedded zero byte is ignored.
int32_t sensorName2SensorId(std::string name) { return sensorName2SensorId(name.c_str()); }

int32_t instrumentPlatform2SensorId(const std::string &instrument, const std::string &platform) {
    return instrumentPlatform2SensorId(instrument.c_str(), platform.c_str());
}

std::string instrumentPlatform2SensorName(const std::string &instrument, const std::string &platform) {
    const char *name = instrumentPlatform2SensorName(instrument.c_str(), platform.c_str());
    // A std::string cannot be built from a null pointer, so an unknown pair yields an empty
    // string, which is no sensor's name.
    return name != nullptr ? std::string(name) : std::string();
}
