// The one text escaper: what a line, a quoted text, a JSON string and markup show of
// every kind of byte and character, and how a result is cut to a buffer.
#include "rules/textEscape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zoracat::TextForm;

struct Case {
    const char *what;
    std::string text;
    const char *line;
    const char *quoted;
    const char *json;
    const char *markup;
};

const Case cases[] = {
    {"plain", "Rrs_443", "Rrs_443", "\"Rrs_443\"", "\"Rrs_443\"",
     "Rrs_443"},
    {"empty", "", "", "\"\"", "\"\"",
     ""},
    {"named C0", "a\nb\tc\rd", "a\\nb\\tc\\rd", "\"a\\u000ab\\u0009c\\u000dd\"", "\"a\\nb\\tc\\rd\"",
     "a\\nb\\tc\\rd"},
    {"other C0 and DEL", "\x1b[2J\x7f\x01", "\\x1b[2J\\x7f\\x01", "\"\\u001b[2J\\u007f\\u0001\"",
     "\"\\u001B[2J\x7f\\u0001\"",
     "\\x1b[2J\\x7f\\x01"},
    {"NUL inside", std::string("a\0b", 3), "a\\x00b", "\"a\\u0000b\"", "\"a\\u0000b\"",
     "a\\x00b"},
    {"JSON backspace and form feed", "\b\f", "\\x08\\x0c", "\"\\u0008\\u000c\"", "\"\\b\\f\"",
     "\\x08\\x0c"},
    {"quote and backslash", "a\"b\\c", "a\"b\\c", "\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\"",
     "a&quot;b\\c"},
    {"C1 first, NEL, last", "\xc2\x80|\xc2\x85|\xc2\x9f", "\\u0080|\\u0085|\\u009f", "\"\\u0080|\\u0085|\\u009f\"",
     "\"\xc2\x80|\xc2\x85|\xc2\x9f\"",
     "\\u0080|\\u0085|\\u009f"},
    {"beside C1: NBSP and e-acute", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9", "\"\xc2\xa0\xc3\xa9\"",
     "\"\xc2\xa0\xc3\xa9\"",
     "\xc2\xa0\xc3\xa9"},
    {"bidi embeddings and overrides", "\xe2\x80\xaa\xe2\x80\xae", "\\u202a\\u202e", "\"\\u202a\\u202e\"",
     "\"\xe2\x80\xaa\xe2\x80\xae\"",
     "\\u202a\\u202e"},
    {"bidi isolates", "\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069", "\"\\u2066x\\u2069\"",
     "\"\xe2\x81\xa6x\xe2\x81\xa9\"",
     "\\u2066x\\u2069"},
    {"beside the bidi marks", "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
     "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa", "\"\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\"",
     "\"\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\"",
     "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
    {"four-byte character", "\xf0\x9f\x8c\x8a", "\xf0\x9f\x8c\x8a", "\"\xf0\x9f\x8c\x8a\"", "\"\xf0\x9f\x8c\x8a\"",
     "\xf0\x9f\x8c\x8a"},
    // Markup's own characters: references in markup only.
    {"markup characters", "<script>&'\"", "<script>&'\"", "\"<script>&'\\\"\"", "\"<script>&'\\\"\"",
     "&lt;script&gt;&amp;&#39;&quot;"},
    // Bytes that are no UTF-8: kept in lines (a C1 byte alone is no C1
    // character), U+FFFD each in JSON and markup.
    {"stray continuation byte", "a\x85z", "a\x85z", "\"a\x85z\"", "\"a\xef\xbf\xbdz\"",
     "a\xef\xbf\xbdz"},
    {"overlong slash", "\xc0\xaf", "\xc0\xaf", "\"\xc0\xaf\"", "\"\xef\xbf\xbd\xef\xbf\xbd\"",
     "\xef\xbf\xbd\xef\xbf\xbd"},
    {"surrogate", "\xed\xa0\x80", "\xed\xa0\x80", "\"\xed\xa0\x80\"", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"",
     "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"cut sequence", "\xe2\x80", "\xe2\x80", "\"\xe2\x80\"", "\"\xef\xbf\xbd\xef\xbf\xbd\"",
     "\xef\xbf\xbd\xef\xbf\xbd"},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\xf4\x90\x80\x80", "\"\xf4\x90\x80\x80\"",
     "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"",
     "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"F5 to FF", "\xf5\xff", "\xf5\xff", "\"\xf5\xff\"", "\"\xef\xbf\xbd\xef\xbf\xbd\"",
     "\xef\xbf\xbd\xef\xbf\xbd"},
};

