// The catalogue through the exported API: load, walk, names, printing, and
// the messages and exits of a broken catalogue.  Each test runs in a process
// of its own, so each starts with the catalogue unloaded.
#include "recordSupport.h"
#include "support.h"
#include "zoracat.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using testsupport::DataRoot;
using testsupport::exactly;
using testsupport::withPath;
using testsupport::Record;

namespace {

// Has to name the same file that writeCatalogue creates, because the failure tests put this path
// where "@" stands in an expected message.
std::string catalogueOf(const DataRoot &root) { return root.path() + "/common/product.xml"; }

void writeCatalogue(const DataRoot &root, const std::string &xml) { root.write("common/product.xml", xml); }

// Every pair's full name, walking from the start.
std::vector<std::string> walkNames() {
    // The names are copied into std::string because getProductNameFull hands back one shared
    // buffer. Kept as pointers, they would all read as the last name of the walk.
    std::vector<std::string> names;
    Record record;
    // This call both places the cursor and fills the record with the first pair, so the loop has
    // to take the name before it steps. A plain while loop around getNextProductInfo would drop
    // the first pair.
    getFirstProductInfo(record.info);
    do
        names.push_back(getProductNameFull(record.info));
    while (getNextProductInfo(record.info));
    return names;
}

// Call this before anything loads the catalogue: once it is loaded, a changed root has no effect.
// The last argument, 1, makes setenv replace a value that the environment already holds.
void useWalkFixture() { setenv("ZORADATAROOT", testsupport::testData("catalogue/walk").c_str(), 1); }

} // namespace

// ---- the walk ---------------------------------------------------------------

TEST(CatalogueWalk, DeliversEveryPairInFileOrderThenStops) {
    useWalkFixture();
    // Two records, so that the first pair's data can be checked again after the walk has moved on
    // and finished with the other one.
    Record first, record;
    getFirstProductInfo(first.info);
    EXPECT_STREQ(getProductNameFull(first.info), "chlor_a");
    EXPECT_STREQ(first->description, "Chlorophyll concentration, band-ratio algorithm");
    // An unnumbered pair has no number to fill in, so titleFormat and description are the same
    // text. They differ for the numbered pair further down.
    EXPECT_STREQ(first->titleFormat, "Chlorophyll concentration, band-ratio algorithm");
    EXPECT_STREQ(first->standardName, "mass_concentration_of_chlorophyll_a_in_sea_water");
    EXPECT_STREQ(first->units, "mg m^-3");
    EXPECT_STREQ(first->category, "Ocean Biology");
    EXPECT_STREQ(first->displayScale, "log");
    EXPECT_STREQ(first->reference, "An illustrative reference.");
    EXPECT_EQ(first->cat_ix, 12);
    EXPECT_EQ(first->rank, 2);
    EXPECT_EQ(first->validMin, 0.001);
    EXPECT_EQ(first->displayMax, 20.0);

    ASSERT_EQ(getNextProductInfo(record.info), 1);
    EXPECT_STREQ(getProductNameFull(record.info), "CHL_ci");
    EXPECT_EQ(record->rank, 1);
    // A cleared record holds -1 here, so a step that only cleared the record would fail this
    // check.
    EXPECT_EQ(record->cat_ix, 0);
    // The pair before has a reference and this one has none. NULL shows that the earlier text is
    // not carried over from one step to the next.
    EXPECT_EQ(record->reference, nullptr);

    ASSERT_EQ(getNextProductInfo(record.info), 1);
    // A numbered product comes once per algorithm, with -1 for its number.
    EXPECT_STREQ(getProductNameFull(record.info), "Rrs_-1");
    EXPECT_STREQ(record->description, "Remote sensing reflectance at -1 nm");
    // The title keeps its %d while the description has the number put in, so a caller can still
    // fill in a number of its own.
    EXPECT_STREQ(record->titleFormat, "Remote sensing reflectance at %d nm");
    EXPECT_STREQ(record->paramDesignator, "wave");
    EXPECT_EQ(record->paramWaveMin, 400);
    EXPECT_EQ(record->paramWaveMax, 1400);
    EXPECT_EQ(record->prod_ix, -1);
    EXPECT_STREQ(record->dataType, "short");
    EXPECT_EQ(record->fillValue, -32767.0);
    EXPECT_EQ(record->scaleFactor, 2.0e-6);
    EXPECT_EQ(record->addOffset, 0.05);
    // This is the lowest float value written as a double, the default that a cleared record holds.
    // No range applies to the number -1, so the default stays.
    EXPECT_EQ(record->validMin, -3.4028234663852886e38) << "no wavelength range holds -1";

    // 99 serves as a marker. Clearing the record would turn it into 2, and reading a pair would
    // overwrite it too, so the check below notices either.
    record->rank = 99;
    EXPECT_EQ(getNextProductInfo(record.info), 0);
    // The second call shows that the end is a lasting state: the walk neither wraps round to the
    // first pair nor starts again by itself.
    EXPECT_EQ(getNextProductInfo(record.info), 0);
    EXPECT_EQ(record->rank, 99) << "a finished walk leaves the record alone";
    EXPECT_STREQ(first->productName, "chlor") << "a filled record holds no reference into the catalogue";

    // A new walk starts from the first pair again.
    getFirstProductInfo(record.info);
    EXPECT_STREQ(getProductNameFull(record.info), "chlor_a");
}

