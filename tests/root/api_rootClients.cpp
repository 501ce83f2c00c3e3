// The calls for clients: text escaped through the exported call, and error
// messages of the handle interface that are safe to show as they stand.
#include "recordSupport.h"
#include "support.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using testsupport::Record;
using testsupport::Root;

namespace {

const std::string sampleRoot = ZORACAT_SAMPLE_ROOT;
constexpr int32_t seawifs = 0, modist = 6, modisa = 7;

Root openSample() {
    zoracat_error error{};
    Root root(zoracat_open(sampleRoot.c_str(), &error));
    EXPECT_NE(root, nullptr) << error.message;
    return root;
}

std::vector<std::string> suggested(zoracat_root *root, const char *name, int32_t sensorId, size_t max = 3) {
    const char *texts[8];
    size_t count = 99;
    zoracat_error error{};
    EXPECT_EQ(zoracat_product_suggestions(root, name, sensorId, texts, max, &count, &error), ZORACAT_OK)
        << error.message;
    EXPECT_LE(count, max);
    return std::vector<std::string>(texts, texts + std::min(count, max));
}

std::string escaped(const std::string &text, zoracat_text_form form) {
    char out[256];
    size_t length = zoracat_escape_text(text.data(), text.size(), form, out, sizeof out);
    EXPECT_LT(length, sizeof out);
    return std::string(out, length);
}

TEST(ClientText, EachFormOfTheEscapeCall) {
    const std::string text = std::string("a\"\x1b\xc2\x85\xe2\x80\xae\xff\0", 10);
    EXPECT_EQ(escaped(text, ZORACAT_TEXT_LINE), "a\"\\x1b\\u0085\\u202e\xff\\x00");
    EXPECT_EQ(escaped(text, ZORACAT_TEXT_QUOTED), "\"a\\\"\\u001b\\u0085\\u202e\xff\\u0000\"");
    EXPECT_EQ(escaped(text, ZORACAT_TEXT_JSON), "\"a\\\"\\u001B\xc2\x85\xe2\x80\xae\xef\xbf\xbd\\u0000\"");
}

TEST(ClientText, TheEscapeCallRefusesWhatItCannotRead) {
    char out[8] = "#######";
    EXPECT_EQ(zoracat_escape_text(nullptr, 3, ZORACAT_TEXT_LINE, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "#######");
    EXPECT_EQ(zoracat_escape_text("a", 1, static_cast<zoracat_text_form>(7), out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(zoracat_escape_text(nullptr, 0, ZORACAT_TEXT_JSON, out, sizeof out), 2u);
    EXPECT_STREQ(out, "\"\"");
    EXPECT_EQ(zoracat_escape_text("\n", 1, ZORACAT_TEXT_LINE, nullptr, 0), 2u); // only measured
}

// A message that echoes a name holds the name escaped as a line, so that
// every control and reading-order mark in it is visible, and stays one line.
TEST(ClientText, ErrorMessagesShowTheNamesTheyEchoEscaped) {
    Root root = openSample();
    ASSERT_NE(root, nullptr);
    Record record;
    zoracat_error error{};
    ASSERT_EQ(zoracat_find_product(root.get(), "chl\n\x1b\xc2\x85\xe2\x81\xa7_a", seawifs, record.info, &error),
              ZORACAT_NOT_FOUND);
    EXPECT_NE(std::strstr(error.message, "chl\\n\\x1b\\u0085\\u2067_a"), nullptr) << error.message;
}

// The names a sensor can ask for and its aliases, nearest number first; the
// walk's names where the sensor's bands cannot be read.
TEST(ClientSuggestions, TheClosestNamesASensorCanAskFor) {
    Root root = openSample();
    ASSERT_NE(root, nullptr);
    using Names = std::vector<std::string>;
    EXPECT_EQ(suggested(root.get(), "Kd_490", modisa), (Names{"Kd_488", "Kd_469", "Kd_443"}));
    EXPECT_EQ(suggested(root.get(), "Kd_490", modisa, 1), Names{"Kd_488"});
    EXPECT_EQ(suggested(root.get(), "Kd_490", modisa, 0), Names{});
    EXPECT_EQ(suggested(root.get(), "Rrs_444", modisa), (Names{"Rrs_443", "Rrs_469", "Rrs_412"}));
    EXPECT_EQ(suggested(root.get(), "chlorophyl", seawifs), Names{"chlorophyll"}); // an alias
    EXPECT_EQ(suggested(root.get(), "CHLOR_A", seawifs), Names{"chlor_a"});
    // A name the lookup finds is answered, never with itself.
    for (const std::string &name : suggested(root.get(), "Rrs_443", seawifs))
        EXPECT_NE(name, "Rrs_443");
    EXPECT_EQ(suggested(root.get(), "Rrs_<wav>", modist), (Names{"Rrs_<wave>", "rhos_<wave>"}));
    EXPECT_EQ(suggested(root.get(), "Rrs_<wav>", -1), (Names{"Rrs_<wave>", "rhos_<wave>"}));
    EXPECT_EQ(suggested(root.get(), std::string(100000, 'x').c_str(), modisa), Names{});
}

TEST(ClientSuggestions, ArgumentsThatAreMissing) {
    Root root = openSample();
    ASSERT_NE(root, nullptr);
    const char *texts[1];
    size_t count = 0;
    zoracat_error error{};
    EXPECT_EQ(zoracat_product_suggestions(nullptr, "a", 0, texts, 1, &count, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_product_suggestions(root.get(), nullptr, 0, texts, 1, &count, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_product_suggestions(root.get(), "a", 0, nullptr, 1, &count, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_product_suggestions(root.get(), "a", 0, texts, 1, nullptr, &error), ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(error.status, ZORACAT_ERROR_ARGUMENT);
    EXPECT_EQ(zoracat_product_suggestions(root.get(), "a", 0, nullptr, 0, &count, &error), ZORACAT_OK);
    EXPECT_EQ(count, 0u);
}

// The positions of the closest candidates; NULL texts stand for nothing.
TEST(ClientSuggestions, TheClosestOfTheCallersCandidates) {
    const char *const candidates[] = {"VIIRSN", nullptr, "VIIRSJ1", "VIIRSJ2", "viirsj3", "MODISA"};
    size_t closest[4] = {9, 9, 9, 9};
    ASSERT_EQ(zoracat_closest_names("VIIRSJ3", candidates, 6, closest, 4), 4u);
    EXPECT_EQ(std::vector<size_t>(closest, closest + 4), (std::vector<size_t>{4, 3, 2, 0}));
    EXPECT_EQ(zoracat_closest_names("VIIRSJ3", candidates, 6, closest, 0), 0u);
    EXPECT_EQ(zoracat_closest_names(nullptr, candidates, 6, closest, 4), 0u);
    EXPECT_EQ(zoracat_closest_names("VIIRSJ3", nullptr, 6, closest, 4), 0u);
    EXPECT_EQ(zoracat_closest_names("VIIRSJ3", candidates, 6, nullptr, 4), 0u);
    EXPECT_EQ(zoracat_closest_names("VIIRSJ3", nullptr, 0, nullptr, 0), 0u);
}

} // namespace
