// The characteristics file rules: line splitting, keys, location, the load
// and its findings, classification and the band table.
#include "rules/sensorFile.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace sensorfile;

namespace {

// A file read from memory: the loader only needs a FILE*.
class MemoryFile {
public:
    // fmemopen reads from the buffer it is given, so the text is copied into a member that lives
    // as long as the stream. A size of 0 may be refused, so an empty text asks for one byte with a
    // null buffer, which the stream allocates and frees itself.
    explicit MemoryFile(const std::string &text) : text_(text) {
        file_ = fmemopen(text_.empty() ? nullptr : text_.data(), text_.empty() ? 1 : text_.size(), "r");
    }
    ~MemoryFile() {
        if (file_ != nullptr)
            fclose(file_);
    }
    FILE *get() const { return file_; }

private:
    std::string text_;
    FILE *file_;
};

BandSetLoad loadText(const std::string &text, const FindingObserver &observer = {}) {
    MemoryFile file(text);
    return loadBandSet(file.get(), observer);
}

// The bands of a text that must load.
BandSet loadBands(const std::string &text) {
    // A failed load marks the test as failed but does not stop it, as EXPECT carries on. Without
    // bands an empty BandSet comes back, so the dereference below is not reached; otherwise the
    // set is moved out of the load.
    BandSetLoad load = loadText(text);
    EXPECT_EQ(load.failure, BandSetLoad::Failure::None) << text;
    if (!load.bands)
        return BandSet{};
    return std::move(*load.bands);
}

// The index counts from 0 while the keys count from 1: F0(1) fills fo(set, 0).
float fo(const BandSet &set, int band) { return set.values(BandArray::Fo)[band]; }

} // namespace

TEST(Parseline, SplitsKeyAndValue) {
    // The rows fix the splitting rules. The first "=" divides, so a=b=c has the value b=c. The key
    // loses the blanks around it but keeps those inside, as in "F0 (1)". The value ends at its
    // first blank, which is what drops a trailing comment.
    struct Case { const char *line, *key, *value; } cases[] = {
        {"Nbands = 8\n", "Nbands", "8"},
        {"F0(1)=190.5", "F0(1)", "190.5"},
        {"  \tF0(1)\t =\t 190.5  # comment\n", "F0(1)", "190.5"},
        {"F0(1) = 190.5\r\n", "F0(1)", "190.5"},
        {"F0 (1) = 1", "F0 (1)", "1"},
        {"  = 5\n", "", "5"},
        {"=", "", ""},
        {"key =   \n", "key", ""},
        {"a=b=c", "a", "b=c"},
        {"a b = c d", "a b", "c"},
        {"\v\fx\v=\fy\v", "x", "y"},
    };
    for (const Case &c : cases) {
        // parseline writes no terminating zero, so both buffers must be zero before the call;
        // without that, EXPECT_STREQ would read on past the text.
        char key[80] = {0}, value[80] = {0};
        parseline(c.line, key, value);
        EXPECT_STREQ(key, c.key) << '"' << c.line << '"';
        EXPECT_STREQ(value, c.value) << '"' << c.line << '"';
    }
}

TEST(Parseline, WritesNothingElse) {
    // The caller's bytes beyond the texts are left alone: the zero fill
    // terminates them.
    char key[80], value[80];
    // Letters in place of zeros show which bytes get written: after "ab" the third byte must still
    // be K. A parseline that added its own terminator would fail here.
    memset(key, 'K', sizeof key);
    memset(value, 'V', sizeof value);
    parseline(" ab = cd ", key, value);
    EXPECT_EQ(std::string(key, 3), "abK");
    EXPECT_EQ(std::string(value, 3), "cdV");

    memset(key, 0, sizeof key);
    memset(value, 0, sizeof value);
    parseline("no equals sign\n", key, value);
    parseline(nullptr, key, value);
    EXPECT_STREQ(key, "");
    EXPECT_STREQ(value, "");
}

TEST(Parseline, LongerLinesStayInsideTheBuffers) {
    // A host may hand over a line longer than the reader's: each text is cut
    // at 79 characters, so the last byte keeps its terminating zero.
    struct Buffers {
        // The guards follow the buffers directly in memory, so a text that ran past its 80 bytes
        // would leave letters in them.
        char key[80];
        char guard1[16];
        char value[80];
        char guard2[16];
    } buffers;
    memset(&buffers, 0, sizeof buffers);
    std::string line = std::string(200, 'k') + " = " + std::string(200, 'v');
    parseline(line.c_str(), buffers.key, buffers.value);
    EXPECT_EQ(std::string(buffers.key), std::string(79, 'k'));
    EXPECT_EQ(std::string(buffers.value), std::string(79, 'v'));
    EXPECT_EQ(std::string(buffers.guard1, 16), std::string(16, '\0'));
    EXPECT_EQ(std::string(buffers.guard2, 16), std::string(16, '\0'));
}

