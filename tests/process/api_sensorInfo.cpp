// The sensor registry: its tables and conversions.
#include "zoracat.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

// Every row of the registry, written out independently of the library's
// tables so that a transcription slip in either shows up.
struct SensorRow {
    // Ids run from 0 to 37 without a gap and in row order, but the tests use this field rather
    // than the position, so a misplaced row is still checked under its own id.
    int32_t id;
    const char *name, *instrument, *platform, *dir;
    // The instrument id is shared, not unique: sensors 6 and 7 both carry 6, and the retired rows
    // 1, 4, 17 and 31 all carry 1. A subsensor id of -1 means the sensor has none, and
    // subsensorDir is then null.
    int32_t instrumentId, subsensorId;
    const char *subsensorDir;
};

// Two things must stay unique here, because the first test looks each row up again by them: the
// name, and the pair of instrument and platform. A platform alone may repeat, as Terra does for
// sensors 6 and 28 and PACE for 30, 34 and 35.
const SensorRow sensorRows[] = {
    {0, "SeaWiFS", "SeaWiFS", "Orbview-2", "seawifs", 0, -1, nullptr},
    {1, "MOS(Delete)", "MOS(Delete)", "IRS-P3(Delete)", "mos(Delete)", 1, -1, nullptr},
    {2, "OCTS", "OCTS", "ADEOS", "octs", 2, -1, nullptr},
    {3, "AVHRR", "AVHRR", "AVHRR", "avhrr", 3, -1, nullptr},
    {4, "OSMI(Delete)", "OSMI(Delete)", "KOMPSAT(Delete)", "osmi(Delete)", 1, -1, nullptr},
    {5, "CZCS", "CZCS", "Nimbus-7", "czcs", 5, -1, nullptr},
    {6, "MODIST", "MODIS", "Terra", "modis", 6, 2, "terra"},
    {7, "MODISA", "MODIS", "Aqua", "modis", 6, 3, "aqua"},
    {8, "OCM1", "OCM", "IRS-P4", "ocm1", 7, -1, nullptr},
    {9, "OCM2", "OCM-2", "Oceansat-2", "ocm2", 8, -1, nullptr},
    {10, "MERIS", "MERIS", "Envisat", "meris", 9, -1, nullptr},
    {11, "VIIRSN", "VIIRS", "Suomi-NPP", "viirs", 10, 4, "npp"},
    {12, "OCRVC", "OCRVC", "OCRVC", "ocrvc", 11, -1, nullptr},
    {13, "HICO", "HICO", "ISS", "hico", 12, -1, nullptr},
    {14, "GOCI", "GOCI", "COMS", "goci", 13, -1, nullptr},
    {15, "OLIL8", "OLI", "Landsat-8", "oli", 14, 11, "l8"},
    {16, "Aquarius", "Aquarius", "SAC-D", "aquarius", 15, -1, nullptr},
    {17, "OCIA(Delete)", "OCIA(Delete)", "PACE(Delete)", "ocia(Delete)", 1, -1, nullptr},
    {18, "AVIRIS", "AVIRIS", "AVIRIS", "aviris", 17, -1, nullptr},
    {19, "PRISM", "PRISM", "PRISM", "prism", 18, -1, nullptr},
    {20, "OLCIS3A", "OLCI", "Sentinel-3A", "olci", 19, 8, "s3a"},
    {21, "SGLI", "SGLI", "GCOM_C", "sgli", 20, -1, nullptr},
    {22, "MSIS2A", "MSI", "Sentinel-2A", "msi", 21, 6, "s2a"},
    {23, "L5TM", "L5TM", "L5TM", "l5tm", 22, -1, nullptr},
    {24, "L7ETMP", "L7ETMP", "L7ETMP", "l7etmp", 23, -1, nullptr},
    {25, "VIIRSJ1", "VIIRS", "JPSS-1", "viirs", 10, 5, "j1"},
    {26, "MSIS2B", "MSI", "Sentinel-2B", "msi", 21, 7, "s2b"},
    {27, "HAWKEYE", "HAWKEYE", "Seahawk1", "hawkeye", 24, -1, nullptr},
    {28, "MISR", "MISR", "Terra", "misr", 25, -1, nullptr},
    {29, "OLCIS3B", "OLCI", "Sentinel-3B", "olci", 19, 9, "s3b"},
    {30, "OCI", "OCI", "PACE", "oci", 26, -1, nullptr},
    {31, "OCIS(Delete)", "OCIS(Delete)", "PACE(Delete)", "ocis(Delete)", 1, -1, nullptr},
    {32, "VIIRSJ2", "VIIRS", "JPSS-2", "viirs", 10, 10, "j2"},
    {33, "OLIL9", "OLI", "Landsat-9", "oli", 14, 12, "l9"},
    {34, "SPEXONE", "SPEXONE", "PACE", "spexone", 28, -1, nullptr},
    {35, "HARP2", "HARP2", "PACE", "harp2", 29, -1, nullptr},
    {36, "HARP", "HARP", "Air-HARP", "harp", 30, -1, nullptr},
    {37, "VIIRSJ4", "VIIRS", "JPSS-4", "viirs", 10, -1, nullptr},
};

