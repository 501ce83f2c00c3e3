// The lookup by full name: matching unnumbered and numbered names, the
// sensor's bands for wavelength-numbered ones, aliases, where the cursor is
// left, the band questions asked, and the malformed entries a lookup meets.
// Each test runs in a process of its own, so each starts with nothing loaded.
#include "recordSupport.h"
#include "support.h"
#include "tamrix.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using testsupport::DataRoot;
using testsupport::exactly;
using testsupport::withPath;
using testsupport::Record;

namespace {

// A characteristics file with these band wavelengths.
std::string bandsFile(const std::vector<int> &wavelengths) {
    std::string text = "Nbands = " + std::to_string(wavelengths.size()) + "\n";
    for (size_t i = 0; i < wavelengths.size(); i++)
        text += "Lambda(" + std::to_string(i + 1) + ") = " + std::to_string(wavelengths[i]) + "\n";
    return text;
}

const std::vector<int> aquaBands = {412, 443, 490, 555, 670, 865};

// Sensor 7's characteristics, as the registry places them.
void writeAquaBands(const DataRoot &root) { root.write("modis/aqua/zelta_sensor_info.dat", bandsFile(aquaBands)); }

std::string products(const std::string &body) { return "<products>" + body + "</products>"; }

// The catalogue of the matching cases, with each pair's description naming
// it.  Pairs, in file order:
//   P_x     unnumbered (prefix P, suffix _x)
//   P_%d    wave 400..725 (prefix P_, empty suffix)
//   Q_%d    band
//   R_%d_i  int
//   S_%d    wave 400..725, then S_%d wave 725..1400
//   E_%d    band, then the unnumbered E_7
//   F_7     unnumbered, then F_%d band
//   D_x     twice
//   chl     unnumbered (also an alias name)
const char *const matchingCatalogue = R"(<products>
  <product name="P"><category>c</category>
    <algorithm name="x"><description>P_x</description></algorithm></product>
  <product name="W"><paramDesignator>visible</paramDesignator><category>c</category>
    <range min="400" max="500"><validMin>0.25</validMin></range>
    <algorithm><prefix>P_</prefix><description>P_ at %d nm</description></algorithm></product>
  <product name="Q"><paramDesignator>band</paramDesignator><category>c</category>
    <algorithm><description>Q_ band %d</description></algorithm></product>
  <product name="R"><paramDesignator>int</paramDesignator><category>c</category>
    <algorithm name="i"><description>R_ %d _i</description></algorithm></product>
  <product name="S"><category>c</category>
    <algorithm name="vis"><paramDesignator>visible</paramDesignator><suffix></suffix>
      <description>S_ visible %d</description></algorithm>
    <algorithm name="nir"><paramDesignator>nir</paramDesignator><suffix></suffix>
      <description>S_ nir %d</description></algorithm></product>
  <product name="E"><category>c</category>
    <algorithm><paramDesignator>band</paramDesignator><description>E_ band %d</description></algorithm>
    <algorithm><prefix>E_</prefix><suffix>7</suffix><description>E_7 unnumbered</description></algorithm></product>
  <product name="F"><category>c</category>
    <algorithm name="7"><description>F_7 unnumbered</description></algorithm>
    <algorithm><paramDesignator>band</paramDesignator><description>F_ band %d</description></algorithm></product>
  <product name="D"><category>c</category>
    <algorithm name="x"><description>first D_x</description></algorithm></product>
  <product name="D"><category>c</category>
    <algorithm name="x"><description>second D_x</description></algorithm></product>
  <product name="chl"><category>c</category>
    <algorithm><description>chl itself</description></algorithm></product>
</products>)";

void writeMatchingRoot(const DataRoot &root) {
    root.write("common/product.xml", matchingCatalogue);
    writeAquaBands(root);
}