TEST(SensorFileKeys, ParsesFamilyAndNumber) {
    using Kind = ParsedKey::Kind;
    // The array and number columns are fillers where a kind does not use them; the loop compares
    // the array for PerBand, and the number for PerBand and Lambda. Zero and negative numbers
    // parse because a key can name a wavelength, which may be 0 or below; whether a band answers
    // to the number is settled during the load. The key is spelled F0 with a digit, the array Fo
    // with a letter.
    struct Case { const char *key; Kind kind; BandArray array; int32_t number; } cases[] = {
        {"Nbands", Kind::Nbands, BandArray::Fo, 0},
        {"Lambda(1)", Kind::Lambda, BandArray::Fo, 1},
        {"Lambda(0)", Kind::Lambda, BandArray::Fo, 0},
        {"F0(443)", Kind::PerBand, BandArray::Fo, 443},
        {"F0(0)", Kind::PerBand, BandArray::Fo, 0},
        {"F0(-5)", Kind::PerBand, BandArray::Fo, -5},
        {"aw(2)", Kind::PerBand, BandArray::aw, 2},
        {"awhite(2)", Kind::PerBand, BandArray::awhite, 2},
        {"oobwv12(3)", Kind::PerBand, BandArray::oobwv12, 3},
        {"g_h2o(9)", Kind::PerBand, BandArray::g_h2o, 9},
        {"F0(2147483647)", Kind::PerBand, BandArray::Fo, INT32_MAX},
        {"F0(-2147483648)", Kind::PerBand, BandArray::Fo, INT32_MIN},
        // What "%d" never writes, wrong case and other names match nothing.
        {"F0(01)", Kind::Unknown, BandArray::Fo, 0},
        {"F0(+1)", Kind::Unknown, BandArray::Fo, 0},
        {"F0(-0)", Kind::Unknown, BandArray::Fo, 0},
        {"F0(00)", Kind::Unknown, BandArray::Fo, 0},
        {"F0(2147483648)", Kind::Unknown, BandArray::Fo, 0},
        {"F0(-2147483649)", Kind::Unknown, BandArray::Fo, 0},
        {"F0()", Kind::Unknown, BandArray::Fo, 0},
        {"F0(1a)", Kind::Unknown, BandArray::Fo, 0},
        {"F0(1)x", Kind::Unknown, BandArray::Fo, 0},
        {"F0(1", Kind::Unknown, BandArray::Fo, 0},
        {"F0 (1)", Kind::Unknown, BandArray::Fo, 0},
        {"f0(1)", Kind::Unknown, BandArray::Fo, 0},
        {"Fo(1)", Kind::Unknown, BandArray::Fo, 0},
        {"Fobar(1)", Kind::Unknown, BandArray::Fo, 0},
        {"lambda(1)", Kind::Unknown, BandArray::Fo, 0},
        {"nbands", Kind::Unknown, BandArray::Fo, 0},
        {"Nbands(1)", Kind::Unknown, BandArray::Fo, 0},
        {"(1)", Kind::Unknown, BandArray::Fo, 0},
        {"", Kind::Unknown, BandArray::Fo, 0},
    };
    for (const Case &c : cases) {
        ParsedKey parsed = parseKey(c.key);
        EXPECT_EQ(parsed.kind, c.kind) << c.key;
        if (c.kind == Kind::PerBand) {
            EXPECT_EQ(parsed.array, c.array) << c.key;
        }
        if (c.kind == Kind::PerBand || c.kind == Kind::Lambda) {
            EXPECT_EQ(parsed.number, c.number) << c.key;
        }
    }
}

TEST(SensorFileKeys, EveryFamilyKeyReachesItsOwnArray) {
    // The loop runs over the table itself, so a new family is covered without a change here. It
    // also shows that names with the same start, such as aw and awhite, are kept apart.
    for (const KeyFamily &family : keyFamilies) {
        std::string name = family.familyName;
        ParsedKey parsed = parseKey(name + "(7)");
        EXPECT_EQ(parsed.kind, ParsedKey::Kind::PerBand) << name;
        EXPECT_EQ(parsed.array, family.array) << name;
    }
}

TEST(SensorFileLocation, BuildsPathsForEachTree) {
    // Flag bit 0x20 puts the eval directory into both paths: ~0x20 has the other bits set and
    // leaves it out, while -1 includes it. The root is joined as it stands, so "/data/" gives a
    // double slash and an empty root a path from "/". A sensor without a subsensor has an empty
    // subsensorPath.
    struct Case {
        const char *root;
        int32_t sensorId, flags;
        const char *subsensorPath, *sensorPath;
    } cases[] = {
        {"/data", 7, 0, "/data/modis/aqua/zelta_sensor_info.dat", "/data/modis/zelta_sensor_info.dat"},
        {"/data", 7, 0x20, "/data/eval/modis/aqua/zelta_sensor_info.dat", "/data/eval/modis/zelta_sensor_info.dat"},
        {"/data", 7, ~0x20, "/data/modis/aqua/zelta_sensor_info.dat", "/data/modis/zelta_sensor_info.dat"},
        {"/data", 7, -1, "/data/eval/modis/aqua/zelta_sensor_info.dat", "/data/eval/modis/zelta_sensor_info.dat"},
        {"/data/", 0, 0, "", "/data//seawifs/zelta_sensor_info.dat"},
        {"d", 37, 0, "", "d/viirs/zelta_sensor_info.dat"},
        {"d", 1, 0, "", "d/mos(Delete)/zelta_sensor_info.dat"},
        {"", 25, 0, "/viirs/j1/zelta_sensor_info.dat", "/viirs/zelta_sensor_info.dat"},
    };
    for (const Case &c : cases) {
        SensorFileLocation location = locateSensorFile(c.root, c.sensorId, c.flags);
        EXPECT_TRUE(location.hasSensorDir);
        EXPECT_EQ(location.subsensorPath, c.subsensorPath) << c.sensorId;
        EXPECT_EQ(location.sensorPath, c.sensorPath) << c.sensorId;
        EXPECT_TRUE(location.sensorPathFits);
    }
    for (int32_t sensorId : {-1, ZORACAT_SENSOR_COUNT, -999})
        EXPECT_FALSE(locateSensorFile("/data", sensorId, 0).hasSensorDir) << sensorId;
}