TEST(TextEscape, EachFormShowsEachKindOfText) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zoracat::escapedText(c.text, TextForm::line), c.line);
        EXPECT_EQ(zoracat::escapedText(c.text, TextForm::quoted), c.quoted);
        EXPECT_EQ(zoracat::quotedText(c.text), c.quoted);
        EXPECT_EQ(zoracat::escapedText(c.text, TextForm::json), c.json);
        EXPECT_EQ(zoracat::escapedText(c.text, TextForm::markup), c.markup);
    }
}

// A line already escaped reads the same escaped again: a message built from
// quoted names and then shown as a line is not escaped twice.
TEST(TextEscape, ALineOfEscapedTextStaysAsItIs) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (TextForm form : {TextForm::line, TextForm::quoted}) {
            std::string once = zoracat::escapedText(c.text, form);
            EXPECT_EQ(zoracat::escapedText(once, TextForm::line), once);
        }
    }
}

// Plain text is scanned several bytes at a time: every byte, at every place
// among plain ones, is shown as it is shown alone.
TEST(TextEscape, EachByteAmongPlainOnesIsShownAsAlone) {
    for (TextForm form : {TextForm::line, TextForm::quoted, TextForm::json, TextForm::markup}) {
        const bool quoted = form == TextForm::quoted || form == TextForm::json;
        for (unsigned byte = 0; byte < 256; byte++) {
            std::string alone = zoracat::escapedText(std::string(1, static_cast<char>(byte)), form);
            if (quoted)
                alone = alone.substr(1, alone.size() - 2);
            for (std::size_t before = 0; before <= 17; before++) {
                SCOPED_TRACE(testing::Message() << "form " << static_cast<int>(form) << ", byte " << byte << " after "
                                                << before);
                const std::string text =
                    std::string(before, 'a') + static_cast<char>(byte) + std::string(20 - before, 'b');
                const std::string shown = std::string(before, 'a') + alone + std::string(20 - before, 'b');
                ASSERT_EQ(zoracat::escapedText(text, form), quoted ? "\"" + shown + "\"" : shown);
            }
        }
    }
}

TEST(TextEscape, ABufferHoldsWholePiecesOnlyAndTheWholeLengthIsReturned) {
    const std::string text = "ab\x1b\xe2\x80\xae";
    const std::string whole = "ab\\x1b\\u202e"; // 12 bytes
    struct Cut {
        std::size_t size;
        const char *kept;
    };
    const Cut cuts[] = {{1, ""}, {2, "a"}, {3, "ab"}, {6, "ab"}, {7, "ab\\x1b"}, {12, "ab\\x1b"},
                        {13, "ab\\x1b\\u202e"}, {64, "ab\\x1b\\u202e"}};
    for (const Cut &cut : cuts) {
        SCOPED_TRACE(cut.size);
        std::string buffer(cut.size + 4, '#');
        EXPECT_EQ(zoracat::escapeInto(buffer.data(), cut.size, text, TextForm::line), whole.size());
        EXPECT_STREQ(buffer.c_str(), cut.kept);
        EXPECT_EQ(buffer.substr(cut.size), "####"); // nothing written past size
    }
    // Only counted: "ab\u001B" and the override's three bytes, between quotes.
    EXPECT_EQ(zoracat::escapeInto(nullptr, 0, text, TextForm::json), std::string("\"ab\\u001B\xe2\x80\xae\"").size());
}

} // namespace
