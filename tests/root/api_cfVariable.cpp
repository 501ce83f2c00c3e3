// zoracat_cf_variable_of through the shared library: its statuses, the one
// block it hands out, the names of types and problems, one fixture pair per
// problem bit (with its finding from the data-root check), and the sample
// data root held free of every problem.
#include "recordSupport.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using testsupport::Record;
using testsupport::Root;

namespace {

const std::string sampleRoot = ZORACAT_SAMPLE_ROOT;
const std::string fixtureRoot = std::string(ZORACAT_TEST_DATA) + "/cf";

// The check in here cannot stop the calling test, because an ASSERT needs a function returning
// void. A failed open therefore comes back as an empty handle, and a test that relies on the root
// asserts on it again.
Root openRoot(const std::string &path) {
    zoracat_error error{};
    Root root(zoracat_open(path.c_str(), &error));
    EXPECT_NE(root, nullptr) << error.message;
    return root;
}

// Owns the block that zoracat_cf_variable_of hands out and frees it at the end of the scope, also
// when an ASSERT leaves the test early. Fill it once and do not copy it: a second fill would lose
// the first block, and a copy would free the same block again.
struct Variable {
    zoracat_cf_variable *variable = nullptr;
    ~Variable() { zoracat_cf_variable_free(variable); }
    const zoracat_cf_variable *operator->() const { return variable; }
};

TEST(CfCall, RefusesWhatIsNoProductOfAFile) {
    zoracat_error error{};
    Record record;
    // The pointer only serves as a recognisable non-null value and is never followed. Comparing it
    // at the end shows that the failed calls did not write to their output, not even a null.
    zoracat_cf_variable *variable = reinterpret_cast<zoracat_cf_variable *>(&error); // must stay as it is
    zoracat_cf_variable *const untouched = variable;
    EXPECT_EQ(zoracat_cf_variable_of(nullptr, &variable, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_cf_variable_of(record.info, nullptr, &error), ZORACAT_ERROR_ARGUMENT);
    // The status is also stored in the error record, so the returned value and the record agree.
    EXPECT_EQ(error.status, ZORACAT_ERROR_ARGUMENT);

    // A numbered pair as the walk delivers it: no number, so no product.
    Root root = openRoot(sampleRoot);
    ASSERT_EQ(zoracat_get_pair(root.get(), 0, record.info, &error), ZORACAT_OK);
    ASSERT_STREQ(record->paramDesignator, "wave");
    EXPECT_EQ(zoracat_cf_variable_of(record.info, &variable, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_NE(std::strstr(error.message, "without a number"), nullptr) << error.message;

    // A data type that is no storage type, named in the message.
    ASSERT_EQ(zoracat_find_product(root.get(), "chlor_a", 0, record.info, &error), ZORACAT_OK);
    // The record owns its texts and releases them with free(), so the old one is freed first and
    // the new one has to come from strdup, not from a literal.
    free(record->dataType);
    record->dataType = strdup("real");
    EXPECT_EQ(zoracat_cf_variable_of(record.info, &variable, &error), ZORACAT_ERROR_FORMAT);
    EXPECT_NE(std::strstr(error.message, "\"real\""), nullptr) << error.message;
    // The fault lies in the record and not in a file of the data root, so the error names no path
    // and no line.
    EXPECT_STREQ(error.path, "");
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(variable, untouched);
    // The error argument is optional: with null the status still comes back.
    EXPECT_EQ(zoracat_cf_variable_of(record.info, &variable, nullptr), ZORACAT_ERROR_FORMAT);
    zoracat_cf_variable_free(nullptr);
}

TEST(CfCall, HandsOutOneVariableWhoseTextsAndValuesItOwns) {
    Root root = openRoot(sampleRoot);
    Record record;
    zoracat_error error{};
    ASSERT_EQ(zoracat_find_product(root.get(), "Rrs_443", 0, record.info, &error), ZORACAT_OK);
    Variable v;
    ASSERT_EQ(zoracat_cf_variable_of(record.info, &v.variable, &error), ZORACAT_OK);
    // The record goes before the variable is looked at, so a text borrowed from it would now point
    // to freed memory. The fresh record on the next line is needed because Record's destructor
    // frees whatever info points to, and would otherwise free the old one twice.
    freeProductInfo(record.info); // the variable holds nothing of the record
    record.info = allocateProductInfo();
    EXPECT_EQ(v->type, ZORACAT_CF_TYPE_SHORT);
    EXPECT_EQ(v->problems, 0u);
    std::vector<std::string> names;
    for (size_t i = 0; i < v->attribute_count; ++i) {
        const zoracat_cf_attribute &a = v->attributes[i];
        names.push_back(a.name);
        // The type decides which of the two pointers is set. A char attribute has text, with its
        // length without the NUL as count; other types have values, at least one. Reading the
        // wrong pointer would follow a null.
        if (a.type == ZORACAT_CF_TYPE_CHAR) {
            EXPECT_EQ(a.values, nullptr);
            ASSERT_NE(a.text, nullptr);
            EXPECT_EQ(a.count, std::strlen(a.text)) << a.name;
        } else {
            EXPECT_EQ(a.text, nullptr);
            ASSERT_NE(a.values, nullptr);
            EXPECT_GE(a.count, 1u);
        }
    }
    // The order is part of the check, and the attributes below are addressed by their position in
    // this list.
    const std::vector<std::string> expected = {"_FillValue", "long_name", "standard_name", "units", "scale_factor",
                                               "add_offset", "valid_min", "valid_max", "references"};
    EXPECT_EQ(names, expected);
    EXPECT_STREQ(v->attributes[1].text, "Remote sensing reflectance at 443 nm");
    // The range is in stored units, not in reflectance: with a scale factor of 2e-6, the 55000
    // steps from -30000 to 25000 span 0.11.
    EXPECT_EQ(v->attributes[6].values[0], -30000.0);
    EXPECT_EQ(v->attributes[7].values[0], 25000.0);
    EXPECT_EQ(v->attributes[4].type, ZORACAT_CF_TYPE_FLOAT);
    // The factor is kept as a float and handed out as a double, so the expected value takes the
    // same path. The plain double 2e-6 differs from it in its last digits and would not compare
    // equal.
    EXPECT_EQ(v->attributes[4].values[0], static_cast<double>(2e-6f));
    // The shift visits all 32 bits and ends when the last one drops out and leaves zero. Bits
    // without a meaning must give null as well.
    for (uint32_t bit = 1; bit != 0; bit <<= 1)
        EXPECT_EQ(zoracat_cf_problem_text(v.variable, bit), nullptr);
}

TEST(CfCall, NamesEveryTypeAndEveryProblemBitAndNothingElse) {
    // The position is the type code. The nulls at both ends, 0 and 12, are the codes next to the
    // valid ones.
    const char *types[] = {nullptr, "byte", "char", "short", "int", "float", "double",
                           "ubyte", "ushort", "uint", "int64", "uint64", nullptr};
    for (int32_t code = 0; code <= 12; ++code) {
        const char *name = zoracat_cf_type_name(code);
        if (types[code] == nullptr)
            EXPECT_EQ(name, nullptr) << code;
        else
            EXPECT_STREQ(name, types[code]) << code;
    }
    EXPECT_EQ(zoracat_cf_type_name(-1), nullptr);
    const std::pair<uint32_t, const char *> bits[] = {
        {ZORACAT_CF_RANGE_NOT_STORABLE, "range_not_storable"}, {ZORACAT_CF_FILL_NOT_STORABLE, "fill_not_storable"},
        {ZORACAT_CF_FILL_IN_RANGE, "fill_in_range"},           {ZORACAT_CF_FLAG_NOT_STORABLE, "flag_not_storable"},
        {ZORACAT_CF_FLAG_COUNT_MISMATCH, "flag_count_mismatch"}, {ZORACAT_CF_SCALE_ZERO, "scale_zero"},
    };
    // Collects the six bits. A name belongs to one bit, so the sum of them has none, just like
    // zero and a bit outside the set.
    uint32_t all = 0;
    for (const auto &[bit, name] : bits) {
        EXPECT_STREQ(zoracat_cf_problem_name(bit), name);
        all |= bit;
    }
    EXPECT_EQ(zoracat_cf_problem_name(0), nullptr);
    EXPECT_EQ(zoracat_cf_problem_name(all), nullptr);
    EXPECT_EQ(zoracat_cf_problem_name(0x40u), nullptr);
}

// One fixture pair per problem bit, and one clean: each has its bit alone,
// worded with its numbers, in the C call, and the data-root check gives that
// bit as one warning at the pair's line (which zoracat check --strict fails
// on); the clean pair gives no finding.
TEST(CfCall, EachFixturePairHasItsOwnProblemBitAndCheckFinding) {
    // One row ties both reports together: the check's message is the C call's text with the pair's
    // name in front. The lines refer to the fixture's product.xml, so inserting a line there moves
    // the expected numbers of the pairs after it.
    struct Case {
        const char *name;
        uint32_t bit;
        const char *finding;      // the C call's
        int32_t line;             // the check's finding: its line and message
        const char *checkFinding;
    } cases[] = {
        {"clean", 0, nullptr, 0, nullptr},
        {"range_not_storable", ZORACAT_CF_RANGE_NOT_STORABLE,
         "valid maximum 1 packs to 33333, outside short -32768..32767", 28,
         "pair \"range_not_storable\": valid maximum 1 packs to 33333, outside short -32768..32767"},
        {"fill_not_storable", ZORACAT_CF_FILL_NOT_STORABLE, "fill value 200 is outside byte -128..127", 36,
         "pair \"fill_not_storable\": fill value 200 is outside byte -128..127"},
        {"fill_in_range", ZORACAT_CF_FILL_IN_RANGE,
         "fill value 0 lies inside the valid range 0..65534, so data equal to it read back as missing", 48,
         "pair \"fill_in_range\": fill value 0 lies inside the valid range 0..65534, so data equal to it read back "
         "as missing"},
        {"flag_not_storable", ZORACAT_CF_FLAG_NOT_STORABLE, "flag value 256 is outside ubyte 0..255", 58,
         "pair \"flag_not_storable\": flag value 256 is outside ubyte 0..255"},
        {"flag_count_mismatch", ZORACAT_CF_FLAG_COUNT_MISMATCH, "3 flag values but 2 flag meanings", 67,
         "pair \"flag_count_mismatch\": 3 flag values but 2 flag meanings"},
        {"scale_zero", ZORACAT_CF_SCALE_ZERO, "scale factor 0 unpacks every stored value to the offset", 77,
         "pair \"scale_zero\": scale factor 0 unpacks every stored value to the offset"},
    };
    Root root = openRoot(fixtureRoot);
    ASSERT_NE(root, nullptr);
    size_t pairs = 0;
    zoracat_error error{};
    ASSERT_EQ(zoracat_pair_count(root.get(), &pairs, &error), ZORACAT_OK);
    // Without this a pair added to the fixture but not to the table would go untested.
    EXPECT_EQ(pairs, std::size(cases)); // every fixture pair has its row

    // The check's findings of the CF rule, by the pair they are about.
    zoracat_check *check = nullptr;
    ASSERT_EQ(zoracat_check_root(fixtureRoot.c_str(), nullptr, &check, &error), ZORACAT_OK) << error.message;
    // Frees the check on every way out, including a failing ASSERT. The map declared after it
    // holds pointers to the check's findings, and being declared later it is destroyed first.
    std::unique_ptr<zoracat_check, void (*)(zoracat_check *)> owned(check, zoracat_check_free);
    std::map<std::string, std::vector<const zoracat_finding *>> checked;
    for (size_t i = 0; i < zoracat_check_count(check); i++) {
        const zoracat_finding *finding = zoracat_check_finding(check, i);
        // Findings of other rules carry no CF bits and are left out. One without a product is
        // filed under "(none)", which no row removes, so it turns up as a failure at the end.
        if (finding->cf_problems != 0)
            checked[finding->product != nullptr ? finding->product : "(none)"].push_back(finding);
    }

    for (const Case &c : cases) {
        Record record;
        ASSERT_EQ(zoracat_find_product(root.get(), c.name, -1, record.info, &error), ZORACAT_OK) << c.name;
        Variable v;
        ASSERT_EQ(zoracat_cf_variable_of(record.info, &v.variable, &error), ZORACAT_OK) << c.name;
        // Compares the whole set and not just one bit, so a fixture that also trips a second
        // problem fails.
        EXPECT_EQ(v->problems, c.bit) << c.name;
        if (c.bit == 0) {
            // Uses count() because checked[c.name] would insert an empty list for the clean pair,
            // and the last loop calls front() on every list that remains.
            EXPECT_EQ(checked.count(c.name), 0u) << c.name;
            continue;
        }
        // The brackets insert an empty list if the pair has no finding, but the size assertion
        // below then ends the test before the last loop could read it.
        const std::vector<const zoracat_finding *> &found = checked[c.name];
        EXPECT_STREQ(zoracat_cf_problem_text(v.variable, c.bit), c.finding) << c.name;
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ(found[0]->cf_problems, c.bit) << c.name;
        EXPECT_EQ(found[0]->severity, ZORACAT_SEVERITY_WARNING) << c.name;
        EXPECT_STREQ(found[0]->file, "common/product.xml");
        EXPECT_EQ(found[0]->line, c.line) << c.name;
        EXPECT_STREQ(found[0]->message, c.checkFinding);
        // Has to come last for the row, since it destroys the list that found refers to. What
        // stays in the map afterwards is unexpected.
        checked.erase(c.name);
    }
    for (const auto &[pair, findings] : checked) // none beyond the table's
        ADD_FAILURE() << pair << ": " << findings.front()->message;
}

// Every name a run can ask for on the sample data root, for every sensor
// with a band file (templates with the number 1), is a variable without a
// problem.
TEST(CfCall, EverySampleProductWritesWithoutAProblem) {
    Root root = openRoot(sampleRoot);
    ASSERT_NE(root, nullptr);
    int sensors = 0;
    for (int32_t sensor = 0; sensor < ZORACAT_SENSOR_COUNT; ++sensor) {
        const zoracat_bands *bands = nullptr;
        zoracat_error error{};
        // Sensors whose bands do not load are skipped whatever the reason, so a broken band file
        // is not noticed here but by the count at the end.
        if (zoracat_load_bands(root.get(), sensor, 0, &bands, &error) != ZORACAT_OK)
            continue;
        ++sensors;
        const char *const *names = nullptr;
        size_t count = 0;
        ASSERT_EQ(zoracat_product_names(root.get(), sensor, &names, &count, &error), ZORACAT_OK) << error.message;
        for (size_t i = 0; i < count; ++i) {
            std::string name = names[i];
            // The list gives numbered products as templates, which cannot be looked up as they
            // stand. A name ending in "_<band>" is asked for as one ending in "_1".
            for (const char *placeholder : {"<band>", "<int>"})
                if (size_t at = name.find(placeholder); at != std::string::npos)
                    name.replace(at, std::strlen(placeholder), "1");
            // Record and variable are new for each name, so nothing left from the previous product
            // can hide a problem, and both are freed before the next one.
            Record record;
            ASSERT_EQ(zoracat_find_product(root.get(), name.c_str(), sensor, record.info, &error), ZORACAT_OK) << name;
            Variable v;
            ASSERT_EQ(zoracat_cf_variable_of(record.info, &v.variable, &error), ZORACAT_OK) << name;
            // Asking bit by bit, instead of comparing problems with zero, puts the wording of each
            // problem found into the failure message.
            for (uint32_t bit = 1; bit != 0; bit <<= 1)
                EXPECT_EQ(zoracat_cf_problem_text(v.variable, bit), nullptr)
                    << sensorId2SensorName(sensor) << " " << name << ": " << zoracat_cf_problem_text(v.variable, bit);
        }
    }
    // Guards against an empty success: if no bands loaded, the loop would skip every sensor and
    // pass without having checked a product.
    EXPECT_EQ(sensors, 3); // SeaWiFS, MODISA, OCI
}

} // namespace