TEST(SensorFileLocation, PathsThatDoNotFitAreNeverTried) {
    // "/modis/" + "zelta_sensor_info.dat" adds 28 characters, "aqua/" 5 more;
    // a path fits while it has at most 4095 characters.
    // A subsensor path that does not fit is not known to be absent, so the
    // sensor path is not tried in its place: the failure names it.
    struct Case { size_t rootLength; bool subsensorFits, sensorFits; } cases[] = {
        {4062, true, true}, {4063, false, true}, {4067, false, true}, {4068, false, false}, {9000, false, false},
    };
    // The subsensor path adds 33 characters and the sensor path 28. So 4062 + 33 = 4095 still fits
    // and 4063 does not, while 4067 + 28 = 4095 fits and 4068 does not. Roots of 4063 and 4067 are
    // the ones where the two answers differ.
    for (const Case &c : cases) {
        std::string root(c.rootLength, 'r');
        SensorFileLocation location = locateSensorFile(root.c_str(), 7, 0);
        EXPECT_EQ(location.subsensorPathFits, c.subsensorFits) << c.rootLength;
        EXPECT_EQ(location.sensorPathFits, c.sensorFits) << c.rootLength;
        EXPECT_EQ(location.subsensorPath, root + "/modis/aqua/zelta_sensor_info.dat"); // never cut
        EXPECT_EQ(location.sensorPath, root + "/modis/zelta_sensor_info.dat");
        if (!c.subsensorFits) {
            OpenedSensorFile opened = openSensorFile(location);
            EXPECT_EQ(opened.file, nullptr);
            EXPECT_EQ(opened.path, location.subsensorPath);
            EXPECT_EQ(opened.reason, "File name too long");
        }
    }
}

TEST(SensorFileLocation, OpensTheSubsensorFileFirst) {
    testsupport::TempDir root;
    // The location is worked out once, before either file exists, and serves all three opens
    // below. Building the paths does not depend on the disk; openSensorFile looks there at each
    // call, so a file written in between is found.
    SensorFileLocation location = locateSensorFile(root.path().c_str(), 7, 0);

    OpenedSensorFile none = openSensorFile(location);
    EXPECT_EQ(none.file, nullptr);
    // With neither file there, the result names the sensor path, the later of the two tries. Where
    // an open succeeds, the caller has to close the file.
    EXPECT_EQ(none.path, root.file("modis/zelta_sensor_info.dat"));

    root.write("modis/zelta_sensor_info.dat", "Nbands = 1\n");
    OpenedSensorFile sensor = openSensorFile(location);
    ASSERT_NE(sensor.file, nullptr);
    EXPECT_EQ(sensor.path, root.file("modis/zelta_sensor_info.dat"));
    fclose(sensor.file);

    root.write("modis/aqua/zelta_sensor_info.dat", "Nbands = 2\n");
    OpenedSensorFile subsensor = openSensorFile(location);
    ASSERT_NE(subsensor.file, nullptr);
    EXPECT_EQ(subsensor.path, root.file("modis/aqua/zelta_sensor_info.dat"));
    fclose(subsensor.file);
}

TEST(SensorFileLoad, WavelengthsAreRoundedAfterTheFloatConversion) {
    // 442.49999999 shows why the order of the steps matters: as a double it would round to 442,
    // but its nearest float is 442.5, which rounds to 443. Halves go away from zero, so -2.5
    // becomes -3.
    BandSet set = loadBands("Nbands = 6\nLambda(1) = 412.4\nLambda(2) = 442.5\nLambda(3) = 490\n"
                            "Lambda(4) = 442.49999999\nLambda(5) = -2.5\nLambda(6) = 1.5e3\n");
    ASSERT_EQ(set.bandCount, 6);
    const float fwave[] = {412.4f, 442.5f, 490.0f, 442.5f, -2.5f, 1500.0f};
    const int32_t iwave[] = {412, 443, 490, 443, -3, 1500};
    for (int band = 0; band < 6; band++) {
        EXPECT_EQ(set.fwave[band], fwave[band]) << band;
        EXPECT_EQ(set.iwave[band], iwave[band]) << band;
    }
}

