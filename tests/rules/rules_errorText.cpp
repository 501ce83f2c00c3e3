// The texts of an error: a cut never splits a UTF-8 sequence, a bounded copy
// always leaves its terminator, and the one-line form escapes what would
// break the line.
#include "rules/errorText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The cut moves back only when it would split a real sequence. In "a" plus the three-byte euro
// sign, limit 3 falls inside the sequence, which ends at 4, so the result is 1. Malformed text
// keeps the limit: after "caf\xe9" comes "s", which continues nothing, and four continuation bytes
// have no lead to go back to.
TEST(ErrorText, CutsAtAUtf8Boundary) {
    struct Case {
        const char *what;
        std::string text;
        size_t limit, expected;
    } cases[] = {
        {"fits", "abc", 3, 3},
        {"ASCII", "abcdef", 4, 4},
        {"before a two-byte sequence", "ab\xc3\xa9", 3, 2},
        {"after a two-byte sequence", "ab\xc3\xa9x", 4, 4},
        {"inside a three-byte sequence", "a\xe2\x82\xac", 2, 1},
        {"after the lead of a three-byte sequence", "a\xe2\x82\xac", 3, 1},
        {"inside a four-byte sequence", "\xf0\x9f\x98\x80z", 3, 0},
        {"after a four-byte sequence", "\xf0\x9f\x98\x80z", 4, 4},
        {"continuation bytes without a lead", "a\x80\x80\x80\x80", 3, 3},
        {"a lone lead byte", "a\xc3z", 2, 2},
        {"Latin-1, not UTF-8", "caf\xe9s", 4, 4},
        {"nothing", "\xc3\xa9", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zoracat::utf8CutLength(c.text, c.limit), c.expected);
    }
}

TEST(ErrorText, BoundedCopiesKeepTheirTerminator) {
    char buffer[8];
    // Filling the buffer first means that a terminator found later was written by the copy.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(zoracat::copyBounded(buffer, sizeof buffer, "0123456789", false), 7u);
    EXPECT_STREQ(buffer, "0123456");
    // Size 5 leaves 4 bytes for text. "abc" and the euro sign need 6, so the cut falls back to 3.
    EXPECT_EQ(zoracat::copyBounded(buffer, 5, "abc\xe2\x82\xac", false), 3u); // the euro sign would not fit
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(zoracat::copyBounded(buffer, 1, "abc", false), 0u);
    EXPECT_STREQ(buffer, "");
    // Kept bytes, or blanks for a message.
    EXPECT_EQ(zoracat::copyBounded(buffer, sizeof buffer, "a\nb\x7f", false), 4u);
    EXPECT_STREQ(buffer, "a\nb\x7f");
    // With the flag set, each control byte becomes one blank, so the length stays 5.
    zoracat::copyBounded(buffer, sizeof buffer, "a\nb\x7f\x01", true);
    EXPECT_STREQ(buffer, "a b  ");
}

TEST(ErrorText, OneLineEscapesControls) {
    // Backslashes and bytes from 0x80 up pass unchanged.
    EXPECT_EQ(zoracat::controlsEscaped("a\nb\tc\rd\x01\x1f\x7f\\\xc3\xa9"), "a\\nb\\tc\\rd\\x01\\x1f\\x7f\\\xc3\xa9");
    EXPECT_EQ(zoracat::errorLine("", 3, "why"), "why");
    EXPECT_EQ(zoracat::errorLine("/r/f", 0, "why"), "/r/f: why");
    EXPECT_EQ(zoracat::errorLine("/r/f", 12, "why"), "/r/f:12: why");
    EXPECT_EQ(zoracat::errorLine(std::string("/r/\n\0f", 6), 1, "why"), std::string("/r/\\n\\x00f:1: why"));
}

} // namespace