// Runs action and returns what it printed on standard error.
template <typename Action> std::string stderrOf(Action action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

size_t countOf(const std::string &text, const std::string &piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        count++;
    return count;
}

// Looks name up with standard output sent to standard error (for death
// tests); the description found, or "" for a miss.
std::string lookUpQuietly(const char *name, int32_t sensorId) {
    testsupport::stdoutToStderr();
    Record record;
    return findProductInfo(name, sensorId, record.info) ? record->description : "";
}

} // namespace

// ---- matching -------------------------------------------------------------------

TEST(Lookup, NamesAgainstUnnumberedAndNumberedPairs) {
    DataRoot root;
    writeMatchingRoot(root);
    struct Case {
        std::string name;
        const char *description; // nullptr: not found
        int32_t number;
    } cases[] = {
        {"P_x", "P_x", -1},
        {"P_xy", nullptr, 0},
        {"P_", nullptr, 0},
        {"p_x", nullptr, 0}, // case counts
        {"P_443", "P_ at 443 nm", 443},
        {"P_400", nullptr, 0}, // in the region, not a band
        {"P_865", nullptr, 0}, // a band, above the region
        {"P_44x", nullptr, 0},
        {"P_0443", "P_ at 443 nm", 443}, // leading zeros are an integer too
        {"P_+443", "P_ at 443 nm", 443},
        {"P_ 443", nullptr, 0},
        {"Q_7", "Q_ band 7", 7},
        {"Q_-2", "Q_ band -2", -2},
        {"Q_", nullptr, 0},
        {"Q_99999999999", nullptr, 0}, // beyond 32 bits
        {"R_-3_i", "R_ -3 _i", -3},
        {"R_3", nullptr, 0},
        {"R__i", nullptr, 0},
        {"S_443", "S_ visible 443", 443},
        {"S_865", "S_ nir 865", 865}, // the first S_ pair fits the text, not the region
        {"E_7", "E_ band 7", 7},      // first pair wins over the later unnumbered E_7
        {"F_7", "F_7 unnumbered", -1},
        {"F_8", "F_ band 8", 8},
        {"D_x", "first D_x", -1},
        {"chl", "chl itself", -1},
        {"", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record record;
        int found = findProductInfo(c.name.c_str(), 7, record.info);
        if (c.description == nullptr) {
            EXPECT_EQ(found, 0);
            EXPECT_STREQ(record->description, "no description");
            continue;
        }
        ASSERT_EQ(found, 1);
        EXPECT_STREQ(record->description, c.description);
        EXPECT_EQ(record->prod_ix, c.number);
    }
}

TEST(Lookup, AFoundNumberedPairIsReadWithItsNumber) {
    DataRoot root;
    writeMatchingRoot(root);
    Record record;
    ASSERT_EQ(findProductInfo("P_0443", 7, record.info), 1);
    EXPECT_STREQ(record->productName, "W");
    EXPECT_STREQ(record->paramDesignator, "wave");
    EXPECT_EQ(record->paramWaveMin, 400);
    EXPECT_EQ(record->paramWaveMax, 725);
    EXPECT_STREQ(record->titleFormat, "P_ at %d nm");
    EXPECT_EQ(record->validMin, 0.25) << "the range holding 443 applies";
    EXPECT_STREQ(getProductNameFull(record.info), "P_443");
}

TEST(Lookup, AliasResolvesToItsPairWithItsOwnPrefixAndSuffix) {
    DataRoot root;
    writeMatchingRoot(root);
    root.write("common/product_alias.json",
               R"({"chl": {"name": "P_443", "prefix": "CHL_", "suffix": "_a"},
                   "gone": {"name": "P_444", "prefix": "", "suffix": ""}})");
    Record record;
    ASSERT_EQ(findProductInfo("chl", 7, record.info), 1) << "the alias, not the catalogue's own chl";
    EXPECT_STREQ(record->description, "P_ at 443 nm");
    EXPECT_STREQ(record->productName, "W");
    EXPECT_STREQ(record->algorithmName, "");
    EXPECT_STREQ(record->prefix, "CHL_");
    EXPECT_STREQ(record->suffix, "_a");
    EXPECT_STREQ(getProductNameFull(record.info), "CHL_443_a");

    Record untouched;
    EXPECT_EQ(findProductInfo("gone", 7, untouched.info), 0) << "an alias for no pair";
    EXPECT_STREQ(untouched->description, "no description");
    EXPECT_EQ(findProductInfo("P_443", 7, untouched.info), 1) << "the alias's target is still a name of its own";
    EXPECT_STREQ(untouched->prefix, "P_");
}