TEST(SensorFileLoad, WavelengthsOutsideTheIntegerRangeHaveDefinedRoundings) {
    // Casting a float outside the range of int32_t is undefined in C++, so values beyond either
    // end take that end and NaN gives 0. 2147483520 is the largest float below 2^31 and passes
    // unchanged; the next, 2147483648, is one more than INT32_MAX and is held to it.
    struct Case { float wavelength; int32_t rounded; } cases[] = {
        {0.5f, 1}, {-0.5f, -1}, {0.49f, 0}, {1e20f, INT32_MAX}, {-1e20f, INT32_MIN},
        {INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN}, {NAN, 0}, {2147483520.0f, 2147483520},
        {2147483648.0f, INT32_MAX}, {-2147483648.0f, INT32_MIN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(roundWavelength(c.wavelength), c.rounded) << c.wavelength;
    BandSet set = loadBands("Nbands = 2\nLambda(1) = 1e300\nLambda(2) = nan\n");
    EXPECT_EQ(set.iwave[0], INT32_MAX);
    EXPECT_EQ(set.iwave[1], 0);
}

TEST(SensorFileLoad, ValuesConvertAsTheStandardConversionDoes) {
    const char *values[] = {
        "190.5", "-0", "0", ".5", "5.", ".", "-.", "", "-", "+3", "0x10", "-0X1p4", "1e", "1e+", "1.5e+3",
        "2.5E-3", "inf", "-INFINITY", "nan", "1e400", "-1e400", "1e-400", "1.17549435e-38", "3.4028235e38",
        "3.4028236e38", "123456789012345678901234567890", "0.1000000000000000055511151231257827", "7abc",
        "00012.5", "1,5", "--1", "4.9e-324", "1.00000005960464477539062500000000001",
    };
    for (const char *value : values) {
        // The reference is strtod narrowed to float, not strtof. The last text tells them apart:
        // it lies just above halfway between 1 and the next float, so strtof would round up, while
        // the double loses the excess, lands exactly halfway and goes to the even neighbour, 1.
        float expected = static_cast<float>(strtod(value, nullptr));
        float got = parseBandValue(value);
        // NaN is tested apart because its bits may differ. The other values are compared as bytes,
        // which tells -0 from 0 where == would not.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(got)) << value;
        else
            EXPECT_EQ(memcmp(&got, &expected, sizeof got), 0) << value << ": " << got << " vs " << expected;
    }
    // Bytes above 127 turn negative when cast to a signed char, so the function has to cope with
    // both signs. isspace gets the int itself, as it is undefined for negative values other than
    // EOF.
    for (int byte = 0; byte < 256; byte++)
        EXPECT_EQ(isWhiteSpace(static_cast<char>(byte)), isspace(byte) != 0) << byte;
}

TEST(SensorFileLoad, BandsAreNamedByNumberOrByWavelength) {
    // The bands answer to 1, 2 and 3 and to their rounded wavelengths 412, 443 and 490, so F0(442)
    // misses the band at 442.5. The last line that reaches a band wins, whichever form it uses,
    // and an empty value counts as 0: it replaces the 5 set just before.
    const std::string header = "Nbands = 3\nLambda(1) = 412.4\nLambda(2) = 442.5\nLambda(3) = 490\n";
    struct Case { const char *lines; float fo[3]; } cases[] = {
        {"F0(2) = 190.5\n", {0, 190.5f, 0}},
        {"F0(443) = 190.5\n", {0, 190.5f, 0}},
        {"F0(2) = 1\nF0(443) = 2\n", {0, 2, 0}},
        {"F0(443) = 2\nF0(2) = 1\n", {0, 1, 0}},
        {"F0(442) = 1\nF0(4) = 1\nF0(0) = 1\nF0(-1) = 1\n", {0, 0, 0}},
        {"F0(1)=190.5\n", {190.5f, 0, 0}},
        {"F0(1) = 190.5 # comment\n", {190.5f, 0, 0}},
        {"F0(1) = 190.5\r\n", {190.5f, 0, 0}},
        {"F0 (1) = 190.5\nf0(1) = 190.5\nF0(01) = 190.5\nF0(+1) = 190.5\n", {0, 0, 0}},
        {" = 5\n", {0, 0, 0}},
        {"F0(1) = 5\nF0(1) =\n", {0, 0, 0}},
        {"F0(1) = abc\nF0(2) = 12abc\nF0(3) = 0x10\n", {0, 12, 16}},
        {"F0(3) = 7", {0, 0, 7}}, // the last line without a line feed
        {"# F0(1) = 5\n # F0(2) = 5\n# =\n\n=\n", {0, 0, 0}},
        {" \tF0(2) = 5\n", {0, 5, 0}}, // only a first "#" makes a comment
    };
    for (const Case &c : cases) {
        BandSet set = loadBands(header + c.lines);
        for (int band = 0; band < 3; band++)
            EXPECT_EQ(fo(set, band), c.fo[band]) << c.lines << "band " << band;
    }
}

TEST(SensorFileLoad, TheWavelengthFormSeesWavelengthsAsTheyStandWhenTheLineIsRead) {
    // Keys are matched line by line against the wavelengths of that moment, and nothing is
    // replayed when a Lambda line comes later: F0(443) is lost although band 2 gets 443
    // afterwards. A lookup kept beside the bands must follow each change, also back to a
    // wavelength held before.
    BandSet set = loadBands("Nbands = 3\n"
                            "F0(443) = 1\n"  // no band has 443 yet
                            "F0(0) = 2\n"    // every band still has 0: the lowest wins
                            "Lambda(1) = 412\n"
                            "Tau_r(0) = 3\n" // band 1 is 412 now, band 2 the lowest at 0
                            "Lambda(2) = 443\n"
                            "Lambda(3) = 443\n"
                            "k_oz(443) = 4\n"    // two bands at 443: the lower
                            "Lambda(2) = 0.2\n"  // back to 0, below band 3
                            "k_no2(0) = 5\n"
                            "aw(443) = 6\n"      // now only band 3 has 443
                            "Lambda(1) = 3\n"    // band 1's wavelength is band 3's number
                            "bbw(3) = 7\n");
    EXPECT_EQ(fo(set, 0), 2);
    EXPECT_EQ(fo(set, 1), 0);
    EXPECT_EQ(set.values(BandArray::Tau_r)[1], 3);
    EXPECT_EQ(set.values(BandArray::k_oz)[1], 4);
    EXPECT_EQ(set.values(BandArray::k_no2)[1], 5);
    // k_no2 starts at 1, not 0, so a 1 here means that k_no2(0) went to band 2 and left band 1
    // alone.
    EXPECT_EQ(set.values(BandArray::k_no2)[0], 1.0f);
    EXPECT_EQ(set.values(BandArray::aw)[2], 6);
    // The key bbw(3) fits band 1 by wavelength and band 3 by number. Band 1 is lower, so it takes
    // the 7 and band 3 keeps its 0.
    EXPECT_EQ(set.values(BandArray::bbw)[0], 7);
    EXPECT_EQ(set.values(BandArray::bbw)[2], 0);
}

TEST(SensorFileLoad, UntouchedBandsKeepTheirInitialValues) {
    BandSet set = loadBands("Nbands = 4\nLambda(1) = 412\n");
    ASSERT_EQ(set.arraySize, 4);
    for (int band = 0; band < 4; band++) {
        EXPECT_EQ(set.bindx[band], band);
        for (const KeyFamily &family : keyFamilies) {
            // The four families that start at 1 are spelled out instead of being read from
            // family.initialValue, so a changed start value in the table fails this test. A family
            // added with a start of 1 must be added here too.
            bool startsAtOne = family.array == BandArray::t_co2 || family.array == BandArray::k_no2 ||
                               family.array == BandArray::a_h2o || family.array == BandArray::oobwv01;
            EXPECT_EQ(set.values(family.array)[band], startsAtOne ? 1.0f : 0.0f) << family.familyName;
        }
    }
    EXPECT_EQ(set.iwave[1], 0);
    EXPECT_EQ(set.fwave[1], 0);
}

TEST(SensorFileLoad, EveryKeyFamilyFillsItsArray) {
    std::string text = "Nbands = 2\nLambda(1) = 500\n";
    // The values count up from 10, so they differ from one another and from the initial 0 and 1,
    // and one that lands in a wrong array shows. Naming the band by its wavelength, 500, fills
    // band 1 and must leave band 2 at the initial value.
    for (size_t i = 0; i < keyFamilies.size(); i++)
        text += std::string(keyFamilies[i].familyName) + "(500) = " + std::to_string(i + 10) + "\n";
    BandSet set = loadBands(text);
    for (size_t i = 0; i < keyFamilies.size(); i++) {
        EXPECT_EQ(set.values(keyFamilies[i].array)[0], static_cast<float>(i + 10)) << keyFamilies[i].familyName;
        EXPECT_EQ(set.values(keyFamilies[i].array)[1], keyFamilies[i].initialValue) << keyFamilies[i].familyName;
    }
}

TEST(SensorFileLoad, OnlyLinesAfterTheFirstCountApply) {
    // The first two lines come before there are arrays to fill and are dropped, not kept for
    // later. F0(2) follows the count and applies.
    BandSet set = loadBands("F0(1) = 9\nLambda(1) = 500\nNbands = 2\nF0(2) = 3\n");
    EXPECT_EQ(fo(set, 0), 0);
    EXPECT_EQ(fo(set, 1), 3);
    EXPECT_EQ(set.iwave[0], 0);
}

TEST(SensorFileLoad, MissingOrInvalidCountsFail) {
    const char *texts[] = {
        "",
        "F0(1) = 1\n",
        "# Nbands = 3\n",
        "Nbands = 0\nNbands = 3\n", // only the first count is looked at
        "Nbands = -2\n",
        "Nbands = many\n",
        "Nbands =\n",
        "Nbands = 2147483648\n",
        "Nbands = -2147483649\n",
        "Nbands = 99999999999999999999999\n",
        "nbands = 3\n",
    };
    for (const char *text : texts) {
        BandSetLoad load = loadText(text);
        EXPECT_EQ(load.failure, BandSetLoad::Failure::NoBandCount) << text;
        EXPECT_FALSE(load.bands) << text;
    }
    // The leading number counts and the text after it is ignored, so "3abc" gives 3. A text
    // without a number gives 0, which as a first count is below 1 and fails the load.
    EXPECT_EQ(parseBandCount("3abc"), 3);
    EXPECT_EQ(parseBandCount("+3"), 3);
    EXPECT_EQ(parseBandCount("2147483647"), INT32_MAX);
    EXPECT_EQ(parseBandCount("-2147483648"), INT32_MIN);
    EXPECT_EQ(parseBandCount("x"), 0);
}

TEST(SensorFileLoad, LaterCountsNeverReachPastTheArrays) {
    // The first count sets arraySize for good; later ones move bandCount within it. 1000 is held
    // to 3, 9 after 1 brings back all three bands, and a negative count is kept as it is and
    // leaves no band in reach. 4294967296 is 2^32 and would read as 0 if cut to 32 bits; it is
    // ignored, so the 2 before it stands.
    struct Case { const char *text; int32_t bandCount; float lastFo; } cases[] = {
        // Smaller counts are accepted: the bands beyond them are out of reach.
        {"Nbands = 3\nNbands = 2\nF0(3) = 5\nLambda(3) = 500\n", 2, 0},
        {"Nbands = 3\nNbands = 0\nF0(1) = 5\n", 0, 0},
        {"Nbands = 3\nNbands = -4\n", -4, 0},
        // Larger ones keep N at the arrays' size.
        {"Nbands = 3\nNbands = 1000\nF0(3) = 5\nF0(4) = 6\nLambda(500) = 1\n", 3, 5},
        {"Nbands = 3\nNbands = 1\nNbands = 9\nF0(3) = 5\n", 3, 5},
        // Counts outside the 32-bit range are ignored.
        {"Nbands = 3\nNbands = 2\nNbands = 4294967296\nF0(3) = 5\n", 2, 0},
        {"Nbands = 3\nNbands = -4294967296\nF0(3) = 5\n", 3, 5},
    };
    for (const Case &c : cases) {
        BandSet set = loadBands(c.text);
        EXPECT_EQ(set.arraySize, 3) << c.text;
        EXPECT_EQ(set.bandCount, c.bandCount) << c.text;
        // Index 2 may lie beyond bandCount but is inside arraySize, so it can be read to show
        // whether the line for F0(3) was applied.
        EXPECT_EQ(fo(set, 2), c.lastFo) << c.text;
    }
}

TEST(SensorFileLoad, LongLinesArriveInPieces) {
    // 78 characters and the line feed fit one read; a longer line is read in
    // pieces of 79 characters, each a line of its own.
    std::string key78 = "F0(1)" + std::string(70, ' ') + "= 4\n";
    ASSERT_EQ(key78.size(), 79u);
    BandSet fits = loadBands("Nbands = 2\n" + key78);
    EXPECT_EQ(fo(fits, 0), 4);

    // The comment's second piece starts with a key and is applied.
    std::string comment = "#" + std::string(78, '-') + "F0(2) = 6\n";
    BandSet split = loadBands("Nbands = 2\n" + comment);
    EXPECT_EQ(fo(split, 1), 6);

    // The value is cut where the piece ends: 79 characters, "1" then "23".
    std::string cut = "F0(1) =" + std::string(71, ' ') + "123\n";
    // "F0(1) =" has 7 characters, which with 71 blanks and the 1 make a piece of 79. The next
    // piece, "23", has no "=" and changes no band.
    BandSet cutValue = loadBands("Nbands = 2\n" + cut);
    EXPECT_EQ(fo(cutValue, 0), 1);
}

TEST(SensorFileLoad, ReportsFindingsWithLineNumbers) {
    using Kind = Finding::Kind;
    const std::string text = "# header\n"                              // 1
                             "F0(1) = 1\n"                             // 2
                             "Nbands = 2\n"                            // 3
                             "no pair here\n"                          // 4
                             "Lambda(3) = 500\n"                       // 5
                             "F0(443) = 1\n"                           // 6
                             "F0(01) = 1\n"                            // 7
                             "#" + std::string(80, '-') + "\n"         // 8, in two pieces
                             "Nbands = 1\n"                            // 9
                             "Nbands = 5\n"                            // 10
                             "Nbands = 9999999999\n"                   // 11
                             "F0(1) = 1\n"                             // 12: fine
                             "Lambda(1) = 500\n"                       // 13: fine
                             "Nbands = 2\n";                           // 14: the first count again, fine
    // The number is 64 bits wide so that 9999999999 is kept whole. It is the key's number where no
    // band answers to it, the count for the Nbands findings, and 0 for the other kinds in this
    // table.
    struct Expected { Kind kind; int line; std::string key; int64_t number; } expected[] = {
        {Kind::KeyBeforeNbands, 2, "F0(1)", 0},
        {Kind::LineWithoutEquals, 4, "", 0},
        {Kind::BandNumberOutOfRange, 5, "Lambda(3)", 3},
        {Kind::NoBandForNumber, 6, "F0(443)", 443},
        {Kind::UnknownKey, 7, "F0(01)", 0},
        {Kind::LongLineInPieces, 8, "", 0},
        {Kind::LineWithoutEquals, 8, "", 0}, // the second piece, "--"
        {Kind::NbandsChanged, 9, "Nbands", 1},
        {Kind::NbandsBeyondArrays, 10, "Nbands", 5},
        {Kind::NbandsOutOfRange, 11, "Nbands", 9999999999},
    };
    std::vector<Expected> seen;
    BandSetLoad load = loadText(text, [&](const Finding &finding) {
        seen.push_back({finding.kind, finding.lineNumber, std::string(finding.key), finding.number});
    });
    EXPECT_EQ(load.failure, BandSetLoad::Failure::None);
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); i++) {
        EXPECT_EQ(seen[i].kind, expected[i].kind) << i;
        EXPECT_EQ(seen[i].line, expected[i].line) << i;
        EXPECT_EQ(seen[i].key, expected[i].key) << i;
        EXPECT_EQ(seen[i].number, expected[i].number) << i;
    }

    std::vector<Expected> failed;
    auto collect = [&](const Finding &finding) {
        failed.push_back({finding.kind, finding.lineNumber, std::string(finding.key), finding.number});
    };
    // These lines have no "=" either, yet blanks, carriage returns and an indented "#" must not be
    // reported as lines without one.
    loadText("Nbands = 1\nF0(1) = 1 \r\n \t\r\n\r\n  # indented\n", collect); // blank lines with a carriage return
    EXPECT_TRUE(failed.empty());
    // Each of these two loads gives two findings, four in all. The first ends with the missing
    // count at the end of the file; the second stops at -3, so the usable count after it is not
    // looked at.
    loadText("F0(1) = 1\n\n", collect);
    loadText("x = 1\nNbands = -3\nNbands = 2\n", collect);
    ASSERT_EQ(failed.size(), 4u);
    EXPECT_EQ(failed[1].kind, Kind::NoNbandsLine);
    EXPECT_EQ(failed[1].line, 2); // the end of the file
    EXPECT_EQ(failed[1].key, "");
    EXPECT_EQ(failed[3].kind, Kind::FirstNbandsBelowOne);
    EXPECT_EQ(failed[3].line, 2);
    EXPECT_EQ(failed[3].key, "Nbands");
    EXPECT_EQ(failed[3].number, -3);

    failed.clear();
    loadText("Nbands = 0\n", collect);
    // 4294967297 is 2^32 + 1 and would pass as a count of 1 if it were cut to 32 bits. The finding
    // carries it whole.
    loadText("Nbands = 4294967297\n", collect);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].kind, Kind::FirstNbandsBelowOne) << "a count of 0 from a line, not a missing line";
    EXPECT_EQ(failed[1].kind, Kind::FirstNbandsOutOfRange);
    EXPECT_EQ(failed[1].number, 4294967297);

    // A last line without its line end is applied and reported; one of exactly
    // 79 characters is whole, not a long line.
    failed.clear();
    BandSetLoad cut = loadText("Nbands = 1\nF0(1) =" + std::string(70, ' ') + "5", collect);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].kind, Kind::LastLineWithoutLineEnd);
    EXPECT_EQ(failed[0].line, 2);
    EXPECT_EQ(fo(*cut.bands, 0), 5);

    // A NUL byte inside a line does not put later lines behind.
    failed.clear();
    // The length is given because a string made from the literal alone would end at the NUL; the
    // three lines have 11 + 8 + 8 = 27 bytes. Read as a C string, the second line ends at the NUL
    // without a line feed, and must still count as one finished line.
    loadText(std::string("Nbands = 1\n# a \0 b\nno pair\n", 27), collect);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].kind, Kind::LineWithoutEquals);
    EXPECT_EQ(failed[0].line, 3);
}

