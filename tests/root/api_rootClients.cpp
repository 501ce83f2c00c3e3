// The calls for clients: text escaped through the exported call, and error
// messages of the handle interface that are safe to show as they stand.
#include "recordSupport.h"
#include "support.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using testsupport::Record;
using testsupport::Root;

namespace {

const std::string sampleRoot = ZORACAT_SAMPLE_ROOT;
constexpr int32_t seawifs = 0;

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
    zoracat_error error{};
    Root root(zoracat_open(sampleRoot.c_str(), &error));
    ASSERT_NE(root, nullptr) << error.message;
    Record record;
    ASSERT_EQ(zoracat_find_product(root.get(), "chl\n\x1b\xc2\x85\xe2\x81\xa7_a", seawifs, record.info, &error),
              ZORACAT_NOT_FOUND);
    EXPECT_NE(std::strstr(error.message, "chl\\n\\x1b\\u0085\\u2067_a"), nullptr) << error.message;
}

} // namespace
