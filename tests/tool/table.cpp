// The tool's text tables: a cell repeated from the row above is shown as it
// was, escaped and padded alike, streamed or stored.
#include "tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using zoracat_tool::Table;
using Rows = std::vector<std::vector<std::string>>;

std::string stored(const std::vector<std::string> &header, const std::vector<Table::Align> &align, const Rows &rows) {
    testing::internal::CaptureStdout();
    Table table(header, align);
    for (const auto &row : rows)
        table.add(row);
    table.print();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Three columns, streamed: measured, then printed.
std::string streamed(const std::vector<std::string> &header, const std::vector<Table::Align> &align, const Rows &rows) {
    testing::internal::CaptureStdout();
    Table table(header, align);
    for (const auto &row : rows)
        table.measure({row[0], row[1], row[2]});
    table.printHeader();
    for (const auto &row : rows)
        table.printRow({row[0], row[1], row[2]});
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(ToolTable, ACellRepeatedFromTheRowAboveIsShownAsThatRowShowedIt) {
    const std::vector<std::string> header = {"A", "B", "C"};
    struct Case {
        const char *what;
        std::vector<Table::Align> align;
        Rows rows;
        const char *shown;
    };
    const Case cases[] = {
        {"needing escaping, right-aligned",
         {Table::left, Table::right, Table::left},
         {{"x", "\x1b[1m", "c"}, {"yy", "\x1b[1m", "c"}, {"z", "1", "c"}},
         "A         B  C\n"
         "x   \\x1b[1m  c\n"
         "yy  \\x1b[1m  c\n"
         "z         1  c\n"},
        // The newline is written where the blanks at a line's end were: the
        // next row's cell that reads as those bytes is still escaped.
        {"after a line's trailing blanks",
         {},
         {{"a", "b ", "c "}, {"a", "b\n", "c\n"}, {"a", "b\n", "c\n"}},
         "A  B    C\n"
         "a  b    c\n"
         "a  b\\n  c\\n\n"
         "a  b\\n  c\\n\n"},
        {"characters of two bytes counted once",
         {Table::right, Table::left, Table::left},
         {{"x\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "-", "c"},
          {"x\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "--", "c"},
          {"e", "--", "c"}},
         "     A  B   C\n"
         "x\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9  -   c\n"
         "x\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9  --  c\n"
         "     e  --  c\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(streamed(header, c.align, c.rows), c.shown);
        EXPECT_EQ(stored(header, c.align, c.rows), c.shown);
    }
}

} // namespace