// ---- the cursor afterwards -------------------------------------------------------------

TEST(Lookup, AHitLeavesTheCursorAtThePairFound) {
    DataRoot root;
    writeMatchingRoot(root);
    Record record, next;
    ASSERT_EQ(findProductInfo("P_x", 7, record.info), 1);
    ASSERT_EQ(getNextProductInfo(next.info), 1);
    EXPECT_STREQ(next->description, "P_ at -1 nm") << "the pair after the one found, read without a number";

    ASSERT_EQ(findProductInfo("S_865", 7, record.info), 1);
    ASSERT_EQ(getNextProductInfo(next.info), 1);
    EXPECT_STREQ(next->description, "E_ band -1") << "across the end of a product";

    ASSERT_EQ(findProductInfo("chl", 7, record.info), 1);
    EXPECT_EQ(getNextProductInfo(next.info), 0) << "the last pair was found";
}

TEST(Lookup, AMissLeavesTheRecordAloneAndTheCursorEmpty) {
    DataRoot root;
    writeMatchingRoot(root);
    Record record, fresh, next;
    getFirstProductInfo(next.info); // a walk under way
    record->rank = 42;
    EXPECT_EQ(findProductInfo("nothing", 7, record.info), 0);
    EXPECT_EQ(record->rank, 42);
    EXPECT_STREQ(record->description, fresh->description);
    EXPECT_EQ(record->prefix, nullptr);
    EXPECT_EQ(getNextProductInfo(next.info), 0);
    EXPECT_STREQ(next->description, "P_x") << "untouched by the finished walk";

    // As after a walk past the end, the work record holds the last pair's header.
    int32_t number = 99;
    EXPECT_EQ(compareAlgorithmHeader("chl", 7, &number), 1);
    EXPECT_EQ(number, -1);
}

// ---- comparing the current pair --------------------------------------------------------

TEST(Lookup, CompareAlgorithmHeaderTestsTheCursorsPair) {
    DataRoot root;
    writeMatchingRoot(root);
    EXPECT_EXIT((testsupport::stdoutToStderr(), compareAlgorithmHeader("P_x", 7, nullptr)),
                ::testing::ExitedWithCode(1),
                exactly("-E- productInfo.cpp: the product catalogue is not loaded (initXmlFile() comes first)\n"));
    initXmlFile();
    findFirstAlgorithmHeader();
    int32_t number = 99;
    EXPECT_EQ(compareAlgorithmHeader("P_x", 7, &number), 1);
    EXPECT_EQ(number, -1);
    ASSERT_EQ(findNextAlgorithmHeader(), 1); // P_%d, wave
    number = 99;
    EXPECT_EQ(compareAlgorithmHeader("P_400", 7, &number), 0);
    EXPECT_EQ(number, 99) << "not written without a match";
    EXPECT_EQ(compareAlgorithmHeader("P_490", 7, &number), 1);
    EXPECT_EQ(number, 490);
    EXPECT_EQ(compareAlgorithmHeader("P_490", 7, nullptr), 1);
    EXPECT_EQ(compareAlgorithmHeader(nullptr, 7, &number), 0);
}

// ---- the sensor's bands ------------------------------------------------------------------