// The position in this array is the instrument id, so a new name may only go at the end. Entries
// 4, 16 and 27 are not the instrument id of any sensor row, which is why this table is checked by
// itself and not only through the sensors.
const char *const instrumentNames[] = {
    "SeaWiFS", "MOS(Delete)", "OCTS",  "AVHRR",        "OSMI(Delete)", "CZCS",   "MODIS",   "OCM",
    "OCM-2",   "MERIS",       "VIIRS", "OCRVC",        "HICO",         "GOCI",   "OLI",     "Aquarius",
    "OCIA(Delete)", "AVIRIS", "PRISM", "OLCI",         "SGLI",         "MSI",    "L5TM",    "L7ETMP",
    "HAWKEYE", "MISR",        "OCI",   "OCIS(Delete)", "SPEXONE",      "HARP2",  "HARP",
};

// The position is the subsensor id. "gac" (0), "lac" (1) and "j4" (13) belong to no sensor row and
// are covered only by the direct walk over this array.
const char *const subsensorDirs[] = {"gac", "lac", "terra", "aqua", "npp", "j1", "s2a",
                                     "s2b", "s3a", "s3b",   "j2",   "l8",  "l9", "j4"};

// Compares a possibly null C text with an expected possibly null text.
void expectText(const char *actual, const char *expected, const std::string &context) {
    if (expected == nullptr)
        EXPECT_EQ(actual, nullptr) << context;
    else
        EXPECT_STREQ(actual, expected) << context;
}

} // namespace

TEST(SensorRegistry, EverySensorRowReadsBackExactly) {
    // A differing count ends the test here, before the loop, so a row added on one side only is
    // reported once as a wrong count.
    ASSERT_EQ(std::size(sensorRows), size_t{ZORACAT_SENSOR_COUNT}); // the header's count is the registry's
    for (const SensorRow &row : sensorRows) {
        // Each check in the loop carries this text, since a failure would otherwise not tell which
        // of the rows it came from.
        std::string context = "sensor " + std::to_string(row.id);
        EXPECT_STREQ(sensorId2SensorName(row.id), row.name) << context;
        EXPECT_STREQ(sensorId2InstrumentName(row.id), row.instrument) << context;
        EXPECT_STREQ(sensorId2PlatformName(row.id), row.platform) << context;
        EXPECT_STREQ(sensorId2SensorDir(row.id), row.dir) << context;
        EXPECT_EQ(sensorId2InstrumentId(row.id), row.instrumentId) << context;
        EXPECT_EQ(sensorId2SubsensorId(row.id), row.subsensorId) << context;
        // This chains two conversions: sensor 20 gives subsensor 8, which gives "s3a". For a
        // sensor without a subsensor, such as 0, the first step gives -1 and the second must turn
        // that into null.
        expectText(subsensorId2SubsensorDir(sensorId2SubsensorId(row.id)), row.subsensorDir, context);
        // Names and pairs lead back to their own row: none is shadowed by an
        // earlier one.
        EXPECT_EQ(sensorName2SensorId(row.name), row.id) << context;
        // The instrument alone would not do: MODIS stands in rows 6 and 7, and only the platform,
        // Terra or Aqua, tells them apart.
        EXPECT_EQ(instrumentPlatform2SensorId(row.instrument, row.platform), row.id) << context;
    }
}