TEST(CatalogueWalk, NextBeforeAnyStepReturnsZeroAndLoadsNothing) {
    unsetenv("ZORADATAROOT"); // a load would end the process
    Record record;
    EXPECT_EQ(getNextProductInfo(record.info), 0);
    EXPECT_EQ(findNextAlgorithmHeader(), 0);
    // This is the text a fresh record starts with, so finding it here means that the refused step
    // wrote nothing.
    EXPECT_STREQ(record->description, "no description");
}

TEST(CatalogueWalk, NullRecordsReturnWithoutEffect) {
    useWalkFixture();
    Record record;
    getFirstProductInfo(nullptr);
    EXPECT_EQ(findProductInfo("chlor_a", 0, nullptr), 0); // a name that is found
    // The record passed here is a real one, so the 0 can only mean that there is no current pair
    // to step from. A NULL record is thus turned away before the cursor is placed.
    EXPECT_EQ(getNextProductInfo(record.info), 0) << "neither placed the cursor";

    getFirstProductInfo(record.info);
    // With the cursor on chlor_a, a NULL step that moved it would use up CHL_ci, and the next real
    // step would deliver Rrs_-1 instead.
    EXPECT_EQ(getNextProductInfo(nullptr), 0);
    EXPECT_EQ(getNextProductInfo(record.info), 1);
    EXPECT_STREQ(getProductNameFull(record.info), "CHL_ci") << "the cursor did not move";
    EXPECT_EQ(getProductNameFull(nullptr), nullptr);
    // The name is valid and only the record is NULL. The output must be empty, without even the
    // fullProductName line, which needs nothing from the record.
    testing::internal::CaptureStdout();
    printProductInfo("CHL_ci", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(CatalogueWalk, LoadsOnceEvenWhenTheRootChanges) {
    useWalkFixture();
    initXmlFile();
    DataRoot other; // ZORADATAROOT now names a root without a catalogue
    // If this second call read the file again, the process would end with the "could not open"
    // message, since the new root holds no catalogue. Reaching the walk below is therefore part of
    // the test.
    initXmlFile();
    EXPECT_EQ(walkNames(), (std::vector<std::string>{"chlor_a", "CHL_ci", "Rrs_-1"}));
}

TEST(CatalogueWalk, ADescriptionThatIsNotAFormatIsDeliveredAsWritten) {
    DataRoot root;
    // The band designator makes both pairs numbered, so each description is a candidate for having
    // -1 put in. The first has several conversions, among them %s and %n, for which no arguments
    // exist, so it must not be used as a format.
    writeCatalogue(root, R"(<products><product name="T"><paramDesignator>band</paramDesignator>
        <category>c</category>
        <algorithm><description>Band %d of %s, %n%d</description></algorithm>
        <algorithm name="w"><description>[%08d]</description></algorithm>
        </product></products>)");
    Record record;
    getFirstProductInfo(record.info);
    EXPECT_STREQ(record->description, "Band %d of %s, %n%d");
    ASSERT_EQ(getNextProductInfo(record.info), 1);
    // %08d pads to eight characters including the sign, so -1 becomes a minus sign and seven
    // digits.
    EXPECT_STREQ(record->description, "[-0000001]");
    // The parts are the prefix "T_", the number -1 and the suffix "_w", which comes from the
    // algorithm's name.
    EXPECT_STREQ(getProductNameFull(record.info), "T_-1_w");
}

TEST(CatalogueWalk, ReadingStepsOnTheCallersRecord) {
    pugi::xml_document document;
    // The reading steps take a node, so this test needs neither a data root nor a loaded
    // catalogue.
    ASSERT_TRUE(document.load_string(R"(<product>
        <paramDesignator>uv</paramDesignator><paramDesignator>emissive</paramDesignator>
        <range><validMax>5</validMax></range>
        <range min="400" max="700"><validMin>1</validMin></range>
        <range min="600" max="900"><validMin>2</validMin></range>
        <range min="100"><validMin>3</validMin></range></product>)"));
    pugi::xml_node product = document.child("product");
    Record record;
    // Two region designators on one product end up as a single "wave" with one span that covers
    // both, 100 to 15000.
    readParamDesignator(record.info, product);
    EXPECT_STREQ(record->paramDesignator, "wave");
    EXPECT_EQ(record->paramWaveMin, 100);
    EXPECT_EQ(record->paramWaveMax, 15000);
    // For 800, the range without bounds gives validMax 5. The range 400 to 700 does not hold 800,
    // while 600 to 900 does and gives validMin 2. The last range has a min but no max, and its 3
    // does not replace the 2.
    readRange(record.info, product, 800);
    EXPECT_EQ(record->validMin, 2.0);
    EXPECT_EQ(record->validMax, 5.0);
    // Takes the node it is given without testing a number: this is the 400 to 700 range that 800
    // fell outside of, and its validMin of 1 now replaces the 2.
    readSingleRange(record.info, product.child("range").next_sibling("range"));
    EXPECT_EQ(record->validMin, 1.0);
}

// ---- names and printing ---------------------------------------------------------

TEST(CatalogueNames, FullNameOfARecord) {
    Record record;
    // The record's strings come from malloc and are released with free, hence strdup. Prefix and
    // suffix start as NULL, so there is nothing to free before this first assignment.
    record->prefix = strdup("P");
    record->suffix = strdup("_x");
    // Without a numbering designator the name is just prefix and suffix; the record's prod_ix
    // plays no part in it.
    char *first = getProductNameFull(record.info);
    EXPECT_STREQ(first, "P_x");

    // Unlike prefix and suffix, this field is already filled in a new record, so the old text is
    // freed before it is replaced.
    free(record->paramDesignator);
    record->paramDesignator = strdup("wave");
    free(record->prefix);
    record->prefix = strdup("P_");
    free(record->suffix);
    record->suffix = strdup("");
    // With "wave" set, the number goes between prefix and suffix: "P_", 443 and an empty suffix
    // give "P_443".
    record->prod_ix = 443;
    char *second = getProductNameFull(record.info);
    // Since the buffer is shared, the earlier result now reads as the new name. A caller that
    // needs a name beyond the next call has to copy it.
    EXPECT_EQ(second, first) << "one shared buffer";
    EXPECT_STREQ(first, "P_443");

    free(record->prefix);
    record->prefix = nullptr;
    EXPECT_STREQ(getProductNameFull(record.info), "443") << "a NULL prefix counts as empty";
}

TEST(CatalogueNames, ALongFullNameIsCutTo511Characters) {
    Record record;
    // Prefix and suffix make 800 characters together. The cut applies to the joined name, not to
    // each part, so all 400 of the prefix survive and 111 of the suffix fill the rest up to 511.
    record->prefix = strdup(std::string(400, 'p').c_str());
    record->suffix = strdup(std::string(400, 's').c_str());
    const char *name = getProductNameFull(record.info);
    EXPECT_EQ(std::string(name), std::string(400, 'p') + std::string(111, 's'));
}

TEST(CatalogueNames, FullNameIntoTheCallersBuffer) {
    Record record;
    free(record->paramDesignator);
    record->paramDesignator = strdup("wave");
    record->prefix = strdup("Rrs_");
    record->prod_ix = 443;
    char name[512];
    // The result counts the characters without the terminator: four for "Rrs_" and three for 443.
    EXPECT_EQ(zoracat_full_name(record.info, name, sizeof name), 7u);
    EXPECT_STREQ(name, "Rrs_443");
    EXPECT_STREQ(name, getProductNameFull(record.info)) << "the same rule";
    // The array is one byte larger than the size passed. If the call wrote four characters and no
    // terminator, the fifth byte would still end the string, and the test would fail on "Rrs_"
    // without reading past the array.
    char small[5] = "xxxx";
    EXPECT_EQ(zoracat_full_name(record.info, small, 4), 7u) << "the whole length, as snprintf gives it";
    EXPECT_STREQ(small, "Rrs");
    // A NULL buffer of size 0 is allowed and only measures the name.
    EXPECT_EQ(zoracat_full_name(record.info, nullptr, 0), 7u);
    // Without a record the length is 0, and the buffer is still written: it becomes empty rather
    // than keeping the "Rrs_443" from before.
    EXPECT_EQ(zoracat_full_name(nullptr, name, sizeof name), 0u);
    EXPECT_STREQ(name, "");

    free(record->prefix);
    record->prefix = strdup(std::string(600, 'p').c_str());
    // The uncut name would have 603 characters, yet the result is 511. A result smaller than the
    // buffer therefore does not prove that the name is complete.
    EXPECT_EQ(zoracat_full_name(record.info, name, sizeof name), 511u) << "cut as getProductNameFull cuts it";
    EXPECT_EQ(std::string(name), std::string(511, 'p'));
}

TEST(CataloguePrinting, ClearedRecord) {
    Record record;
    clearProductInfo(record.info);
    testing::internal::CaptureStdout();
    // The printed full name is the argument as passed. The record's own prefix and suffix are NULL
    // here and could not produce "P_x".
    printProductInfo("P_x", record.info);
    // The whole output is compared, which fixes the order of the lines and the number format as
    // well. NULL fields print as "(null)" and empty strings as nothing, so prefix and productName
    // look different.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "fullProductName=P_x\n"
              "description=no description\n"
              "units=\n"
              "palette=default\n"
              "paramDesignator=none\n"
              "paramWaveMin=-1\n"
              "paramWaveMax=-1\n"
              "standardName=(null)\n"
              "category=Miscellaneous\n"
              "dataType=float\n"
              "prefix=(null)\n"
              "suffix=(null)\n"
              "algorithmName=\n"
              "productName=\n"
              "cat_ix=-1\n"
              "prod_ix=-1\n"
              "rank=2\n"
              "fillValue=-32767\n"
              "validMin=-3.40282e+38\n"
              "validMax=3.40282e+38\n"
              "displayScale=linear\n"
              "displayMin=0\n"
              "displayMax=0\n"
              "scaleFactor=1\n"
              "addOffset=0\n"
              "flag_values=(null)\n"
              "flag_meanings=(null)\n"
              "reference=(null)\n"
              "comment=(null)\n"
              "titleFormat=no format string\n");
}

TEST(CataloguePrinting, WalkedRecord) {
    useWalkFixture();
    Record record;
    getFirstProductInfo(record.info);
    getNextProductInfo(record.info);
    // The second step reaches the third pair, the numbered one, whose record has a wavelength span
    // to print.
    getNextProductInfo(record.info);
    testing::internal::CaptureStdout();
    printProductInfo(getProductNameFull(record.info), record.info);
    std::string printed = testing::internal::GetCapturedStdout();
    // Some pieces hold several lines in one string, so they also check that those lines follow
    // each other directly. The titleFormat piece shows that its %d is printed as it stands.
    for (const char *line : {"fullProductName=Rrs_-1\n", "paramDesignator=wave\nparamWaveMin=400\nparamWaveMax=1400\n",
                             "prefix=Rrs_\nsuffix=\nalgorithmName=\nproductName=Rrs\n", "scaleFactor=2e-06\n",
                             "titleFormat=Remote sensing reflectance at %d nm\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << " in\n" << printed;
}

// ---- failures ---------------------------------------------------------------------

namespace {

struct FailureCase {
    const char *label;
    const char *xml; // nullptr: no catalogue file
    std::string message; // "@" stands for the catalogue's path
};

// Runs in the child process of a death test. EXPECT_EXIT matches standard error only, so standard
// output is redirected before the walk can print a message there. The walk goes on to the end,
// which is needed for faults that sit in a later product or algorithm.
void walkEverything() {
    testsupport::stdoutToStderr();
    walkNames();
}

} // namespace

TEST(CatalogueFailures, EachEndsTheProcessWithItsMessage) {
    // Several inputs carry blanks around a name or value, and the messages show them trimmed.
    // Designators are matched with case, so "Visible" is refused. "wave" is refused too, although
    // it is the value a record holds after reading a region designator.
    const FailureCase cases[] = {
        {"no catalogue file", nullptr,
         "productInfo.cpp Line 299: could not open product XML file = @\n    File was not found"},
        {"no products element", "<catalogue><product/></catalogue>",
         "productInfo.cpp Line 306: could not find products tag in XML file = @\n"},
        {"no product", "<products><note/></products>",
         "productInfo.cpp Line 796: could not find first product tag in XML file = @\n"},
        {"first product without algorithms",
         "<products><product name=' P '><category>c</category><note/></product></products>",
         "productInfo.cpp Line 805: could not find first algorithm tag for product=P in XML file = @\n"},
        {"later product without algorithms",
         "<products><product name='P'><category>c</category><algorithm><description>d</description></algorithm>"
         "</product><product name='Q'><category>c</category></product></products>",
         "productInfo.cpp Line 831: could not find first algorithm tag for product=Q in XML file = @\n"},
        {"illegal paramDesignator", "<products><product name='P'><paramDesignator> Visible\n</paramDesignator>"
                                    "<category>c</category><algorithm><description>d</description></algorithm>"
                                    "</product></products>",
         "productInfo.cpp Line 433: \"paramDesignator\" node has illegal value \"Visible\" in file @\n"},
        {"illegal paramDesignator of an algorithm",
         "<products><product name='P'><category>c</category><algorithm name='x'><description>d</description>"
         "</algorithm><algorithm><paramDesignator>wave</paramDesignator><description>d</description></algorithm>"
         "</product></products>",
         "productInfo.cpp Line 433: \"paramDesignator\" node has illegal value \"wave\" in file @\n"},
        {"no category", "<products><product name='P'><algorithm><description>d</description></algorithm>"
                        "</product></products>",
         "-E- Need to define \"category\" in product \"P\" in product.xml\n"},
        {"no description", "<products><product name='P'><category>c</category><algorithm name='x'>"
                           "<description>d</description></algorithm><algorithm name='y'/></product></products>",
         "-E- Need to define \"description\" in product \"P_y\" in product.xml\n"},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case has a root of its own, and the load happens in the child that EXPECT_EXIT
        // starts. The parent's catalogue stays unloaded, so the next case can load a different
        // file.
        DataRoot root;
        if (c.xml != nullptr)
            writeCatalogue(root, c.xml);
        EXPECT_EXIT(walkEverything(), ::testing::ExitedWithCode(1), exactly(withPath(c.message, catalogueOf(root))));
    }
}

TEST(CatalogueFailures, AFileThatDoesNotParseGivesPugixmlsDescription) {
    DataRoot root;
    const char *xml = "<products><product name='P'></products>";
    writeCatalogue(root, xml);
    pugi::xml_document document;
    // The expected reason is taken from pugixml itself by parsing the same text, so the test does
    // not depend on the library's wording.
    std::string description = document.load_string(xml).description();
    EXPECT_EXIT(walkEverything(), ::testing::ExitedWithCode(1),
                exactly("productInfo.cpp Line 299: could not open product XML file = " + catalogueOf(root) + "\n    " +
                        description));
}

// A catalogue that is there but cannot be read (run unprivileged, so a
// missing read permission counts) ends the process with the real reason in
// place of pugixml's, and never hangs on a FIFO or reads a device.
TEST(CatalogueFailures, AFileThatCannotBeReadGivesTheRealReason) {
    for (const testsupport::UnreadableKind &kind : testsupport::unreadableKinds()) {
        DataRoot root;
        root.openToOthers();
        writeCatalogue(root, "<products/>");
        testsupport::makeUnreadable(catalogueOf(root), kind.kind);
        // Privileges are dropped inside the child only. The parent keeps its own and can go on
        // preparing the roots for the remaining kinds.
        EXPECT_EXIT(
            {
                testsupport::becomeUnprivileged();
                walkEverything();
            },
            ::testing::ExitedWithCode(1),
            exactly("productInfo.cpp Line 299: could not open product XML file = " + catalogueOf(root) + "\n    " +
                    kind.reason))
            << kind.kind;
    }
}

TEST(CatalogueFailures, DataRootUnsetOrTooLong) {
    unsetenv("ZORADATAROOT");
    EXPECT_EXIT(walkEverything(), ::testing::ExitedWithCode(1),
                exactly("ZORADATAROOT environment variable is not defined.\n"));

    // 4076 characters still make a whole path (here one whose first name
    // is too long for the file system, which the reason says) ...
    std::string longest = "/" + std::string(4075, 'r');
    setenv("ZORADATAROOT", longest.c_str(), 1);
    EXPECT_EXIT(walkEverything(), ::testing::ExitedWithCode(1),
                exactly("productInfo.cpp Line 299: could not open product XML file = " + longest +
                        "/common/product.xml\n    File name too long"));
    // ... one more would have to be cut, and is refused.
    setenv("ZORADATAROOT", (longest + "r").c_str(), 1);
    EXPECT_EXIT(walkEverything(), ::testing::ExitedWithCode(1),
                exactly("-E- productInfo.cpp: ZORADATAROOT is 4077 characters long, more than the 4076 that the "
                        "product XML file path allows\n"));
}

TEST(CatalogueFailures, NodeChecksOnAnEmptyCursor) {
    useWalkFixture();
    std::string path = testsupport::testData("catalogue/walk") + "/common/product.xml";
    // Loading does not place the cursor, so the checks below find a node without a name and report
    // it as "".
    initXmlFile();
    EXPECT_EXIT((testsupport::stdoutToStderr(), checkProductNode()), ::testing::ExitedWithCode(1),
                exactly("productInfo.cpp Line 324: \"product\" node expected, found \"\" in file " + path + "\n"));
    EXPECT_EXIT((testsupport::stdoutToStderr(), checkAlgorithmNode()), ::testing::ExitedWithCode(1),
                exactly("productInfo.cpp Line 338: \"algorithm\" node expected, found \"\" in file " + path + "\n"));
    // From here on the calls run in the test process itself, so a check that failed would end the
    // whole test instead of being matched as an exit.
    findFirstAlgorithmHeader();
    checkProductNode();
    checkAlgorithmNode(); // at a pair, both pass
}

TEST(CatalogueFailures, StepsBeforeTheLoad) {
    useWalkFixture();
    // Unlike getFirstProductInfo, this function does not load the catalogue itself. No file has
    // been opened yet, so the path at the end of the message is empty.
    EXPECT_EXIT((testsupport::stdoutToStderr(), findFirstAlgorithmHeader()), ::testing::ExitedWithCode(1),
                exactly("productInfo.cpp Line 796: could not find first product tag in XML file = \n"));
    // The two functions that take a number are called once with -1, meaning no number, and once
    // with a real one; the load check must come first in both cases.
    const std::function<void()> reads[] = {[] { readProductHeader(); }, [] { readProduct(-1); },
                                           [] { readAlgorithmHeader(); }, [] { readAlgorithm(443); }};
    for (const std::function<void()> &read : reads)
        EXPECT_EXIT((testsupport::stdoutToStderr(), read()), ::testing::ExitedWithCode(1),
                    exactly("-E- productInfo.cpp: the product catalogue is not loaded (initXmlFile() comes first)\n"));
}
