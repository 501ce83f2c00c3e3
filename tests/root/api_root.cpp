// The data-root handle interface on the sample data root and on small
// broken roots: results, ownership, and every error status with its path and
// line.  No call may end the process: each broken root is met in the test
// process itself.
#include "recordSupport.h"
#include "support.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <string>
#include <vector>

using testsupport::Record;
using testsupport::Root;
using testsupport::TempDir;

namespace {

// Tests here open a root, put questions to it through the C interface, and compare the answers
// with literals that come from the sample data or from files written a moment before into a
// TempDir. The error tests hand the filled zoracat_error to expectError, which checks it against
// an ExpectedError whose path is relative to the root. What a root has read, failures included,
// stays with it, so the order of writing, opening and asking is part of what several tests check.
// Tests that drop privileges or limit memory run in a child process through EXPECT_EXIT. The last
// tests measure heap growth over repeated lookups in one root.
const std::string sampleRoot = ZORACAT_SAMPLE_ROOT;
// Sensor IDs as the interface takes them. The two MODIS sensors share the modis directory but have
// subsensor files of their own under terra and aqua, which the sharing and fallback tests below
// rely on.
constexpr int32_t seawifs = 0, modist = 6, modisa = 7;


// A failed open is recorded with EXPECT, because googletest's fatal assertions need a function
// that returns void. The null handle is passed back, so a caller has to stop with ASSERT_NE before
// it uses the root.
Root openRoot(const std::string &path) {
    zoracat_error error{};
    Root root(zoracat_open(path.c_str(), &error));
    EXPECT_NE(root, nullptr) << error.message;
    return root;
}

TEST(HandleRoot, OpensTheSampleRootAndLooksProductsUp) {
    Root root = openRoot(sampleRoot);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(zoracat_root_path(root.get()), sampleRoot);
    Record record;
    zoracat_error error{};
    ASSERT_EQ(zoracat_find_product(root.get(), "Rrs_443", seawifs, record.info, &error), ZORACAT_OK);
    // The number in the name fills both the record and the text: Rrs_443 finds the pair Rrs,
    // prod_ix becomes 443 and the description reads "at 443 nm".
    EXPECT_EQ(record->prod_ix, 443);
    EXPECT_STREQ(record->description, "Remote sensing reflectance at 443 nm");
    // An alias of MODIS Aqua only: the alias's prefix, the catalogue pair's record.
    ASSERT_EQ(zoracat_find_product(root.get(), "Rrs_551", modisa, record.info, &error), ZORACAT_OK);
    // The number comes from the alias's target, not from the name asked for: Rrs_551 leads to 547.
    EXPECT_EQ(record->prod_ix, 547);
    EXPECT_STREQ(record->prefix, "Rrs_");
    // The alias belongs to one sensor, so the same name is not found for SeaWiFS. Not found is an
    // answer that still fills the message.
    EXPECT_EQ(zoracat_find_product(root.get(), "Rrs_551", seawifs, record.info, &error), ZORACAT_NOT_FOUND);
    EXPECT_STRNE(error.message, "");
    // A null error pointer is accepted. The name asked for ends up in prefix, while productName
    // names the pair that the alias leads to.
    EXPECT_EQ(zoracat_find_product(root.get(), "chlorophyll", seawifs, record.info, nullptr), ZORACAT_OK);
    EXPECT_STREQ(record->prefix, "chlorophyll");
    EXPECT_STREQ(record->productName, "chlor_a");
}

TEST(HandleRoot, WalksThePairsInFileOrder) {
    Root root = openRoot(sampleRoot);
    ASSERT_NE(root, nullptr);
    size_t count = 0;
    ASSERT_EQ(zoracat_pair_count(root.get(), &count, nullptr), ZORACAT_OK);
    EXPECT_EQ(count, 46u);
    Record first, last;
    ASSERT_EQ(zoracat_get_pair(root.get(), 0, first.info, nullptr), ZORACAT_OK);
    EXPECT_STREQ(first->productName, "Rrs");
    // A walk asks for no number, so a numbered pair comes back with prod_ix -1, and its
    // description is filled with -1 as well.
    EXPECT_EQ(first->prod_ix, -1);
    ASSERT_EQ(zoracat_get_pair(root.get(), count - 1, last.info, nullptr), ZORACAT_OK);
    zoracat_error error{};
    // Valid indexes run from 0 to count - 1, here 0 to 45, so count itself is the first one past
    // the end. That gives not found, which is how a walk without a prior count can tell that it is
    // done.
    EXPECT_EQ(zoracat_get_pair(root.get(), count, last.info, &error), ZORACAT_NOT_FOUND);
    EXPECT_EQ(error.status, ZORACAT_NOT_FOUND);
}

TEST(HandleRoot, ListingNamesOfWalkedPairs) {
    Root root = openRoot(sampleRoot);
    ASSERT_NE(root, nullptr);
    Record numbered, unnumbered;
    ASSERT_EQ(zoracat_get_pair(root.get(), 0, numbered.info, nullptr), ZORACAT_OK);
    ASSERT_EQ(zoracat_find_product(root.get(), "chlor_a", seawifs, unnumbered.info, nullptr), ZORACAT_OK);
    char text[512];
    // The returned length leaves out the terminator: "Rrs_" is 4 characters and "<wave>" is 6,
    // which makes 10. The placeholder stands where a lookup would put the number.
    EXPECT_EQ(zoracat_template_name(numbered.info, text, sizeof text), 10u);
    EXPECT_STREQ(text, "Rrs_<wave>");
    EXPECT_EQ(zoracat_description_template(numbered.info, text, sizeof text), 39u);
    EXPECT_STREQ(text, "Remote sensing reflectance at <wave> nm");
    EXPECT_STREQ(numbered->description, "Remote sensing reflectance at -1 nm") << "the record itself is untouched";
    zoracat_template_name(unnumbered.info, text, sizeof text);
    EXPECT_STREQ(text, "chlor_a");
    zoracat_description_template(unnumbered.info, text, sizeof text);
    EXPECT_STREQ(text, unnumbered->description);

    // The record-name calls write alike: cut and terminated, the whole
    // length returned, as snprintf does.
    for (auto call : {zoracat_full_name, zoracat_template_name, zoracat_description_template}) {
        // A null buffer of size 0 asks for the length alone, so a caller can size its buffer
        // first.
        const size_t whole = call(numbered.info, nullptr, 0);
        // Five bytes hold four characters and the terminator, so "Rrs_<wave>" is cut to "Rrs_".
        // The length returned is still the whole one, and a result not smaller than the buffer
        // size tells the caller that the text was cut.
        char small[5] = "xxxx";
        EXPECT_EQ(call(numbered.info, small, sizeof small), whole);
        EXPECT_EQ(call(numbered.info, text, sizeof text), whole);
        EXPECT_EQ(std::string(small), std::string(text).substr(0, 4));
        // The buffer gets a text first, so that a call which returns 0 for the null record without
        // writing to the buffer would be noticed.
        strcpy(text, "x");
        EXPECT_EQ(call(nullptr, text, sizeof text), 0u);
        EXPECT_STREQ(text, "");
    }
}

TEST(HandleRoot, LoadsBandsOncePerSensorAndEvaluationBit) {
    Root root = openRoot(sampleRoot);
    ASSERT_NE(root, nullptr);
    const zoracat_bands *bands = nullptr, *again = nullptr;
    ASSERT_EQ(zoracat_load_bands(root.get(), seawifs, 0, &bands, nullptr), ZORACAT_OK);
    // The pointers are compared, not the contents: the second call has to hand out the object
    // already loaded. The bit 0x1 makes no difference, whereas 0x20, used further down, leads to
    // the files under eval/ and to a load of its own.
    ASSERT_EQ(zoracat_load_bands(root.get(), seawifs, 0x1, &again, nullptr), ZORACAT_OK);
    EXPECT_EQ(bands, again); // only the evaluation bit counts
    EXPECT_EQ(zoracat_bands_count(bands, "Nbands"), 8);
    // A count of 0 is a real answer, and -1 means that the name is unknown. Names are
    // case-sensitive, so "nbands" is unknown.
    EXPECT_EQ(zoracat_bands_count(bands, "NbandsIR"), 0);
    EXPECT_EQ(zoracat_bands_count(bands, "nbands"), -1);
    const void *data = nullptr;
    int32_t length = 0;
    ASSERT_EQ(zoracat_bands_array(bands, "iwave", &data, &length, nullptr), ZORACAT_OK);
    EXPECT_EQ(length, 8);
    // The array is indexed from 0, so element 1 is the second band. The caller casts the untyped
    // pointer to the array's own type: int32_t for iwave, float for Fobar.
    EXPECT_EQ(static_cast<const int32_t *>(data)[1], 443);
    ASSERT_EQ(zoracat_bands_array(bands, "Fobar", &data, &length, nullptr), ZORACAT_OK);
    EXPECT_GT(static_cast<const float *>(data)[0], 0.0f);
    zoracat_error error{};
    EXPECT_EQ(zoracat_bands_array(bands, "F0", &data, &length, &error), ZORACAT_NOT_FOUND);
    // Every listed name is an array.
    size_t names = 0;
    // An index past the last name gives null, which ends the loop and leaves the number of names
    // in the counter.
    for (; zoracat_bands_array_name(names) != nullptr; names++)
        EXPECT_EQ(zoracat_bands_array(bands, zoracat_bands_array_name(names), &data, &length, nullptr), ZORACAT_OK);
    EXPECT_EQ(names, 36u);
}

TEST(HandleRoot, GivesKeywordsJoinedAndOneByOne) {
    Root root = openRoot(sampleRoot);
    ASSERT_NE(root, nullptr);
    const char *joined = nullptr;
    ASSERT_EQ(zoracat_keywords(root.get(), "OC", &joined, nullptr), ZORACAT_OK);
    // Position 0 means that the joined text starts with the first keyword, followed by the
    // separator "; ". The list form below gives the same keyword without the separator.
    EXPECT_EQ(std::string(joined).find("EARTH SCIENCE > OCEANS > OCEAN OPTICS > OCEAN COLOR; "), 0u);
    const char *const *list = nullptr;
    size_t count = 0;
    ASSERT_EQ(zoracat_keyword_list(root.get(), "OC", &list, &count, nullptr), ZORACAT_OK);
    // This one is an ASSERT because list[0] is read next, and an empty list would have no such
    // element.
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(list[0], "EARTH SCIENCE > OCEANS > OCEAN OPTICS > OCEAN COLOR");
    zoracat_error error{};
    // The suite name is compared with its case: "OC" is found and "oc" is not.
    EXPECT_EQ(zoracat_keywords(root.get(), "oc", &joined, &error), ZORACAT_NOT_FOUND);
}

TEST(HandleRoot, ListsTheNamesASensorCanAskFor) {
    Root root = openRoot(sampleRoot);
    ASSERT_NE(root, nullptr);
    const char *const *names = nullptr;
    size_t count = 0;
    ASSERT_EQ(zoracat_product_names(root.get(), seawifs, &names, &count, nullptr), ZORACAT_OK);
    // The names are copied into strings so that std::find compares their text; on the returned
    // array it would compare pointers.
    std::vector<std::string> listed(names, names + count);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Rrs_443"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "chlor_a"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "Rrs_865"), listed.end()); // a band outside the region
    // Each listed name is found.
    Record record;
    for (const std::string &name : listed) {
        // A name with a placeholder in angle brackets stands for a family of names, so it is not a
        // name that can be looked up as it is written.
        if (name.find('<') == std::string::npos) {
            EXPECT_EQ(zoracat_find_product(root.get(), name.c_str(), seawifs, record.info, nullptr), ZORACAT_OK)
                << name;
        }
    }
}

// ---- errors -----------------------------------------------------------------

struct ExpectedError {
    // Compared twice by expectError: with the status the call returned and with the status field
    // in the error.
    zoracat_status status;
    std::string path; // relative to the root; "" for none
    // Counted from 1. It is 0 where the failure has no place in the file, as with a file that
    // cannot be opened or an element that is missing altogether.
    int32_t line;
    // Matched as a substring, so the rest of the message may change without breaking a test.
    std::string messagePart;
};

// Callers make the library call inside the argument list and pass the same error object beside it.
// This works in either order of evaluation because error is a reference, read in the body after
// the call has filled it. Passing error by value would break that. zoracat_open returns a handle
// instead of a status, so its callers pass error.status.
void expectError(const zoracat_error &error, zoracat_status status, const std::string &root,
                 const ExpectedError &expected) {
    EXPECT_EQ(status, expected.status);
    EXPECT_EQ(error.status, expected.status);
    // For a root R, "common/product.xml" has to come back as R/common/product.xml. An empty
    // expected path demands an empty path in the error, not the bare root.
    EXPECT_EQ(error.path, expected.path.empty() ? std::string() : root + "/" + expected.path);
    EXPECT_EQ(error.line, expected.line);
    EXPECT_NE(std::string(error.message).find(expected.messagePart), std::string::npos) << error.message;
    EXPECT_EQ(std::strchr(error.message, '\n'), nullptr);
    // The reason alone: the file stands in path, not in the message.
    EXPECT_EQ(std::string(error.message).find(root), std::string::npos) << error.message;
}

// Two pairs with different needs. Rrs has a designator, so looking up Rrs_443 raises the band
// question and needs a sensor's band file. chl has none and is found without any band file, which
// lets tests write a root that holds little more than this catalogue.
const char *const goodCatalogue = "<products>\n"
                                  "<product name=\"Rrs\">\n<paramDesignator>visible</paramDesignator>\n"
                                  "<category>R</category>\n<algorithm><description>at %d</description></algorithm>\n"
                                  "</product>\n"
                                  "<product name=\"chl\"><category>C</category>\n"
                                  "<algorithm><description>c</description></algorithm></product>\n"
                                  "</products>\n";

TEST(HandleRootErrors, OpenFailures) {
    struct Case {
        const char *what;
        const char *catalogue; // nullptr: none
        ExpectedError expected;
    } cases[] = {
        {"missing catalogue", nullptr, {ZORACAT_ERROR_FILE, "common/product.xml", 0, "No such file"}},
        {"not XML", "<products>\n<product>\n</products>\n",
         {ZORACAT_ERROR_FORMAT, "common/product.xml", 3, "not well-formed XML"}},
        {"no products element", "<catalogue/>\n", {ZORACAT_ERROR_FORMAT, "common/product.xml", 0, "products tag"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so the case without a catalogue finds none left over from
        // another.
        TempDir dir;
        if (c.catalogue != nullptr)
            dir.write("common/product.xml", c.catalogue);
        zoracat_error error{};
        zoracat_root *root = zoracat_open(dir.path().c_str(), &error);
        EXPECT_EQ(root, nullptr);
        expectError(error, error.status, dir.path(), c.expected);
    }
    // A directory in the catalogue's place is no regular file.
    TempDir dir;
    // This creates common and, inside it, a directory named product.xml. The path exists, but the
    // failure has to be a file error, not a format error.
    std::filesystem::create_directories(dir.file("common/product.xml"));
    zoracat_error error{};
    EXPECT_EQ(zoracat_open(dir.path().c_str(), &error), nullptr);
    expectError(error, error.status, dir.path(), {ZORACAT_ERROR_FILE, "common/product.xml", 0, "Is a directory"});
}

TEST(HandleRootErrors, NullAndUnsetArguments) {
    // A null path makes zoracat_open turn to this variable, so it is cleared first; a value from
    // the surrounding environment would let the open succeed.
    unsetenv("ZORADATAROOT");
    zoracat_error error{};
    EXPECT_EQ(zoracat_open(nullptr, &error), nullptr);
    EXPECT_EQ(error.status, ZORACAT_ERROR_ARGUMENT);
    setenv("ZORADATAROOT", "", 1); // set, but empty: no data root either
    // Cleared so that the status checked next is the one set by this call and not left from the
    // call before.
    error = zoracat_error{};
    EXPECT_EQ(zoracat_open(nullptr, &error), nullptr);
    EXPECT_EQ(error.status, ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_open("", &error), nullptr);
    EXPECT_EQ(error.status, ZORACAT_ERROR_ARGUMENT);
    // 5000 characters is more than Linux's PATH_MAX of 4096. With no error object given, the null
    // handle is the one sign of the failure.
    EXPECT_EQ(zoracat_open(std::string(5000, 'x').c_str(), nullptr), nullptr);
    setenv("ZORADATAROOT", sampleRoot.c_str(), 1);
    Root root(zoracat_open(nullptr, &error));
    ASSERT_NE(root, nullptr);
    Record record;
    // Null name, null record and null root are passed one at a time, with the other arguments
    // valid, so each check has to refuse the call by itself.
    EXPECT_EQ(zoracat_find_product(root.get(), nullptr, 0, record.info, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_find_product(root.get(), "chlor_a", 0, nullptr, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_find_product(nullptr, "chlor_a", 0, record.info, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_keywords(root.get(), nullptr, nullptr, &error), ZORACAT_ERROR_ARGUMENT);
    // Closing null is allowed and does nothing, as with free, so a caller may close the result of
    // a failed open.
    zoracat_close(nullptr);
    EXPECT_EQ(zoracat_bands_count(nullptr, "Nbands"), -1);
}

// Two sensor IDs that use the same directory, without subsensor files of
// their own in the root below: both read dir/zelta_sensor_info.dat.
std::vector<int32_t> sensorsOfDirectory(const std::string &dir) {
    std::vector<int32_t> ids;
    // IDs are collected in ascending order. The null check has to come before the comparison,
    // since comparing a std::string with a null pointer is undefined.
    for (int32_t id = 0; id < ZORACAT_SENSOR_COUNT; id++)
        if (sensorId2SensorDir(id) != nullptr && dir == sensorId2SensorDir(id))
            ids.push_back(id);
    return ids;
}

// A root reads each file once, whichever sensors share it: a file rewritten
// between two sensors' first uses is seen as first read by both.
TEST(HandleRoot, GivesOneViewOfEachFileItShares) {
    const std::vector<int32_t> viirs = sensorsOfDirectory("viirs");
    // The band case below uses viirs[0] and viirs[1], so the test has to stop here if fewer than
    // two sensors share the directory.
    ASSERT_GE(viirs.size(), 2u);
    // The @ marks the place where aliasFile puts a product name, so the before and after files
    // differ in the alias's target alone.
    const std::string aliasTo = R"({"chlorophyll": {"name": "@", "prefix": "chlorophyll", "suffix": ""}})";
    auto aliasFile = [&](const char *name) { return testsupport::withPath(aliasTo, name); };
    struct Case {
        const char *file;
        std::string before, after;
        int32_t first, second;
        bool bands; // ask for the band count, else look the alias up
    } cases[] = {
        {"common/product_alias.json", aliasFile("chl"), aliasFile("Rrs_443"), seawifs, modisa, false},
        {"modis/product_alias.json", aliasFile("chl"), aliasFile("Rrs_443"), modist, modisa, false},
        {"viirs/zelta_sensor_info.dat", "Nbands = 2\nLambda(1) = 443\nLambda(2) = 555\n",
         "Nbands = 3\nLambda(1) = 443\nLambda(2) = 555\nLambda(3) = 670\n", viirs[0], viirs[1], true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        dir.write("common/product.xml", goodCatalogue);
        dir.write(c.file, c.before);
        Root root = openRoot(dir.path());
        ASSERT_NE(root, nullptr);
        Record record;
        const zoracat_bands *bands = nullptr;
        // Either question is turned into text, with a failed call as a text of its own. One
        // comparison then serves the alias cases and the band case, and a failure shows up as an
        // unequal answer.
        auto answer = [&](int32_t sensorId) -> std::string {
            if (c.bands)
                return zoracat_load_bands(root.get(), sensorId, 0, &bands, nullptr) == ZORACAT_OK
                           ? std::to_string(zoracat_bands_count(bands, "Nbands"))
                           : "no bands";
            return zoracat_find_product(root.get(), "chlorophyll", sensorId, record.info, nullptr) == ZORACAT_OK
                       ? record->productName
                       : "not found";
        };
        const std::string first = answer(c.first);
        EXPECT_EQ(first, c.bands ? "2" : "chl");
        // The rewrite has to come between the two answers: after the first sensor has caused the
        // file to be read, and before the second sensor asks for the first time.
        dir.write(c.file, c.after);
        // A second read would show. The viirs file would now count 3 bands instead of 2, and the
        // alias files would lead to Rrs_443 instead of chl.
        EXPECT_EQ(answer(c.second), first);
    }
}

// Every control byte in a name, through each message that echoes the name:
// the message stays one line, with no control byte in it.
TEST(HandleRootErrors, ControlBytesOfANameStayOutOfTheMessage) {
    Root root = openRoot(sampleRoot);
    ASSERT_NE(root, nullptr);
    const zoracat_bands *bands = nullptr;
    ASSERT_EQ(zoracat_load_bands(root.get(), seawifs, 0, &bands, nullptr), ZORACAT_OK);
    Record record;
    // Runs through 1 to 0x1f, jumps from there to 0x7f, and ends at 0x80. Byte 0 is left out
    // because it would end the C string and never reach the message.
    for (int byte = 1; byte <= 0x7f; byte = byte == 0x1f ? 0x7f : byte + 1) {
        const std::string name = std::string("a") + static_cast<char>(byte) + "b";
        // One error object per call, so that all three messages can be checked after the calls and
        // none overwrites another.
        zoracat_error errors[3] = {};
        const char *keywords = nullptr;
        const void *data = nullptr;
        EXPECT_EQ(zoracat_find_product(root.get(), name.c_str(), seawifs, record.info, &errors[0]), ZORACAT_NOT_FOUND);
        EXPECT_EQ(zoracat_keywords(root.get(), name.c_str(), &keywords, &errors[1]), ZORACAT_NOT_FOUND);
        EXPECT_EQ(zoracat_bands_array(bands, name.c_str(), &data, nullptr, &errors[2]), ZORACAT_NOT_FOUND);
        for (const zoracat_error &error : errors) {
            std::string message = error.message;
            EXPECT_NE(message.find('a'), std::string::npos) << "byte " << byte << ": " << message;
            // Read as unsigned char because plain char may be signed: a byte from 0x80 up would
            // then be negative and fail the comparison with 0x20.
            for (unsigned char c : message)
                EXPECT_TRUE(c >= 0x20 && c != 0x7f) << "byte " << byte << " left in: " << message;
        }
    }
}

TEST(HandleRootErrors, LookupFailures) {
    TempDir dir;
    dir.write("common/product.xml", goodCatalogue);
    Root root = openRoot(dir.path());
    ASSERT_NE(root, nullptr);
    Record record;
    // One error object serves the whole test, so anything left behind by an earlier failure would
    // show. The argument errors, for instance, expect an empty path right after an error that
    // named the band file.
    zoracat_error error{};
    // No band file: the band question cannot be answered.
    expectError(error, zoracat_find_product(root.get(), "Rrs_443", seawifs, record.info, &error), dir.path(),
                {ZORACAT_ERROR_FILE, "seawifs/zelta_sensor_info.dat", 0, "No such file or directory"});
    // A sensor ID outside the registry is refused, whatever the name asks;
    // -1 (no sensor) is refused only where the band question is asked.
    for (const char *name : {"Rrs_443", "chl"})
        for (int32_t outside : {99, ZORACAT_SENSOR_COUNT, -2})
            expectError(error, zoracat_find_product(root.get(), name, outside, record.info, &error), dir.path(),
                        {ZORACAT_ERROR_ARGUMENT, "", 0, "sensor directory for ID " + std::to_string(outside)});
    EXPECT_EQ(zoracat_find_product(root.get(), "chl", -1, record.info, &error), ZORACAT_OK);
    expectError(error, zoracat_find_product(root.get(), "Rrs_443", -1, record.info, &error), dir.path(),
                {ZORACAT_ERROR_ARGUMENT, "", 0, "sensor directory for ID -1"});
    // A band file without a count, met by the lookup: the file cannot be used.
    dir.write("modis/aqua/zelta_sensor_info.dat", "Lambda(1) = 443\n");
    // The file was written after the root was opened but is still read, because this is the first
    // time the root needs the bands of this sensor.
    expectError(error, zoracat_find_product(root.get(), "Rrs_443", modisa, record.info, &error), dir.path(),
                {ZORACAT_ERROR_FILE, "modis/aqua/zelta_sensor_info.dat", 0, "Nbands"});
    const zoracat_bands *bands = nullptr;
    // The same file, asked for directly, has the same path and reason but another status: a format
    // error here, a file error when a product lookup ran into it.
    expectError(error, zoracat_load_bands(root.get(), modisa, 0, &bands, &error), dir.path(),
                {ZORACAT_ERROR_FORMAT, "modis/aqua/zelta_sensor_info.dat", 0, "Nbands"});
    // MODIS Terra tries its subsensor's file, then the sensor's, which is named.
    expectError(error, zoracat_load_bands(root.get(), modist, 0, &bands, &error), dir.path(),
                {ZORACAT_ERROR_FILE, "modis/zelta_sensor_info.dat", 0, "No such file or directory"});
    // A subsensor file that is there but no regular file is the failure, named by its own path.
    std::filesystem::create_directories(dir.file("eval/modis/terra/zelta_sensor_info.dat"));
    // This file is usable on purpose. If the search went on past the directory at the terra path,
    // the load would succeed and the fallback would be noticed.
    dir.write("eval/modis/zelta_sensor_info.dat", "Nbands = 1\nLambda(1) = 443\n");
    // The earlier failure for this sensor was kept for a load without 0x20. With the bit set the
    // load is a separate one that searches under eval/.
    expectError(error, zoracat_load_bands(root.get(), modist, 0x20, &bands, &error), dir.path(),
                {ZORACAT_ERROR_FILE, "eval/modis/terra/zelta_sensor_info.dat", 0, "Is a directory"});
    // Valid IDs end at ZORACAT_SENSOR_COUNT - 1, so the count itself is the first ID outside.
    expectError(error, zoracat_load_bands(root.get(), ZORACAT_SENSOR_COUNT, 0, &bands, &error), dir.path(),
                {ZORACAT_ERROR_ARGUMENT, "", 0, "sensor directory"});
    // A failed load is kept for the root's life: the file written since is not read.
    dir.write("seawifs/zelta_sensor_info.dat", "Nbands = 1\nLambda(1) = 443\n");
    // The failure that was kept comes from the product lookup of Rrs_443 at the start of this
    // test, so lookups and direct loads share one result per sensor and evaluation bit.
    expectError(error, zoracat_load_bands(root.get(), seawifs, 0, &bands, &error), dir.path(),
                {ZORACAT_ERROR_FILE, "seawifs/zelta_sensor_info.dat", 0, "No such file or directory"});
    // A first count below 1 stands on its line.
    dir.write("eval/seawifs/zelta_sensor_info.dat", "# bands\nNbands = 0\n");
    expectError(error, zoracat_load_bands(root.get(), seawifs, 0x20, &bands, &error), dir.path(),
                {ZORACAT_ERROR_FORMAT, "eval/seawifs/zelta_sensor_info.dat", 2, "below 1"});
}

TEST(HandleRootErrors, FaultyCatalogueEntries) {
    // The cases are of two kinds. In the first three the walk over the products itself hits the
    // fault, so counting fails too. In the last two the walk completes and the fault lies in a
    // pair's own record, met when that record is filled. The name "nothing" matches no pair, so
    // the lookup has to run on into the faulty product.
    struct Case {
        const char *what;
        const char *catalogue;
        const char *name; // looked up for SeaWiFS
        ExpectedError expected;
        // The count is filled even when the walk fails: with a good product a before a faulty
        // product b, it is 1.
        size_t pairsBeforeFault;
    } cases[] = {
        {"illegal designator",
         "<products>\n<product name=\"a\"><category>c</category>\n<algorithm><description>d</description></algorithm>"
         "</product>\n<product name=\"b\">\n<paramDesignator>deep</paramDesignator><category>c</category>\n"
         "<algorithm/></product>\n</products>\n",
         "nothing", {ZORACAT_ERROR_FORMAT, "common/product.xml", 5, "illegal value \"deep\""}, 1},
        {"product without algorithm",
         "<products>\n<product name=\"a\"><category>c</category>\n<algorithm><description>d</description></algorithm>"
         "</product>\n\n<product name=\"b\"><category>c</category></product>\n</products>\n",
         "nothing", {ZORACAT_ERROR_FORMAT, "common/product.xml", 5, "algorithm tag for product=b"}, 1},
        {"no product", "<products>\n</products>\n", "a",
         {ZORACAT_ERROR_FORMAT, "common/product.xml", 1, "first product tag"}, 0},
        {"missing category of the pair found",
         "<products>\n<product name=\"a\">\n<algorithm><description>d</description></algorithm></product>\n"
         "</products>\n",
         "a", {ZORACAT_ERROR_FORMAT, "common/product.xml", 2, "\"category\" in product \"a\""}, 1},
        {"missing description of the pair found",
         "<products>\n<product name=\"a\"><category>c</category>\n<algorithm name=\"x\"/></product>\n</products>\n",
         "a_x", {ZORACAT_ERROR_FORMAT, "common/product.xml", 3, "\"description\" in product \"a_x\""}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("common/product.xml", c.catalogue);
        // The open succeeds in all these cases, since the files are well-formed and have a
        // products element. Faults inside the entries appear with the first question.
        Root root = openRoot(dir.path());
        ASSERT_NE(root, nullptr);
        Record record;
        zoracat_error error{};
        expectError(error, zoracat_find_product(root.get(), c.name, seawifs, record.info, &error), dir.path(),
                    c.expected);
        // Starts at 99, a value no case expects, so a count left unwritten would be seen.
        size_t count = 99;
        zoracat_status walked = zoracat_pair_count(root.get(), &count, &error);
        EXPECT_EQ(count, c.pairsBeforeFault);
        // After a failed walk, the index just past the good pairs must give the format error
        // again, not the not-found that marks a real end. After a complete walk, the fault belongs
        // to pair 0, so getting that pair has to fail.
        if (walked != ZORACAT_OK) {
            EXPECT_EQ(walked, ZORACAT_ERROR_FORMAT);
            EXPECT_EQ(zoracat_get_pair(root.get(), count, record.info, &error), ZORACAT_ERROR_FORMAT);
        } else {
            EXPECT_EQ(zoracat_get_pair(root.get(), 0, record.info, &error), ZORACAT_ERROR_FORMAT);
        }
    }
}

TEST(HandleRootErrors, KeywordFileFailures) {
    struct Case {
        const char *what;
        const char *file; // nullptr: none
        ExpectedError expected;
    } cases[] = {
        {"missing", nullptr, {ZORACAT_ERROR_FILE, "common/GCMDKeywords.xml", 0, "No such file"}},
        {"not XML", "<GCMDKeywords>\n<suite name=\"a\">\n</GCMDKeywords>\n",
         {ZORACAT_ERROR_FORMAT, "common/GCMDKeywords.xml", 3, "not well-formed"}},
        {"no GCMDKeywords element", "<keywords/>\n",
         {ZORACAT_ERROR_FORMAT, "common/GCMDKeywords.xml", 0, "GCMDKeywords tag"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("common/product.xml", goodCatalogue);
        if (c.file != nullptr)
            dir.write("common/GCMDKeywords.xml", c.file);
        // The keyword file is not needed for the open, which succeeds even where that file is
        // missing or broken. The failure comes from the first question about keywords.
        Root root = openRoot(dir.path());
        ASSERT_NE(root, nullptr);
        const char *keywords = nullptr;
        zoracat_error error{};
        expectError(error, zoracat_keywords(root.get(), "a", &keywords, &error), dir.path(), c.expected);
    }
}

// The parser converts a file in another encoding before it parses it, so its
// offsets count bytes of the converted copy: a fault in such a file is
// reported without a line (0), never at a wrong one.
TEST(HandleRootErrors, AFileInAnotherEncodingHasNoLines) {
    const std::string brokenXml = "<products>\n<product>\n</products>\n";
    const std::string nodeFault = "<products>\n<product name=\"a\"><category>c</category>\n"
                                  "<algorithm><description>d</description></algorithm></product>\n"
                                  "<product name=\"b\"><category>c</category></product>\n</products>\n";
    const std::string brokenKeywords = "<GCMDKeywords>\n<suite name=\"a\">\n</GCMDKeywords>\n";
    // Both passes use the same texts. The first shows that the faults do have lines, so the 0
    // expected in the second comes from the encoding and not from the kind of fault.
    for (bool converted : {false, true}) {
        SCOPED_TRACE(converted ? "UTF-16" : "UTF-8");
        auto encoded = [&](const std::string &text) { return converted ? testsupport::utf16le(text) : text; };
        TempDir dir;
        dir.write("common/product.xml", encoded(brokenXml));
        zoracat_error error{};
        EXPECT_EQ(zoracat_open(dir.path().c_str(), &error), nullptr);
        expectError(error, error.status, dir.path(),
                    {ZORACAT_ERROR_FORMAT, "common/product.xml", converted ? 0 : 3, "not well-formed XML"});

        // The failed open left no root behind, so the same path can be rewritten and opened anew.
        dir.write("common/product.xml", encoded(nodeFault));
        Root root = openRoot(dir.path());
        ASSERT_NE(root, nullptr);
        Record record;
        expectError(error, zoracat_find_product(root.get(), "nothing", seawifs, record.info, &error), dir.path(),
                    {ZORACAT_ERROR_FORMAT, "common/product.xml", converted ? 0 : 4, "algorithm tag for product=b"});

        // Written after the open but before the first keyword question, which is when the file is
        // read.
        dir.write("common/GCMDKeywords.xml", encoded(brokenKeywords));
        const char *keywords = nullptr;
        expectError(error, zoracat_keywords(root.get(), "a", &keywords, &error), dir.path(),
                    {ZORACAT_ERROR_FORMAT, "common/GCMDKeywords.xml", converted ? 0 : 3, "not well-formed"});
    }
}

// The catalogue is parsed in place and only its lines are kept: a fault on
// its last line, ended or not, has that line, with every kind of line end.
TEST(HandleRootErrors, AFaultOnTheLastLineHasItsLine) {
    const std::string nodeFault = "<products>\n<product name=\"a\"><category>c</category>\n"
                                  "<algorithm><description>d</description></algorithm></product>\n"
                                  "<product name=\"b\"><category>c</category></product></products>";
    // Replaces each "\n" and continues after the inserted text. With "\r\n" this matters: the line
    // end at index 10 after "<products>" becomes two characters, and its "\n" moves to index 11.
    // The search goes on from 12; starting earlier would find the same "\n" again and never
    // finish.
    auto ended = [](std::string text, const std::string &lineEnd) {
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + lineEnd.size()))
            text.replace(at, 1, lineEnd);
        return text;
    };
    for (const std::string lineEnd : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(lineEnd == "\n" ? "LF" : lineEnd == "\r" ? "CR" : "CR LF");
        TempDir dir;
        zoracat_error error{};
        // Cut short: the parser stops at the file's last byte.
        dir.write("common/product.xml", ended("<products>\n<product name=\"a\">\n<category>c", lineEnd));
        EXPECT_EQ(zoracat_open(dir.path().c_str(), &error), nullptr);
        expectError(error, error.status, dir.path(),
                    {ZORACAT_ERROR_FORMAT, "common/product.xml", 3, "not well-formed XML"});
        for (const std::string end : {"", "\n"}) {
            dir.write("common/product.xml", ended(nodeFault + end, lineEnd));
            // Each variant is opened as a new root, because a root already open would not see the
            // rewritten catalogue.
            Root root = openRoot(dir.path());
            ASSERT_NE(root, nullptr);
            Record record;
            expectError(error, zoracat_find_product(root.get(), "nothing", seawifs, record.info, &error),
                        dir.path(), {ZORACAT_ERROR_FORMAT, "common/product.xml", 4, "algorithm tag for product=b"});
        }
    }
}

} // namespace

namespace {

// A catalogue that cannot be read, of every kind, met by an unprivileged user
// (root reads a file without read permission).
TEST(HandleRootErrors, AnUnreadableCatalogueIsAFileError) {
    for (const testsupport::UnreadableKind &kind : testsupport::unreadableKinds()) {
        TempDir dir;
        // The child process runs as another user, who has to be able to enter the temporary
        // directory. Without this and the chmod on common, the open could fail at a directory and
        // the test would say nothing about the catalogue itself.
        dir.openToOthers();
        std::string catalogue = dir.write("common/product.xml", goodCatalogue);
        chmod(dir.file("common").c_str(), 0755);
        testsupport::makeUnreadable(catalogue, kind.kind);
        // The block runs in a child process, so giving up privileges there leaves this process as
        // it was. A failed EXPECT inside the child would not reach the parent, so the verdict
        // travels as the exit status, and the status and message are printed when it is not the
        // expected one.
        EXPECT_EXIT(
            {
                testsupport::becomeUnprivileged();
                zoracat_error error{};
                zoracat_root *root = zoracat_open(dir.path().c_str(), &error);
                bool expected = root == nullptr && error.status == ZORACAT_ERROR_FILE && error.path == catalogue &&
                                std::string(error.message).find(kind.reason) != std::string::npos;
                if (!expected)
                    fprintf(stderr, "%d %s\n", error.status, error.message);
                exit(expected ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << kind.kind;
    }
}

} // namespace

namespace {

// Storage that cannot be had is a status, never an exit, and a load that
// ran out of memory is tried again by the next call.  The allocations are
// made to fail with an address-space limit (a soft one, raised again after).
TEST(HandleRootErrors, ExhaustionIsAStatusAndALaterCallTriesAgain) {
    if (testsupport::builtWithAddressSanitizer() || testsupport::builtWithThreadSanitizer() ||
        testsupport::runningUnderValgrind())
        GTEST_SKIP() << "the address-space limit does not make allocations fail here";
    TempDir dir;
    dir.write("common/product.xml", goodCatalogue);
    // The load has 4 MiB above the current size to work with. 35 arrays of 90000 four-byte values
    // need about 12.6 MB, so it runs out of memory partway.
    dir.write("seawifs/zelta_sensor_info.dat", "Nbands = 90000\nLambda(1) = 443\n"); // 35 arrays of 360 kB
    // 20000 products of a little over 100 bytes each make about 2 MB of text, before anything is
    // built from it. That is meant to be too much for the open under the first limit and for the
    // walk under the second, which leaves 1 MiB.
    std::string bigCatalogue = "<products>\n";
    for (int i = 0; i < 20000; i++)
        bigCatalogue += "<product name=\"p" + std::to_string(i) +
                        "\"><category>c</category><algorithm><description>d</description></algorithm></product>\n";
    TempDir big;
    big.write("common/product.xml", bigCatalogue + "</products>\n");
    // The limit applies to the whole process, hence the child. Each root that must work is opened
    // before the limit is set, and the limit is measured from the size reached by then, so the
    // step under test is the one that starves. The results are collected as flags and printed once
    // the limit is raised again. The second walk starts over from 0 and has to reach p19999, the
    // pair at the last index, which shows that the failed walk left the root usable.
    EXPECT_EXIT(
        {
            zoracat_root *root = zoracat_open(dir.path().c_str(), nullptr);
            struct rlimit saved;
            getrlimit(RLIMIT_AS, &saved);
            struct rlimit tight = saved;
            tight.rlim_cur = testsupport::addressSpaceBytes() + (4u << 20);
            setrlimit(RLIMIT_AS, &tight);
            const zoracat_bands *bands = nullptr;
            zoracat_error error{};
            zoracat_status starved = zoracat_load_bands(root, 0, 0, &bands, &error);
            bool starvedAsExpected = starved == ZORACAT_ERROR_MEMORY && error.status == ZORACAT_ERROR_MEMORY &&
                                     error.message[0] != '\0';
            zoracat_root *starvedOpen = zoracat_open(big.path().c_str(), &error);
            bool openStarved = starvedOpen == nullptr && error.status == ZORACAT_ERROR_MEMORY;
            setrlimit(RLIMIT_AS, &saved);
            zoracat_status fed = zoracat_load_bands(root, 0, 0, &bands, &error);
            bool fedAsExpected = fed == ZORACAT_OK && zoracat_bands_count(bands, "Nbands") == 90000;
            zoracat_close(root);

            // The records a walk reads and keeps: the index, the pairs' texts.
            zoracat_root *walked = zoracat_open(big.path().c_str(), nullptr);
            Record record;
            tight.rlim_cur = testsupport::addressSpaceBytes() + (1u << 20);
            setrlimit(RLIMIT_AS, &tight);
            zoracat_status walk = ZORACAT_OK;
            for (size_t i = 0; i < 20000 && walk == ZORACAT_OK; i++)
                walk = zoracat_get_pair(walked, i, record.info, &error);
            setrlimit(RLIMIT_AS, &saved);
            bool walkStarved = walk == ZORACAT_ERROR_MEMORY;
            walk = ZORACAT_OK;
            for (size_t i = 0; i < 20000 && walk == ZORACAT_OK; i++)
                walk = zoracat_get_pair(walked, i, record.info, &error);
            bool walkFed = walk == ZORACAT_OK && std::string(record->productName) == "p19999";
            zoracat_close(walked);
            fprintf(stderr, "%d %d %d %d %d\n", starvedAsExpected, openStarved, fedAsExpected, walkStarved, walkFed);
            exit(starvedAsExpected && openStarved && fedAsExpected && walkStarved && walkFed ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

const std::string recordsRoot = testsupport::testData("records");

// The names of tests/data/records that a lookup finds (an empty description
// for plain, Rrs_443 and 7_band; empty prefixes and suffixes through the
// aliases), and one it does not.
const char *const everyKindOfName[] = {"plain",     "plain_full", "Rrs_443",     "Rrs_555_text",   "7_band",
                                       "count_3_step", "empty_alias", "numbered_alias", "no_such_product"};

// A numbered pair asked for ever new numbers keeps a bounded number of
// records: the root does not grow with the numbers a host asks for.
TEST(HandleRootRecords, ANumberedPairKeepsABoundedNumberOfRecords) {
    Root root = openRoot(recordsRoot);
    ASSERT_NE(root, nullptr);
    Record record;
    // Shared by all rounds and never reset, so no number is asked for twice: the first round asks
    // for count_0_step to count_99_step, the next goes on from 100.
    int number = 0;
    auto hundredNumbers = [&] {
        for (int i = 0; i < 100; i++) {
            const std::string name = "count_" + std::to_string(number++) + "_step";
            ASSERT_EQ(zoracat_find_product(root.get(), name.c_str(), 0, record.info, nullptr), ZORACAT_OK) << name;
        }
    };
    // The allowance is a fixed 4096 bytes and does not grow with the numbers asked for, so a root
    // that kept a record for each of them would exceed it.
    EXPECT_LE(testsupport::heapGrowth(50, hundredNumbers), 4096u);
    // number has already moved past the last one asked for: after count_99_step it is 100, and the
    // record holds 99.
    EXPECT_EQ(record->prod_ix, number - 1);
}

// One record reused for every kind of pair, thousands of times, by lookup
// and by walk: whatever empty texts the library handed out before are
// released, so the heap stays flat (and LSan finds nothing at exit).  A
// literal "" of the caller's own in description is still never released.
TEST(HandleRootRecords, OneRecordReusedOverEveryKindOfPairLosesNothing) {
    Root root = openRoot(recordsRoot);
    ASSERT_NE(root, nullptr);
    size_t pairs = 0;
    ASSERT_EQ(zoracat_pair_count(root.get(), &pairs, nullptr), ZORACAT_OK);
    Record record;
    productInfo_str own;
    // A raw structure has to be initialised before its first fill, because a fill releases the
    // texts it finds there and would otherwise act on indeterminate pointers.
    initProductInfo(&own);
    auto round = [&] {
        for (const char *name : everyKindOfName) {
            zoracat_status status = zoracat_find_product(root.get(), name, 0, record.info, nullptr);
            // The name that is not found sits in the same round on purpose: a failed lookup must
            // leave the record fit for the next fill.
            ASSERT_EQ(status, std::string(name) == "no_such_product" ? ZORACAT_NOT_FOUND : ZORACAT_OK) << name;
            ASSERT_EQ(zoracat_find_product(root.get(), name, 0, &own, nullptr), status) << name;
        }
        for (size_t i = 0; i < pairs; i++)
            ASSERT_EQ(zoracat_get_pair(root.get(), i, record.info, nullptr), ZORACAT_OK);
        copyProductInfo(&own, record.info);
        // The copied description is freed before the pointer is replaced, since nothing else would
        // hold it afterwards. record is filled again in the next round, so the copy must not share
        // its texts with own.
        free(own.description);
        own.description = const_cast<char *>(""); // the caller's literal: left alone by the next fill
    };
    EXPECT_LE(testsupport::heapGrowth(3000, round), 4096u);
    // own still holds the literal from the last round. This fill has to replace it without freeing
    // it, and the empty description of plain then comes from the library.
    ASSERT_EQ(zoracat_find_product(root.get(), "plain", 0, &own, nullptr), ZORACAT_OK);
    EXPECT_STREQ(own.description, "");
    // own is a bare structure with nothing to release its texts at the end of the scope, so it is
    // done by hand.
    testsupport::releaseTexts(own);
}

} // namespace