TEST(Lookup, WantVerboseIsRestoredAndTheBandQuestionsAreSilent) {
    DataRoot root;
    writeMatchingRoot(root);
    for (int verbose : {0, 1, 3}) {
        want_verbose = verbose;
        Record record;
        testing::internal::CaptureStdout();
        EXPECT_EQ(findProductInfo("P_555", 7, record.info), 1);
        EXPECT_EQ(findProductInfo("P_556", 7, record.info), 0);
        EXPECT_EQ(findProductInfo("Q_1", 7, record.info), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the first question loaded sensor 7 silently";
        EXPECT_EQ(want_verbose, verbose);
    }
}

TEST(Lookup, TheSensorIsAskedOncePerFittingWavelengthCandidate) {
    DataRoot root;
    writeMatchingRoot(root); // sensor 0 has no characteristics file: every question fails and says so
    const std::string failure = "unable to open " + root.path() + "/seawifs/zelta_sensor_info.dat for reading\n";
    struct Case {
        const char *name;
        size_t questions;
    } cases[] = {
        {"P_443", 1}, {"P_400", 1}, {"P_865", 0}, // out of the region: not asked
        {"S_865", 1},                             // only the nir pair fits
        {"S_725", 2},                             // both fit (both regions hold 725); neither matches
        {"P_x", 0},   {"Q_7", 0},   {"P_4x", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record record;
        std::string printed = stderrOf([&] { findProductInfo(c.name, 0, record.info); });
        // Each question is two rdsensorinfo calls, each failing with its message.
        EXPECT_EQ(countOf(printed, failure), 2 * c.questions) << printed;
    }
}

TEST(Lookup, ASensorWithoutADataDirectoryEndsTheProcessOnlyWhenAsked) {
    DataRoot root;
    writeMatchingRoot(root);
    EXPECT_EXIT(lookUpQuietly("P_443", 99), ::testing::ExitedWithCode(1),
                exactly("\n -E- Can't find sensor directory for ID 99\n"));
    Record record;
    EXPECT_EQ(findProductInfo("Q_7", 99, record.info), 1);
    EXPECT_EQ(findProductInfo("P_865", 99, record.info), 0);
}

// ---- malformed entries ---------------------------------------------------------------------

namespace {

const char *const goodPair = "<product name='A'><category>c</category>"
                             "<algorithm name='x'><description>A_x</description></algorithm></product>";
const char *const laterPair = "<product name='C'><category>c</category>"
                              "<algorithm name='x'><description>C_x</description></algorithm></product>";

struct FaultCase {
    const char *label;
    std::string between; // the malformed entry between A_x and C_x
    std::string message; // "@" stands for the catalogue's path
};

} // namespace

TEST(LookupFaults, AMalformedEntryBeforeTheMatchEndsTheProcess) {
    const FaultCase cases[] = {
        {"illegal paramDesignator of a product",
         "<product name='B'><paramDesignator>Visible</paramDesignator><category>c</category>"
         "<algorithm><description>d</description></algorithm></product>",
         "productInfo.cpp Line 433: \"paramDesignator\" node has illegal value \"Visible\" in file @\n"},
        {"illegal paramDesignator of an algorithm",
         "<product name='B'><category>c</category><algorithm><paramDesignator> wave </paramDesignator>"
         "<description>d</description></algorithm></product>",
         "productInfo.cpp Line 433: \"paramDesignator\" node has illegal value \"wave\" in file @\n"},
        {"product without algorithms", "<product name=' B '><category>c</category></product>",
         "productInfo.cpp Line 831: could not find first algorithm tag for product=B in XML file = @\n"},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.label);
        DataRoot root;
        root.write("common/product.xml", products(goodPair + c.between + laterPair));
        std::string message = exactly(withPath(c.message, root.path() + "/common/product.xml"));
        EXPECT_EXIT(lookUpQuietly("C_x", 7), ::testing::ExitedWithCode(1), message);
        EXPECT_EXIT(lookUpQuietly("nothing", 7), ::testing::ExitedWithCode(1), message);
        // The match comes first: the lookup never reaches the entry.  (In a
        // child too, as each case's catalogue needs a process of its own.)
        EXPECT_EXIT(exit(lookUpQuietly("A_x", 7) == "A_x" ? 0 : 2), ::testing::ExitedWithCode(0), "");
    }
}

TEST(LookupFaults, ACatalogueThatCannotBeWalkedAtAll) {
    const FaultCase cases[] = {
        {"no product", "<products><note/></products>",
         "productInfo.cpp Line 796: could not find first product tag in XML file = @\n"},
        {"first product without algorithms", products("<product name='B'><category>c</category></product>" +
                                                      std::string(goodPair)),
         "productInfo.cpp Line 805: could not find first algorithm tag for product=B in XML file = @\n"},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.label);
        DataRoot root;
        root.write("common/product.xml", c.between);
        EXPECT_EXIT(lookUpQuietly("A_x", 7), ::testing::ExitedWithCode(1),
                    exactly(withPath(c.message, root.path() + "/common/product.xml")));
    }
}