TEST(SensorFileLoad, ArraysThatCannotBeAllocatedAreAStorageFailure) {
    if (testsupport::builtWithAddressSanitizer())
        GTEST_SKIP() << "the sanitizer's allocator does not return null";
    if (testsupport::runningUnderValgrind())
        GTEST_SKIP() << "valgrind's allocator does not fail under an address-space limit";
    // EXPECT_EXIT runs the block in a child process, so the address-space limit ends with it and
    // does not reach later tests. The file is opened before the limit is set, which leaves the
    // load's own allocations to meet it. Status 0 stands for a Storage failure without bands that
    // keeps the requested count; otherwise the child exits with 2.
    EXPECT_EXIT(
        {
            // The largest count a file may give needs 14 MB: allow 4.
            MemoryFile file("Nbands = 100000\nF0(1) = 1\n");
            testsupport::limitAddressSpace(testsupport::addressSpaceBytes() + (4u << 20));
            BandSetLoad load = loadBandSet(file.get());
            bool storage = load.failure == BandSetLoad::Failure::Storage && !load.bands &&
                           load.requestedBands == maxBandCount;
            exit(storage ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SensorFileLoad, CountsAboveTheCeilingAreAStorageFailure) {
    // Nothing is claimed for them: near the 32-bit limit the arrays would
    // take 280 GB, and where memory is overcommitted filling them would get
    // the process killed instead of failing the load.
    BandSet set = loadBands("Nbands = 100000\nLambda(100000) = 443\n");
    ASSERT_EQ(set.arraySize, maxBandCount);
    EXPECT_EQ(set.iwave[maxBandCount - 1], 443);
    // The ceiling itself has just loaded, with its last band in reach. One more is refused, and
    // requestedBands still tells the count that the file asked for.
    for (int32_t count : {maxBandCount + 1, 1000000000, INT32_MAX}) {
        BandSetLoad load = loadText("Nbands = " + std::to_string(count) + "\nF0(1) = 1\n");
        EXPECT_EQ(load.failure, BandSetLoad::Failure::Storage) << count;
        EXPECT_FALSE(load.bands) << count;
        EXPECT_EQ(load.requestedBands, count);
    }
}

// ---- The fast lookup against the rule as written ----

namespace {

// The load as the rule reads: for every band line, every band from the
// lowest and every family in table order, compared as "%s(%d)" texts.
struct LiteralLoad {
    // Stays false until a first count of at least 1 has been read. That count fixes arraySize,
    // while bandCount follows later counts; perBand is indexed by family in table order, then by
    // band.
    bool ok = false;
    int32_t bandCount = 0, arraySize = 0;
    std::vector<int32_t> iwave;
    std::vector<float> fwave;
    std::vector<std::vector<float>> perBand;
};

// A slow model of the load to compare with: plain nested loops and text comparisons in place of a
// lookup. Its buffer of 80 bytes makes fgets cut long lines into the same pieces of 79 characters.
// It relies on parseline, roundWavelength and keyFamilies, so the comparison says nothing about
// those; their own tests above do.
LiteralLoad literalLoad(const std::string &text) {
    LiteralLoad load;
    MemoryFile file(text);
    char line[80], key[80], value[80];
    bool counted = false;
    while (fgets(line, 80, file.get()) != nullptr) {
        memset(key, 0, sizeof key);
        memset(value, 0, sizeof value);
        if (line[0] == '#' || line[0] == '\n' || strchr(line, '=') == nullptr)
            continue;
        parseline(line, key, value);
        if (strcmp(key, "Nbands") == 0) {
            long long count = strtoll(value, nullptr, 10);
            if (count < INT32_MIN || count > INT32_MAX)
                continue;
            if (!counted) {
                if (count < 1)
                    return load;
                counted = true;
                load.arraySize = load.bandCount = static_cast<int32_t>(count);
                load.iwave.assign(count, 0);
                load.fwave.assign(count, 0.0f);
                for (const KeyFamily &family : keyFamilies)
                    load.perBand.emplace_back(count, family.initialValue);
            } else {
                // The count is held to arraySize from above but not from below: with 0 or a
                // negative count the band loops do nothing until another count raises it.
                load.bandCount = static_cast<int32_t>(std::min<long long>(count, load.arraySize));
            }
            continue;
        }
        if (!counted)
            continue;
        bool done = false;
        for (int32_t band = 0; band < load.bandCount && !done; band++) {
            if (strcmp(key, ("Lambda(" + std::to_string(band + 1) + ")").c_str()) == 0) {
                load.fwave[band] = static_cast<float>(strtod(value, nullptr));
                load.iwave[band] = roundWavelength(load.fwave[band]);
                done = true;
            }
        }
        // Bands are the outer loop, and both forms of a name are tried on one band before the
        // next. The lowest band that fits therefore wins, whichever form fits it: with a
        // wavelength of 3 in band 1, F0(3) goes to band 1 and not to band 3.
        for (int32_t band = 0; band < load.bandCount && !done; band++) {
            for (size_t f = 0; f < keyFamilies.size() && !done; f++) {
                char byIndex[80], byWavelength[80];
                snprintf(byIndex, sizeof byIndex, "%s(%d)", keyFamilies[f].familyName, band + 1);
                snprintf(byWavelength, sizeof byWavelength, "%s(%d)", keyFamilies[f].familyName, load.iwave[band]);
                if (strcmp(key, byIndex) == 0 || strcmp(key, byWavelength) == 0) {
                    load.perBand[f][band] = static_cast<float>(strtod(value, nullptr));
                    done = true;
                }
            }
        }
    }
    load.ok = counted;
    return load;
}

// A file whose numbers collide on purpose: wavelengths from a small pool that
// holds band numbers and repeats, keys before and after their Lambda line,
// wavelengths changed midway, and now and then another count.
std::string randomFile(std::mt19937 &random) {
    // The standard leaves the distribution's method to the library, so the same seed can give
    // other files with another standard library. To repeat a failure elsewhere, use the file's
    // text, which the test prints.
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int bands = pick(1, 12);
    const int pool[] = {0, 1, 2, 3, 5, 8, 12, 412, 443, 443, 490, -1};
    auto number = [&]() {
        switch (pick(0, 3)) {
        case 0: return pick(-1, bands + 2);
        case 1: return pool[pick(0, 11)];
        default: return pick(0, 2) == 0 ? pick(-3, 20) : pool[pick(0, 11)];
        }
    };
    std::string text;
    if (pick(0, 3) == 0)
        text += "F0(1) = 99\n";
    text += "Nbands = " + std::to_string(bands) + "\n";
    int lines = pick(5, 120);
    for (int i = 0; i < lines; i++) {
        int choice = pick(0, 19);
        std::string value = std::to_string(pick(-50, 5000) / 10.0);
        if (choice < 6) {
            // The ".4" rounds back to the same integer, 412.4 to 412 and -1.4 to -1, so fwave and
            // iwave differ while the keys that fit stay the same.
            std::string wavelength = std::to_string(number()) + (pick(0, 1) ? ".4" : "");
            text += "Lambda(" + std::to_string(pick(0, bands + 1)) + ") = " + wavelength + "\n";
        } else if (choice == 6) {
            // Later counts run from -1 to three past the first, so they shrink, empty and overrun
            // the bands. The first count is at least 1, so the load of a generated file has to
            // succeed whatever follows.
            text += "Nbands = " + std::to_string(pick(-1, bands + 3)) + "\n";
        } else if (choice == 7) {
            text += "F0(0" + std::to_string(pick(1, bands)) + ") = 7\n";
        } else {
            const KeyFamily &family = keyFamilies[pick(0, static_cast<int>(keyFamilies.size()) - 1)];
            text += std::string(family.familyName) + "(" + std::to_string(number()) + ") = " + value + "\n";
        }
    }
    return text;
}

} // namespace

TEST(SensorFileLoad, FastLookupSelectsTheSameBandsAsTheLiteralRule) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; round++) {
        std::string text = randomFile(random);
        LiteralLoad expected = literalLoad(text);
        BandSetLoad load = loadText(text);
        ASSERT_TRUE(expected.ok);
        ASSERT_TRUE(load.bands) << text;
        const BandSet &set = *load.bands;
        ASSERT_EQ(set.bandCount, expected.bandCount) << text;
        ASSERT_EQ(set.arraySize, expected.arraySize) << text;
        // The loop runs to arraySize, not bandCount, so values set before a later count hid their
        // bands are compared too.
        for (int32_t band = 0; band < set.arraySize; band++) {
            ASSERT_EQ(set.iwave[band], expected.iwave[band]) << text << "band " << band;
            ASSERT_EQ(set.fwave[band], expected.fwave[band]) << text << "band " << band;
            for (size_t f = 0; f < keyFamilies.size(); f++)
                ASSERT_EQ(set.values(keyFamilies[f].array)[band], expected.perBand[f][band])
                    << text << keyFamilies[f].familyName << " band " << band;
        }
    }
}

// ---- Classification and the band table ----

TEST(BandClassification, SplitsAtTheFirstBandBeyondEachThreshold) {
    // The rows fix the thresholds. Reflective counts the bands before the first one above 3000:
    // 3000 itself stays in, 3001 ends it. Visible does the same at 720. Emissive is the count less
    // reflective, so 412 and 443 after a leading 4000 fall under it, and a count of -4 gives -4.
    struct Case { std::vector<int32_t> iwave; int32_t count; BandClasses classes; } cases[] = {
        {{412, 443, 490, 555, 670, 765, 865, 4000, 4050, 10800}, 10, {7, 3, 5}},
        {{412, 865, 3000}, 3, {3, 0, 1}},
        {{4000, 412, 443}, 3, {0, 3, 0}},
        {{865, 412}, 2, {2, 0, 0}},
        {{720, 721, 700}, 3, {3, 0, 1}},
        {{412, 3001, 500}, 3, {1, 2, 1}},
        {{412, 443}, 2, {2, 0, 2}},
        {{}, 0, {0, 0, 0}},
        {{}, -4, {0, -4, 0}},
    };
    for (const Case &c : cases) {
        BandClasses classes = classifyBands(c.iwave.data(), c.count);
        EXPECT_EQ(classes.reflective, c.classes.reflective) << c.count;
        EXPECT_EQ(classes.emissive, c.classes.emissive) << c.count;
        EXPECT_EQ(classes.visible, c.classes.visible) << c.count;
    }
}

TEST(BandTable, ListsReflectiveThenEmissiveBands) {
    // The band at 443 nm comes after the one at 11000, so it is listed among the emissive bands,
    // with its wavelength alone. The Bnd column counts from 0: Lambda(1) is row 0.
    BandSet set = loadBands("Nbands = 3\nLambda(1) = 412.5\nLambda(2) = 11000\nLambda(3) = 443\n"
                            "F0(1) = 173.004\nTau_r(1) = 0.3185\nk_oz(1) = 0.00025\nk_no2(1) = 6e-19\n"
                            "t_co2(1) = 0.9999\nawhite(1) = 0.5\naw(1) = 0.00469\nbbw(1) = 0.0033\n");
    EXPECT_EQ(formatBandTable(set, classifyBands(set.iwave.get(), set.bandCount)),
              "  Bnd   Lam       Fo    Tau_r     k_oz    k_no2    t_co2   awhite       aw      bbw\n"
              "    0  412.500  173.004 3.185e-01 2.500e-04 6.000e-19 9.999e-01 5.000e-01 4.690e-03 3.300e-03\n"
              "\n"
              "  Bnd   Lam\n"
              "    1 11000.000\n"
              "    2  443.000\n"
              "\n");
    // Without emissive bands the second heading is left out, but the blank line that closes its
    // list remains, hence two line feeds at the end. The ones under k_no2 and t_co2 are initial
    // values.
    BandSet reflective = loadBands("Nbands = 1\nLambda(1) = 500\n");
    EXPECT_EQ(formatBandTable(reflective, classifyBands(reflective.iwave.get(), 1)),
              "  Bnd   Lam       Fo    Tau_r     k_oz    k_no2    t_co2   awhite       aw      bbw\n"
              "    0  500.000    0.000 0.000e+00 0.000e+00 1.000e+00 1.000e+00 0.000e+00 0.000e+00 0.000e+00\n"
              "\n\n");
}
