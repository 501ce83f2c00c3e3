// What the handle interface tells a client beyond the answers, so that no
// client keeps a rule of its own: the record's field descriptors, each band
// array's element type, the files a band load tried and how a lookup
// reached its answer.
#include "recordSupport.h"
#include "support.h"
#include "zoracat_root.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using testsupport::Record;
using testsupport::Root;
using testsupport::TempDir;

namespace {

// Checks the handle interface's descriptive calls against facts obtained another way: offsets the
// compiler computes for the record, values read back through the reported types, and expectations
// tied to data roots the tests write. The first test needs no root, the next two open the sample
// root, and the last two build temporary roots so that each case knows which files exist. Lists
// returned with a count are read only up to it, while the descriptor and array name walks run from
// index 0 until the call returns null.
constexpr int32_t seawifs = 0, modist = 6, modisa = 7;
const std::string sampleRoot = ZORACAT_SAMPLE_ROOT;

// The size a field takes inside the struct. A text counts as a pointer because the record holds a
// char *, not the characters. The first test also uses this number as the field's alignment.
size_t kindSize(zoracat_field_kind kind) {
    switch (kind) {
    case ZORACAT_FIELD_TEXT:
        return sizeof(char *);
    case ZORACAT_FIELD_INTEGER:
        return sizeof(int32_t);
    case ZORACAT_FIELD_REAL:
        return sizeof(double);
    }
    return 0;
}

TEST(HandleDescriptions, TheFieldsCoverTheRecordInOrder) {
    std::vector<const zoracat_field *> fields;
    for (size_t i = 0; zoracat_record_field(i) != nullptr; i++)
        fields.push_back(zoracat_record_field(i));
    // Fatal, because the spot checks further down index this vector up to 28.
    ASSERT_EQ(fields.size(), 29u);
    EXPECT_EQ(zoracat_record_field(29), nullptr);
    // Converted to size_t, -1 is the largest index there is, so the range check has to hold at the
    // extreme as well as one past the last field.
    EXPECT_EQ(zoracat_record_field(static_cast<size_t>(-1)), nullptr);
    // Each field where the struct has it, in declaration order, none overlapping.
    std::set<std::string> names;
    // end is the first byte after the previous field, 0 before the first one.
    size_t texts = 0, integers = 0, reals = 0, end = 0;
    for (const zoracat_field *field : fields) {
        SCOPED_TRACE(field->name);
        // insert reports false for a name already in the set, so a duplicate fails here.
        EXPECT_TRUE(names.insert(field->name).second);
        // One comparison covers both order and overlap. It is not an equality because padding may
        // lie between fields: an int32_t ending at byte 36 can be followed by an 8-byte pointer at
        // 40.
        EXPECT_GE(field->offset, end);
        EXPECT_EQ(field->offset % kindSize(field->kind), 0u);
        end = field->offset + kindSize(field->kind);
        // Each comparison adds 0 or 1, so the three counters tally the kinds.
        texts += field->kind == ZORACAT_FIELD_TEXT;
        integers += field->kind == ZORACAT_FIELD_INTEGER;
        reals += field->kind == ZORACAT_FIELD_REAL;
    }
    // The last field may end before the struct does, as trailing padding is allowed.
    EXPECT_LE(end, sizeof(productInfo_str));
    // The three totals, 17 + 5 + 7, make up the 29 fields, so no descriptor has a kind outside
    // these three.
    EXPECT_EQ(texts, 17u);
    EXPECT_EQ(integers, 5u);
    EXPECT_EQ(reals, 7u);
    // Ties sample indices to a name, kind and offset. The offsets come from offsetof, so they
    // follow the struct if its layout changes, but the indices have to be updated by hand when a
    // field is inserted.
    struct Expected {
        size_t index;
        const char *name;
        zoracat_field_kind kind;
        size_t offset;
    } spots[] = {
        {0, "description", ZORACAT_FIELD_TEXT, offsetof(productInfo_str, description)},
        {4, "paramWaveMin", ZORACAT_FIELD_INTEGER, offsetof(productInfo_str, paramWaveMin)},
        {13, "cat_ix", ZORACAT_FIELD_INTEGER, offsetof(productInfo_str, cat_ix)},
        {16, "fillValue", ZORACAT_FIELD_REAL, offsetof(productInfo_str, fillValue)},
        {19, "displayScale", ZORACAT_FIELD_TEXT, offsetof(productInfo_str, displayScale)},
        {24, "flag_values", ZORACAT_FIELD_TEXT, offsetof(productInfo_str, flag_values)},
        {28, "titleFormat", ZORACAT_FIELD_TEXT, offsetof(productInfo_str, titleFormat)},
    };
    for (const Expected &spot : spots) {
        SCOPED_TRACE(spot.name);
        EXPECT_STREQ(fields[spot.index]->name, spot.name);
        EXPECT_EQ(fields[spot.index]->kind, spot.kind);
        EXPECT_EQ(fields[spot.index]->offset, spot.offset);
    }
}

TEST(HandleDescriptions, AFoundRecordReadsThroughTheDescriptors) {
    Root root(zoracat_open(sampleRoot.c_str(), nullptr));
    ASSERT_NE(root, nullptr);
    Record record;
    ASSERT_EQ(zoracat_find_product(root.get(), "Rrs_443", seawifs, record.info, nullptr), ZORACAT_OK);
    // Descriptor offsets count bytes, so they are added to a char pointer and not to the struct
    // pointer.
    const char *bytes = reinterpret_cast<const char *>(record.info);
    // Finds a descriptor by exact name with a linear walk, as a client without the struct
    // declaration would.
    auto field = [&](const char *name) {
        for (size_t i = 0; zoracat_record_field(i) != nullptr; i++)
            if (std::strcmp(zoracat_record_field(i)->name, name) == 0)
                return zoracat_record_field(i);
        // A fatal assertion can't be used in a function that returns a value. The failure is
        // recorded and the first descriptor returned, so the caller still has something to
        // dereference.
        ADD_FAILURE() << name;
        return zoracat_record_field(0);
    };
    char *productName;
    std::memcpy(&productName, bytes + field("productName")->offset, sizeof productName);
    // Compares the two pointers, not the texts: the bytes at the offset must be the very pointer
    // the struct member holds.
    EXPECT_EQ(productName, record->productName);
    int32_t number;
    std::memcpy(&number, bytes + field("prod_ix")->offset, sizeof number);
    EXPECT_EQ(number, 443);
    double scale;
    std::memcpy(&scale, bytes + field("scaleFactor")->offset, sizeof scale);
    // Exact equality is right for these doubles, as both sides come from the same bytes of one
    // record.
    EXPECT_EQ(scale, record->scaleFactor);
}

TEST(HandleDescriptions, EveryBandArrayHasItsElementType) {
    Root root(zoracat_open(sampleRoot.c_str(), nullptr));
    ASSERT_NE(root, nullptr);
    const zoracat_bands *bands = nullptr;
    ASSERT_EQ(zoracat_load_bands(root.get(), seawifs, 0, &bands, nullptr), ZORACAT_OK);
    std::vector<std::string> integers;
    for (size_t i = 0; zoracat_bands_array_name(i) != nullptr; i++) {
        const char *name = zoracat_bands_array_name(i);
        zoracat_element_type type = zoracat_bands_array_type(name);
        // A name the interface lists must have a real type; ZORACAT_ELEMENT_NONE is the answer for
        // names that are not arrays.
        EXPECT_TRUE(type == ZORACAT_ELEMENT_INT32 || type == ZORACAT_ELEMENT_FLOAT32) << name;
        if (type == ZORACAT_ELEMENT_INT32)
            integers.push_back(name);
    }
    // The vector comparison also fixes the order in which the integer arrays are listed.
    EXPECT_EQ(integers, (std::vector<std::string>{"Bindx", "iwave", "Lambda"}));
    EXPECT_EQ(zoracat_bands_array_type("fwave"), ZORACAT_ELEMENT_FLOAT32);
    EXPECT_EQ(zoracat_bands_array_type("Nbands"), ZORACAT_ELEMENT_NONE);
    // The trailing space shows that names are matched exactly, without trimming.
    EXPECT_EQ(zoracat_bands_array_type("iwave "), ZORACAT_ELEMENT_NONE);
    EXPECT_EQ(zoracat_bands_array_type(nullptr), ZORACAT_ELEMENT_NONE);
    // The types read the arrays right: the same wavelength both ways.
    const void *iwave = nullptr, *fwave = nullptr;
    int32_t length = 0;
    ASSERT_EQ(zoracat_bands_array(bands, "iwave", &iwave, &length, nullptr), ZORACAT_OK);
    ASSERT_EQ(zoracat_bands_array(bands, "fwave", &fwave, nullptr, nullptr), ZORACAT_OK);
    // Must hold before element 1 is read from either array.
    ASSERT_GE(length, 2);
    // A wrong type would show at once: the bits of 443.0f read as an int32_t give 1138589696.
    EXPECT_EQ(static_cast<const int32_t *>(iwave)[1], 443);
    EXPECT_FLOAT_EQ(static_cast<const float *>(fwave)[1], 443.0f);
}

TEST(HandleDescriptions, TheBandFilesALoadTried) {
    TempDir dir;
    // An empty catalogue is enough for the root to open, and no product is looked up in this test.
    dir.write("common/product.xml", "<products/>\n");
    dir.write("seawifs/zelta_sensor_info.dat", "Nbands = 1\nLambda(1) = 443\n");
    dir.write("modis/aqua/zelta_sensor_info.dat", "Nbands = 1\nLambda(1) = 443\n");
    // Creates a directory under the name of the sensor file, for the case where the path exists
    // but is no regular file.
    std::filesystem::create_directories(dir.file("eval/modis/aqua/zelta_sensor_info.dat"));
    Root root(zoracat_open(dir.path().c_str(), nullptr));
    ASSERT_NE(root, nullptr);
    // The expected lists trace the fallback. With no Terra file the search goes on to modis/,
    // giving two entries; an Aqua file ends it at one, and so does a directory in that file's
    // place. In these cases the flags 0x20 and 0x21 put eval/ before the path.
    struct Case {
        const char *what;
        int32_t sensorId, flags;
        std::vector<std::string> tried; // relative to the root
    } cases[] = {
        {"a sensor without subsensor", seawifs, 0, {"seawifs/zelta_sensor_info.dat"}},
        {"the subsensor's file there", modisa, 0, {"modis/aqua/zelta_sensor_info.dat"}},
        {"neither file there", modist, 0, {"modis/terra/zelta_sensor_info.dat", "modis/zelta_sensor_info.dat"}},
        {"the subsensor's there but no regular file", modisa, 0x20, {"eval/modis/aqua/zelta_sensor_info.dat"}},
        {"the evaluation tree", seawifs, 0x21, {"eval/seawifs/zelta_sensor_info.dat"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const char *const *files = nullptr;
        // Starts at a wrong count, so a call that leaves it unset can't pass.
        size_t count = 99;
        // Succeeds even where no band file exists: having tried and failed is an answer here, not
        // an error.
        ASSERT_EQ(zoracat_band_files_tried(root.get(), c.sensorId, c.flags, &files, &count, nullptr), ZORACAT_OK);
        std::vector<std::string> tried;
        for (size_t i = 0; i < count; i++)
            tried.push_back(std::string(files[i]).substr(dir.path().size() + 1));
        EXPECT_EQ(tried, c.tried);
        // The list is the load's, which the same call then answers from.
        const zoracat_bands *bands = nullptr;
        zoracat_error error{};
        if (zoracat_load_bands(root.get(), c.sensorId, c.flags, &bands, &error) != ZORACAT_OK) {
            // A failed load names the last file tried. For the Terra case that is
            // modis/zelta_sensor_info.dat, the second of two.
            EXPECT_EQ(std::string(error.path), files[count - 1]);
        }
    }
    zoracat_error error{};
    const char *const *files = nullptr;
    size_t count = 0;
    // Three refusals: a sensor ID outside the registry, no place for the list, and no root.
    EXPECT_EQ(zoracat_band_files_tried(root.get(), 99, 0, &files, &count, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_band_files_tried(root.get(), seawifs, 0, nullptr, &count, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_band_files_tried(nullptr, seawifs, 0, &files, &count, &error), ZORACAT_ERROR_ARGUMENT);
}

TEST(HandleDescriptions, ALookupSaysHowItReachedItsAnswer) {
    TempDir dir;
    dir.write("common/product.xml",
              "<products>\n<product name=\"Rrs\"><paramDesignator>visible</paramDesignator><category>R</category>\n"
              "<algorithm><description>at %d</description></algorithm></product>\n"
              "<product name=\"chl\"><category>C</category><algorithm><description>c</description></algorithm>"
              "</product>\n</products>\n");
    // One shared alias leads to a product in the catalogue, the other to a name that is not there,
    // so an alias can be reported for a lookup that fails.
    dir.write("common/product_alias.json", "{\"chlorophyll\": {\"name\": \"chl\", \"prefix\": \"chlorophyll\", "
                                           "\"suffix\": \"\"}, \"lost\": {\"name\": \"none\", \"prefix\": \"lost\", "
                                           "\"suffix\": \"\"}}");
    dir.write("seawifs/product_alias.json",
              "{\"R_blue\": {\"name\": \"Rrs_443\", \"prefix\": \"R_\", \"suffix\": \"blue\"}}");
    // Bands 412 and 443 only, which makes Rrs_490 a miss that still had to consult the band file.
    dir.write("seawifs/zelta_sensor_info.dat", "Nbands = 2\nLambda(1) = 412\nLambda(2) = 443\n");
    Root root(zoracat_open(dir.path().c_str(), nullptr));
    ASSERT_NE(root, nullptr);
    const std::string shared = dir.file("common/product_alias.json"), own = dir.file("seawifs/product_alias.json");
    // R_blue takes the longest way: the sensor's own alias file turns it into Rrs_443, and the
    // band file then confirms 443. Plain chl needs neither, so its details stay empty. For sensor
    // -1 the same R_blue is not found, with no alias applied and no band file tried.
    struct Case {
        const char *name;
        int32_t sensorId;
        zoracat_status status;
        const char *alias, *target;
        std::string file;
        std::vector<std::string> bandFiles; // relative to the root
    } cases[] = {
        {"chl", seawifs, ZORACAT_OK, nullptr, nullptr, "", {}},
        {"chlorophyll", seawifs, ZORACAT_OK, "chlorophyll", "chl", shared, {}},
        {"R_blue", seawifs, ZORACAT_OK, "R_blue", "Rrs_443", own, {"seawifs/zelta_sensor_info.dat"}},
        {"Rrs_412", seawifs, ZORACAT_OK, nullptr, nullptr, "", {"seawifs/zelta_sensor_info.dat"}},
        {"Rrs_490", seawifs, ZORACAT_NOT_FOUND, nullptr, nullptr, "", {"seawifs/zelta_sensor_info.dat"}},
        {"lost", seawifs, ZORACAT_NOT_FOUND, "lost", "none", shared, {}},
        {"Rrs_443", modist, ZORACAT_ERROR_FILE, nullptr, nullptr, "",
         {"modis/terra/zelta_sensor_info.dat", "modis/zelta_sensor_info.dat"}},
        {"R_blue", -1, ZORACAT_NOT_FOUND, nullptr, nullptr, "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " for " + std::to_string(c.sensorId));
        Record record;
        zoracat_lookup_details details;
        // Fills the struct with non-zero bytes, so a member the call fails to set shows up as a
        // stray value instead of passing for null or 0.
        std::memset(&details, 0x5a, sizeof details);
        zoracat_error error{};
        EXPECT_EQ(zoracat_find_product_details(root.get(), c.name, c.sensorId, record.info, &details, &error),
                  c.status);
        // A std::string can't be built from a null pointer, so a marker takes its place on both
        // sides and an unexpected alias prints readably.
        EXPECT_EQ(details.alias == nullptr ? std::string("(none)") : details.alias,
                  c.alias == nullptr ? std::string("(none)") : c.alias);
        EXPECT_EQ(details.aliasTarget == nullptr ? std::string("(none)") : details.aliasTarget,
                  c.target == nullptr ? std::string("(none)") : c.target);
        EXPECT_EQ(details.aliasFile == nullptr ? std::string() : details.aliasFile, c.file);
        std::vector<std::string> bandFiles;
        for (size_t i = 0; i < details.bandFileCount; i++)
            bandFiles.push_back(std::string(details.bandFiles[i]).substr(dir.path().size() + 1));
        EXPECT_EQ(bandFiles, c.bandFiles);
        // The list pointer is null exactly when the count is 0.
        EXPECT_EQ(details.bandFiles == nullptr, details.bandFileCount == 0);
        // The answer is zoracat_find_product's.
        Record plain;
        EXPECT_EQ(zoracat_find_product(root.get(), c.name, c.sensorId, plain.info, nullptr), c.status);
        // The records are compared only after a successful lookup.
        if (c.status == ZORACAT_OK) {
            EXPECT_STREQ(record->prefix, plain->prefix);
            EXPECT_STREQ(record->productName, plain->productName);
        }
    }
    // Without details the call is zoracat_find_product; a NULL argument leaves them empty.
    Record record;
    EXPECT_EQ(zoracat_find_product_details(root.get(), "chlorophyll", seawifs, record.info, nullptr, nullptr),
              ZORACAT_OK);
    zoracat_lookup_details details;
    std::memset(&details, 0x5a, sizeof details);
    EXPECT_EQ(zoracat_find_product_details(root.get(), nullptr, seawifs, record.info, &details, nullptr),
              ZORACAT_ERROR_ARGUMENT);
    // The refused call has still overwritten the filler bytes, so a client may read the details
    // whatever the status.
    EXPECT_EQ(details.alias, nullptr);
    EXPECT_EQ(details.bandFiles, nullptr);
    EXPECT_EQ(details.bandFileCount, 0u);
}

} // namespace