TEST(SensorRegistry, InstrumentAndSubsensorTablesReadBackExactly) {
    // The bounds 31 and 14 are the lengths of the two arrays above. They are written as numbers,
    // so they have to change together with the arrays; a larger bound would read past their end.
    for (int32_t id = 0; id < 31; id++)
        EXPECT_STREQ(instrumentId2InstrumentName(id), instrumentNames[id]) << id;
    for (int32_t id = 0; id < 14; id++)
        EXPECT_STREQ(subsensorId2SubsensorDir(id), subsensorDirs[id]) << id;
}

TEST(SensorRegistry, IdentifiersOutsideTheirTablesGiveNullOrMinusOne) {
    // The values just outside both ends of the table, -1 and the count itself, catch a bound that
    // is off by one; the two extremes catch arithmetic on the id that would overflow.
    for (int32_t id : {-1, ZORACAT_SENSOR_COUNT, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(sensorId2SensorName(id), nullptr) << id;
        EXPECT_EQ(sensorId2InstrumentName(id), nullptr) << id;
        EXPECT_EQ(sensorId2PlatformName(id), nullptr) << id;
        EXPECT_EQ(sensorId2SensorDir(id), nullptr) << id;
        // The -1 given here lies outside the instrument and subsensor tables too, so it can be
        // passed on to the next conversion, which answers null.
        EXPECT_EQ(sensorId2InstrumentId(id), -1) << id;
        EXPECT_EQ(sensorId2SubsensorId(id), -1) << id;
    }
    for (int32_t id : {-1, 31, INT32_MIN})
        EXPECT_EQ(instrumentId2InstrumentName(id), nullptr) << id;
    // Here 37 is a valid sensor id but no subsensor id, so mixing up the two kinds of id does not
    // go unnoticed.
    for (int32_t id : {-1, 14, 37, INT32_MIN})
        EXPECT_EQ(subsensorId2SubsensorDir(id), nullptr) << id;
}

TEST(SensorRegistry, RetiredRowsDifferBetweenTheTwoInstrumentNameTables) {
    // The two routes to an instrument name part for sensor 4. Asked directly it gives
    // "OSMI(Delete)", but its instrument id is 1, and that id gives "MOS(Delete)". Code that
    // replaces one route by the other changes the result for such rows.
    EXPECT_EQ(sensorId2InstrumentId(4), 1);
    EXPECT_STREQ(instrumentId2InstrumentName(1), "MOS(Delete)");
    EXPECT_STREQ(sensorId2InstrumentName(4), "OSMI(Delete)");
    // Number 30 means HARP as an instrument id but OCI as a sensor id.
    EXPECT_STREQ(instrumentId2InstrumentName(30), "HARP");
    // The directory exists although sensor 37 does not lead to it: that row's subsensor id is -1,
    // not 13.
    EXPECT_STREQ(subsensorId2SubsensorDir(13), "j4");
}

TEST(SensorRegistry, SensorNameToSensorId) {
    // A text that is a whole integer counts as an id, so "007" and "+7" give 7, while "38" and
    // "-1" are out of range. Other texts are compared with the full sensor names, ignoring case.
    // "hmodisa" and "HMODIST" are accepted with their leading h. Blanks are not trimmed, so "7 "
    // is neither number nor name, and "VIIRS" fails because it names an instrument, not a sensor.
    struct Case { const char *text; int32_t id; } cases[] = {
        {"7", 7},          {"1", 1},           {"0", 0},        {"37", 37},      {"+7", 7},
        {"007", 7},        {"38", -1},         {"-1", -1},      {"modisa", 7},   {"MODISA", 7},
        {"hmodisa", 7},    {"HMODIST", 6},     {"hModisT", 6},  {"MOS(Delete)", 1}, {"mos(delete)", 1},
        {"MOS", -1},       {"VIIRS", -1},      {"MODIS", -1},   {" MODISA", -1}, {"MODISA ", -1},
        {"", -1},          {"7 ", -1},         {"viirsj4", 37}, {"seawifs", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sensorName2SensorId(c.text), c.id) << '"' << c.text << '"';
    // The cast picks the overload for C text; a null text is answered like an unknown name.
    EXPECT_EQ(sensorName2SensorId(static_cast<const char *>(nullptr)), -1);
}

TEST(SensorRegistry, InstrumentAndPlatformToSensorId) {
    // Only the part before the first comma counts. "Aqua,Terra" gives 7, although Terra's row 6
    // comes earlier in the registry, and ",MODIS" fails because its first part is empty. Case is
    // ignored, but blanks, shortened names and longer names do not match.
    struct Case { const char *instrument, *platform; int32_t id; } cases[] = {
        {"MODIS", "Aqua", 7},
        {"modis,viirs", "AQUA", 7},
        {"MODIS", "Aqua,Terra", 7},
        {"MODIS", "Terra", 6},
        {"MISR", "Terra", 28},
        {"VIIRS", "JPSS-4", 37},
        {"OCI", "PACE", 30},
        {"OCIA(Delete)", "PACE(Delete)", 17},
        {"MODIS", " Aqua", -1},
        {"MODIS ", "Aqua", -1},
        {"MODI", "Aqua", -1},
        {"MODISX", "Aqua", -1},
        {",MODIS", "Aqua", -1},
        {"", "", -1},
        {"MODIS", "", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(instrumentPlatform2SensorId(c.instrument, c.platform), c.id)
            << '"' << c.instrument << "\" \"" << c.platform << '"';
    // Each argument is null once while the other is valid, so both need their own check.
    EXPECT_EQ(instrumentPlatform2SensorId(nullptr, "Aqua"), -1);
    EXPECT_EQ(instrumentPlatform2SensorId("MODIS", nullptr), -1);
    EXPECT_EQ(instrumentPlatform2SensorName(nullptr, nullptr), nullptr);
}

TEST(SensorRegistry, InstrumentPlatformLeavesTheCallersTextsAlone) {
    // These are writable arrays on purpose: a lookup that cut the text at its comma in place would
    // change them, and the two comparisons after the call would show it.
    char instrument[] = "modis,viirs";
    char platform[] = "Aqua,Terra";
    EXPECT_EQ(instrumentPlatform2SensorId(instrument, platform), 7);
    EXPECT_STREQ(instrument, "modis,viirs");
    EXPECT_STREQ(platform, "Aqua,Terra");
}

TEST(SensorRegistry, InstrumentAndPlatformToSensorName) {
    EXPECT_STREQ(instrumentPlatform2SensorName("VIIRS", "Suomi-NPP"), "VIIRSN");
    EXPECT_STREQ(instrumentPlatform2SensorName("HARP", "Air-HARP"), "HARP");
    // Both words occur in the registry, but in different rows: PACE carries HARP2, and HARP flies
    // on Air-HARP. The two must match within one row.
    EXPECT_EQ(instrumentPlatform2SensorName("HARP", "PACE"), nullptr);
    // The name points into the registry: the same text for every call.
    EXPECT_EQ(instrumentPlatform2SensorName("OCI", "PACE"), sensorId2SensorName(30));
}

TEST(SensorRegistry, StandardStringOverloads) {
    EXPECT_EQ(sensorName2SensorId(std::string("modisa")), 7);
    EXPECT_EQ(sensorName2SensorId(std::string("33")), 33);
    EXPECT_EQ(sensorName2SensorId(std::string("nothing")), -1);
    EXPECT_EQ(instrumentPlatform2SensorId(std::string("MODIS"), std::string("Aqua")), 7);
    EXPECT_EQ(instrumentPlatform2SensorId(std::string("MODIS"), std::string("Mars")), -1);
    EXPECT_EQ(instrumentPlatform2SensorName(std::string("VIIRS"), std::string("JPSS-1")), "VIIRSJ1");
    // Where the C call answers an unknown pair with null, this overload answers with an empty
    // string.
    EXPECT_EQ(instrumentPlatform2SensorName(std::string("VIIRS"), std::string("Mars")), "");
    // The text ends at the string's first NUL character.
    EXPECT_EQ(sensorName2SensorId(std::string("MODISA\0junk", 11)), 7);
    // The explicit length 7 keeps the NUL and the x inside the string. Without it the constructor
    // itself would stop at the NUL, and the case would no longer test how the overload treats one.
    EXPECT_EQ(instrumentPlatform2SensorId(std::string("MODIS\0x", 7), std::string("Aqua")), 7);
}
