// Byte offsets into lines and columns, as the checkers and messages report
// them.
#include "rules/textPosition.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextPosition, LineEndsOfEveryKindCountOnce) {
    // Lines: "ab" (LF), "cd" (CR LF), "e" (CR), "" (CR), "fg".
    const std::string text = "ab\ncd\r\ne\r\rfg";
    struct Case {
        std::size_t offset, line, column;
    } cases[] = {
        {0, 1, 1}, {1, 1, 2}, {2, 1, 3},  // "a", "b", the line feed
        {3, 2, 1}, {5, 2, 3}, {6, 2, 4},  // "c", the carriage return, its line feed
        {7, 3, 1}, {8, 3, 2},             // "e", a lone carriage return
        {9, 4, 1},                        // the empty line's carriage return
        {10, 5, 1}, {11, 5, 2}, {12, 5, 3}, // "f", "g", the end of the text
    };
    zoracat::LineIndex index(text);
    for (const Case &c : cases) {
        zoracat::TextPosition position = index.position(c.offset);
        EXPECT_EQ(position.line, c.line) << c.offset;
        EXPECT_EQ(position.column, c.column) << c.offset;

        // The counter fed up to the offset agrees, except at the line feed
        // of a pair: having seen the carriage return, it is on the next line.
        zoracat::LineCounter counter;
        for (std::size_t at = 0; at < c.offset; at++)
            counter.add(text[at]);
        bool lineFeedOfPair = c.offset > 0 && text[c.offset - 1] == '\r' && text[c.offset] == '\n';
        if (!lineFeedOfPair) {
            EXPECT_EQ(counter.position().line, c.line) << c.offset;
            EXPECT_EQ(counter.position().column, c.column) << c.offset;
        }
    }
    EXPECT_EQ(zoracat::LineIndex("").position(0).line, 1u);
}

// The lines kept of a text answer as the counter fed the text up to the
// offset: the line feed of a pair is on the next line, the end of the text
// has a line, and any offset outside the text has none (0).
TEST(TextPosition, CountedLinesAnswerAsTheCounter) {
    for (const std::string text : {"ab\ncd\r\ne\r\rfg", "a\rb\nc", "\n\r\n", "x", ""}) {
        SCOPED_TRACE(text);
        zoracat::CountedLines lines(text);
        EXPECT_EQ(lines.lineOf(-1), 0u);
        zoracat::LineCounter counter;
        for (std::size_t offset = 0; offset <= text.size(); offset++) {
            EXPECT_EQ(lines.lineOf(static_cast<std::ptrdiff_t>(offset)), counter.position().line) << offset;
            if (offset < text.size())
                counter.add(text[offset]);
        }
        EXPECT_EQ(lines.lineOf(static_cast<std::ptrdiff_t>(text.size()) + 1), 0u);
    }
    EXPECT_EQ(zoracat::CountedLines().lineOf(0), 1u);
}

} // namespace