TEST(LookupFaults, CategoryAndDescriptionAreMissedOnlyInThePairFound) {
    DataRoot root;
    root.write("common/product.xml",
               products(std::string("<product name='N'><algorithm name='x'><description>d</description></algorithm>"
                                    "</product>") +
                        "<product name='M'><category>c</category><algorithm name='x'/></product>" + laterPair));
    Record record;
    EXPECT_EQ(findProductInfo("C_x", 7, record.info), 1) << "the headers before it hold no category or description";
    EXPECT_EXIT(lookUpQuietly("N_x", 7), ::testing::ExitedWithCode(1),
                exactly("-E- Need to define \"category\" in product \"N\" in product.xml\n"));
    EXPECT_EXIT(lookUpQuietly("M_x", 7), ::testing::ExitedWithCode(1),
                exactly("-E- Need to define \"description\" in product \"M_x\" in product.xml\n"));
}

// ---- long names -----------------------------------------------------------------------------

TEST(Lookup, LongNamesAreComparedWhole) {
    DataRoot root;
    const std::string prefix(300, 'p'), suffix(300, 's');
    root.write("common/product.xml",
               products("<product name='L'><category>c</category><algorithm><prefix>" + prefix + "</prefix><suffix>" +
                        suffix + "</suffix><description>long</description></algorithm></product>"
                                 "<product name='W'><paramDesignator>visible</paramDesignator><category>c</category>"
                                 "<algorithm><description>W at %d</description></algorithm></product>"
                                 "<product name='B'><paramDesignator>band</paramDesignator><category>c</category>"
                                 "<algorithm><description>B %d</description></algorithm></product>"));
    writeAquaBands(root);
    Record record;
    ASSERT_EQ(findProductInfo((prefix + suffix).c_str(), 7, record.info), 1) << "600 characters, joined whole";
    EXPECT_STREQ(record->description, "long");
    const std::string shown = getProductNameFull(record.info);
    EXPECT_EQ(shown.size(), 511u);
    EXPECT_EQ(findProductInfo(shown.c_str(), 7, record.info), 0) << "the cut form is not the pair's name";

    // A middle of more than 511 characters is read whole, never cut.
    ASSERT_EQ(findProductInfo(("B_" + std::string(600, '0') + "7").c_str(), 7, record.info), 1);
    EXPECT_EQ(record->prod_ix, 7);
    EXPECT_EQ(findProductInfo(("W_" + std::string(508, '0') + "4430").c_str(), 7, record.info), 0)
        << "4430, not the 443 of its first 511 characters";
    ASSERT_EQ(findProductInfo(("W_" + std::string(509, '0') + "443").c_str(), 7, record.info), 1);
    EXPECT_EQ(record->prod_ix, 443);
}

TEST(Lookup, ANullNameFindsNothingAndReadsNothing) {
    unsetenv("ZORADATAROOT"); // a load would end the process
    Record record;
    EXPECT_EQ(findProductInfo(nullptr, 7, record.info), 0);
    EXPECT_STREQ(record->description, "no description");
}

