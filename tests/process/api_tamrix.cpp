// The companion utility layer.
#include "support.h"
#include "tamrix.h"

#include <gtest/gtest.h>
#include <string>

TEST(Tamrix, AllocateMemoryIsZeroFilled) {
    unsigned char *block = static_cast<unsigned char *>(allocateMemory(1000, "test"));
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(block[i], 0);
    // The block is released with plain free(), so allocateMemory has to take it from the C heap.
    free(block);
    // A request for zero bytes must return rather than end the process, and its result must be
    // acceptable to free().
    free(allocateMemory(0, "empty"));
}

TEST(Tamrix, AllocateMemoryEndsTheProcessWhenExhausted) {
    // EXPECT_EXIT runs the call in a child process, so its exit with code 1 does not end the test
    // run. The byte count is left open because SIZE_MAX differs between platforms.
    EXPECT_EXIT(allocateMemory(SIZE_MAX / 2, "hugeBlock"), ::testing::ExitedWithCode(1),
                "-E- allocateMemory: cannot allocate [0-9]+ bytes for hugeBlock");
}

TEST(Tamrix, TrimBlanks) {
    struct Case { const char *in, *out; } cases[] = {
        {"  visible \t\n", "visible"}, {"", ""}, {" \r\n\v\f\t ", ""}, {"a b", "a b"}, {"x", "x"},
    };
    for (const Case &c : cases) {
        // trimBlanks gets a writable copy, while trimBlanksDup takes the constant text and returns
        // a new block the caller frees.
        char buffer[512];
        snprintf(buffer, sizeof buffer, "%s", c.in);
        EXPECT_STREQ(trimBlanks(buffer), c.out) << c.in;
        char *copy = trimBlanksDup(c.in);
        EXPECT_STREQ(copy, c.out);
        free(copy);
    }
    // Null gives an allocated empty text, not null, so it is freed like the others.
    char *fromNull = trimBlanksDup(nullptr);
    EXPECT_STREQ(fromNull, "");
    free(fromNull);
}

TEST(Tamrix, IsValidInt) {
    // The whole text must be an optional sign and decimal digits, within 32 bits: 2147483647
    // passes, one more does not.
    struct Case { const char *text; int valid; } cases[] = {
        {"0", 1}, {"443", 1}, {"-1", 1}, {"+7", 1}, {"007", 1}, {"2147483647", 1}, {"-2147483648", 1},
        {"2147483648", 0}, {"-2147483649", 0}, {"99999999999999999999", 0}, {"", 0}, {"-", 0},
        {"+", 0}, {" 1", 0}, {"1 ", 0}, {"44x", 0}, {"OCTS", 0}, {"L5TM", 0}, {"1.5", 0}, {"0x10", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isValidInt(c.text) != 0, c.valid != 0) << '"' << c.text << '"';
    EXPECT_EQ(isValidInt(nullptr), 0);
}

TEST(Tamrix, ParseFileNameExpandsALeadingReference) {
    setenv("ZORATEST_ROOT", "/data/root", 1);
    unsetenv("ZORATEST_UNSET");
    // A reference counts only at the very start. An unset variable or an unclosed brace gives -1
    // and an empty result, while a lone "$" is ordinary text.
    struct Case { const char *name, *out; int result; } cases[] = {
        {"$ZORATEST_ROOT/common/a.json", "/data/root/common/a.json", 0},
        {"${ZORATEST_ROOT}/x", "/data/root/x", 0},
        {"${ZORATEST_ROOT}x", "/data/rootx", 0},
        {"plain/path", "plain/path", 0},
        {"a/$ZORATEST_ROOT", "a/$ZORATEST_ROOT", 0},
        {"$", "$", 0},
        {"$ZORATEST_UNSET/x", "", -1},
        {"${ZORATEST_ROOT/x", "", -1},
    };
    for (const Case &c : cases) {
        char out[TAMRIX_PATH_MAX];
        EXPECT_EQ(parse_file_name(c.name, out), c.result) << c.name;
        EXPECT_STREQ(out, c.out) << c.name;
    }
}

TEST(Tamrix, ParseFileNameNeverOverflowsItsBuffer) {
    // The value leaves room for four more characters and the NUL: "/abc" fits exactly, "/abcd" is
    // one too many.
    std::string value(TAMRIX_PATH_MAX - 5, 'v');
    setenv("ZORATEST_LONG", value.c_str(), 1);
    // A guard zone after the buffer shows that nothing is written past it.
    char out[TAMRIX_PATH_MAX + 64];
    memset(out, '#', sizeof out);
    EXPECT_EQ(parse_file_name("$ZORATEST_LONG/abc", out), 0); // 4095 characters fit exactly
    EXPECT_EQ(strlen(out), static_cast<size_t>(TAMRIX_PATH_MAX - 1));
    memset(out, '#', sizeof out);
    EXPECT_EQ(parse_file_name("$ZORATEST_LONG/abcd", out), -1);
    EXPECT_STREQ(out, "");
    for (size_t i = TAMRIX_PATH_MAX; i < sizeof out; i++)
        ASSERT_EQ(out[i], '#');
    // The limit holds for names without a reference as well: this one fills the buffer and leaves
    // no room for the NUL.
    std::string longName(TAMRIX_PATH_MAX, 'n');
    EXPECT_EQ(parse_file_name(longName.c_str(), out), -1);
    EXPECT_STREQ(out, "");
}

TEST(Tamrix, WantVerboseStartsQuiet) { EXPECT_EQ(want_verbose, 0); }