namespace {

// Looks up a name of 64 MiB with the address space limited to 16 MiB more
// than the process already holds, so that copying the name cannot succeed.
void lookUpWithoutStorage() {
    std::string huge(64 << 20, 'n');
    testsupport::limitAddressSpace(testsupport::addressSpaceBytes() + (16 << 20));
    Record record;
    findProductInfo(huge.c_str(), 7, record.info);
}

} // namespace

TEST(Lookup, RunningOutOfStorageEndsTheProcessWithAMessage) {
    if (testsupport::builtWithAddressSanitizer())
        GTEST_SKIP() << "the address sanitizer's allocator ends the process itself";
    if (testsupport::runningUnderValgrind())
        GTEST_SKIP() << "valgrind's allocator does not fail under an address-space limit";
    DataRoot root;
    writeMatchingRoot(root);
    EXPECT_EXIT(lookUpWithoutStorage(), ::testing::ExitedWithCode(1),
                exactly("-E- productInfo.cpp: out of memory in findProductInfo\n"));
}

// ---- the traced request ---------------------------------------------------------------------------

// A host asks for P_443 on sensor 7 (MODIS Aqua): the three alias files of
// the sensor are read, the catalogue is loaded and searched, sensor 7's
// characteristics in modis/aqua/ give its bands, and the wavelength pair is
// read with 443.
TEST(LookupTrace, P443ForSensor7) {
    DataRoot root;
    root.write("common/product_alias.json", R"({"chlor": {"name": "chl_a", "prefix": "", "suffix": ""}})");
    root.write("modis/product_alias.json", R"({"rrs": {"name": "P_412", "prefix": "Rrs_", "suffix": ""}})");
    root.write("modis/aqua/product_alias.json",
               R"({"aqua_rrs": {"name": "P_443", "prefix": "AQUA_", "suffix": "_rrs"}})");
    root.write("modis/aqua/zelta_sensor_info.dat", bandsFile(aquaBands));
    root.write("common/product.xml", R"(<products>
      <product name="chl"><category>Ocean Biology</category>
        <algorithm name="a"><description>Chlorophyll</description></algorithm></product>
      <product name="P">
        <paramDesignator>visible</paramDesignator>
        <units>sr^-1</units><category>Ocean Optics</category>
        <range><displayMax>0.02</displayMax></range>
        <range min="400" max="500"><validMin>-0.01</validMin><scaleFactor>2e-6</scaleFactor></range>
        <range min="500" max="725"><validMin>-0.5</validMin></range>
        <algorithm><description>Remote sensing reflectance at %d nm</description></algorithm>
      </product></products>)");

    Record record;
    ASSERT_EQ(findProductInfo("P_443", 7, record.info), 1);
    EXPECT_EQ(record->prod_ix, 443);
    EXPECT_STREQ(record->description, "Remote sensing reflectance at 443 nm");
    EXPECT_STREQ(record->titleFormat, "Remote sensing reflectance at %d nm");
    EXPECT_STREQ(record->prefix, "P_");
    EXPECT_STREQ(record->suffix, "");
    EXPECT_STREQ(record->category, "Ocean Optics");
    EXPECT_EQ(record->validMin, -0.01) << "the range of 443";
    EXPECT_EQ(record->scaleFactor, 2e-6);
    EXPECT_EQ(record->displayMax, 0.02);
    EXPECT_STREQ(getProductNameFull(record.info), "P_443");

    // All three alias files are in the map.
    Record alias;
    ASSERT_EQ(findProductInfo("aqua_rrs", 7, alias.info), 1);
    EXPECT_STREQ(getProductNameFull(alias.info), "AQUA_443_rrs");
    ASSERT_EQ(findProductInfo("rrs", 7, alias.info), 1);
    EXPECT_STREQ(getProductNameFull(alias.info), "Rrs_412");
    ASSERT_EQ(findProductInfo("chlor", 7, alias.info), 1);
    EXPECT_STREQ(alias->description, "Chlorophyll");
}
