// Alias files: JSON text into alias entries, and the problems of files that
// are not in the alias form.
#include "rules/aliasFile.h"
#include "support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using zoracat::AliasFileContents;
using zoracat::AliasFileProblem;

// Most tests feed text through here and compare the outcome as two strings, one from entriesOf and
// one from problemsOf. A whole parse, order included, is thus checked by two comparisons.
AliasFileContents readText(const std::string &text) {
    std::istringstream in(text);
    return zoracat::readAliasStream(in);
}

// The entries as "alias=name|prefix|suffix", joined with "; ".
std::string entriesOf(const AliasFileContents &contents) {
    // An entry adds at least "=||", even when its strings are all empty, so an empty result means
    // that no entry came before and no separator is due.
    std::string out;
    for (const zoracat::AliasEntry &entry : contents.entries) {
        if (!out.empty())
            out += "; ";
        out += entry.aliasName + "=" + entry.alias.name + "|" + entry.alias.prefix + "|" + entry.alias.suffix;
    }
    return out;
}

// The problems as their descriptions, joined with " / ".
std::string problemsOf(const AliasFileContents &contents) {
    std::string out;
    for (const AliasFileProblem &problem : contents.problems) {
        if (!out.empty())
            out += " / ";
        out += zoracat::describeAliasFileProblem(problem);
    }
    return out;
}

TEST(AliasFile, WellFormedFilesGiveTheirEntriesInFileOrder) {
    using namespace std::string_literals;
    // The s suffix on the last text keeps its length. Without it the string would be built from a
    // char pointer and stop at the NUL, and the bytes after it would never reach the reader.
    struct Case {
        std::string text, entries;
    } cases[] = {
        {"{}", ""},
        {" \t\r\n{ } \n", ""},
        {R"({"chl": {"name": "chlor_a", "prefix": "chl_", "suffix": "_oc"}, "aot": {"name": "aot_869", "prefix": "aot", "suffix": ""}})",
         "chl=chlor_a|chl_|_oc; aot=aot_869|aot|"},
        {R"({"": {"name": "", "prefix": "", "suffix": ""}})", "=||"},
        // Other members are ignored, whatever they hold; member order does not matter.
        {R"({"a": {"suffix": "s", "comment": {"deep": [1, [2, {"x": null}]]}, "prefix": "p", "name": "n", "n": 5}})",
         "a=n|p|s"},
        // The first occurrence of a member counts; a repeated alias gives two entries.
        {R"({"a": {"name": "first", "name": "second", "prefix": "p", "suffix": "s"}})", "a=first|p|s"},
        {R"({"a": {"name": "1", "prefix": "p1", "suffix": "s1"}, "a": {"name": "2", "prefix": "", "suffix": ""}})",
         "a=1|p1|s1; a=2||"},
        // Escapes are decoded; an escaped NUL cuts the string there.
        {R"({"a\u0000hidden": {"name": "chl\u0000x", "prefix": "\u0000", "suffix": "tab\tcaf\u00e9"}})",
         "a=chl||tab\tcaf\xc3\xa9"},
        {R"({"key": {"n\u0061me": "escaped key", "prefix": "p", "suffix": "s"}})", "key=escaped key|p|s"},
        // Bytes are taken as they stand, without an encoding check.
        {"{\"\xff\": {\"name\": \"\xfe\", \"prefix\": \"\", \"suffix\": \"\"}}", "\xff=\xfe||"},
        // A NUL byte ends the text.
        {"{}\0 not read"s, ""},
    };
    for (const Case &c : cases) {
        AliasFileContents contents = readText(c.text);
        EXPECT_EQ(entriesOf(contents), c.entries) << c.text;
        EXPECT_EQ(problemsOf(contents), "") << c.text;
    }
}

TEST(AliasFile, TextsThatAreNotAnObjectYieldNoEntries) {
    struct Case {
        std::string text, problem;
    } cases[] = {
        {"", "line 1, column 1: The document is empty."},
        {"  \n\n ", "line 3, column 2: The document is empty."},
        {"{\n  \"a\": {\"name\": \"x\"\n  \"b\": 1\n}", "line 3, column 3: Missing a comma or '}' after an object member."},
        {"{\r\n\"a\" 1}", "line 2, column 5: Missing a colon after a name of object member."},
        {"{\r\"a\": tru}", "line 2, column 9: Invalid value."},
        {"{} {}", "line 1, column 4: The document root must not be followed by other values."},
        {"{\"a\": {\"name\": \"x\", \"prefix\": \"\", \"suffix\": \"\"},}",
         "line 1, column 49: Missing a name for object member."},
        {"// comment\n{}", "line 1, column 1: Invalid value."},
        {"{\"a\": NaN}", "line 1, column 7: Invalid value."},
        {"\xef\xbb\xbf{}", "line 1, column 1: Invalid value."},
        {"{\"a\": {\"name\": \"unterminated", "line 1, column 29: Missing a closing quotation mark in string."},
        {"[]", "the top-level value is not an object"},
        {"\"chl\"", "the top-level value is not an object"},
        {"null", "the top-level value is not an object"},
    };
    for (const Case &c : cases) {
        AliasFileContents contents = readText(c.text);
        // An error late in the text also drops entries that were already complete: in the row with
        // the trailing comma, "a" has all three members and still does not appear.
        EXPECT_EQ(entriesOf(contents), "") << c.text;
        EXPECT_EQ(problemsOf(contents), c.problem) << c.text;
        // This has to stop the test, since the next line reads the first problem.
        ASSERT_EQ(contents.problems.size(), 1u) << c.text;
        EXPECT_TRUE(zoracat::isWholeFileProblem(contents.problems[0])) << c.text;
    }
}

TEST(AliasFile, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const unsigned limit = zoracat::maxAliasNesting;
    // The outer object and the entry "a" take two levels, so limit - 2 brackets reach the limit
    // exactly: 98 for a limit of 100. The nested value sits in an ignored member, so the entry
    // still counts.
    std::string atLimit = "{\"a\": {\"name\": \"n\", \"prefix\": \"\", \"suffix\": \"\", \"x\": " +
                          std::string(limit - 2, '[') + std::string(limit - 2, ']') + "}}";
    EXPECT_EQ(entriesOf(readText(atLimit)), "a=n||");

    std::string hostile = "{\"a\":\n" + std::string(1000000, '[');
    AliasFileContents contents = readText(hostile);
    EXPECT_EQ(entriesOf(contents), "");
    EXPECT_EQ(problemsOf(contents), "line 2, column 100: values nested deeper than 100 levels");
}

// A bad entry gives one problem, for the first member found wrong in the order name, prefix,
// suffix: the empty object lacks all three but only "name" is reported. The good entries at both
// ends show that reading goes on past the bad ones.
TEST(AliasFile, EntriesOfTheWrongShapeAreLeftOutAlone) {
    const std::string text = R"({
        "first": {"name": "n1", "prefix": "p1", "suffix": "s1"},
        "number": 5,
        "list": ["name", "prefix", "suffix"],
        "noPrefix": {"name": "n", "suffix": "s"},
        "upperCase": {"Name": "n", "prefix": "p", "suffix": "s"},
        "nulKey": {"name\u0000": "n", "prefix": "p", "suffix": "s"},
        "numericSuffix": {"name": "n", "prefix": "p", "suffix": 1},
        "nullName": {"name": null, "prefix": "p", "suffix": "s"},
        "two\nlines \"quoted\"": {},
        "last": {"name": "n2", "prefix": "", "suffix": ""}
    })";
    AliasFileContents contents = readText(text);
    EXPECT_EQ(entriesOf(contents), "first=n1|p1|s1; last=n2||");
    // Member names match by case and by full length, so "Name" and a name followed by NUL both
    // count as missing. In the description of the last bad entry, the decoded newline and quotes
    // are escaped again, which keeps the message on one line.
    EXPECT_EQ(problemsOf(contents), "entry \"number\": the value is not an object"
                                    " / entry \"list\": the value is not an object"
                                    " / entry \"noPrefix\": \"prefix\" is missing"
                                    " / entry \"upperCase\": \"name\" is missing"
                                    " / entry \"nulKey\": \"name\" is missing"
                                    " / entry \"numericSuffix\": \"suffix\" is not a string"
                                    " / entry \"nullName\": \"name\" is not a string"
                                    " / entry \"two\\u000alines \\\"quoted\\\"\": \"name\" is missing");
    for (const AliasFileProblem &problem : contents.problems)
        EXPECT_FALSE(zoracat::isWholeFileProblem(problem));
}

TEST(AliasFile, ReadsFromTheFileAtAPath) {
    testsupport::TempDir dir;
    std::string path = dir.write("product_alias.json", "{\n\"a\": {\"name\": \"n\", \"prefix\": \"p\", \"suffix\": \"s\"}\n}\n");
    EXPECT_EQ(entriesOf(zoracat::readAliasFile(path)), "a=n|p|s");

    dir.write("broken.json", "{\n\n  \"a\": }");
    EXPECT_EQ(problemsOf(zoracat::readAliasFile(dir.file("broken.json"))), "line 3, column 8: Invalid value.");

    // Only a regular file is read, and a file that cannot be read says why.
    EXPECT_EQ(problemsOf(zoracat::readAliasFile(dir.file("missing.json"))), "No such file or directory");
    // The status lets a caller tell an absent file from one that is there but cannot be read,
    // without comparing message texts.
    EXPECT_EQ(zoracat::readAliasFile(dir.file("missing.json")).problems.front().fileStatus,
              zoracat::DataFile::Status::absent);
    EXPECT_EQ(problemsOf(zoracat::readAliasFile(dir.path())), "Is a directory");
    // This device never reaches an end, so the kind of file has to be checked before the contents
    // are read.
    EXPECT_EQ(problemsOf(zoracat::readAliasFile("/dev/zero")), "Is a character device, not a regular file");
}

TEST(AliasFile, EntryLinesAreCountedWhenAskedFor) {
    const std::string text = "{\r\n"
                             "  \"a\": {\"name\": \"n\", \"prefix\": \"\", \"suffix\": \"\"},\r\n" // 2
                             "  \"bad\":\n"                                                       // 3
                             "     5, \"b\": {\"name\": \"m\", \"prefix\": {\"nested\": \"x\"},\n"     // 4: "b"
                             "  \"suffix\": \"\"},\r"
                             "\"a\"\n"                                                            // 6
                             ": {\"name\": \"o\", \"prefix\": \"\", \"suffix\": \"\"}}";
    std::istringstream in(text);
    AliasFileContents contents = zoracat::readAliasStream(in, zoracat::EntryLines::counted);
    ASSERT_EQ(contents.entries.size(), 2u);
    EXPECT_EQ(contents.entries[0].line, 2u);
    EXPECT_EQ(contents.entries[1].aliasName, "a");
    EXPECT_EQ(contents.entries[1].line, 6u);
    ASSERT_EQ(contents.problems.size(), 2u);
    EXPECT_EQ(contents.problems[0].aliasName, "bad");
    EXPECT_EQ(contents.problems[0].line, 3u);
    EXPECT_EQ(contents.problems[1].aliasName, "b");
    EXPECT_EQ(contents.problems[1].line, 4u) << "nested keys are no entries";

    AliasFileContents uncounted = readText(text);
    EXPECT_EQ(uncounted.entries[1].line, 0u);
    EXPECT_EQ(uncounted.problems[0].line, 0u);
}

TEST(AliasFile, AStreamThatReadsOnceStillGivesLines) {
    // A stream that reads once, like a pipe.
    struct OneWayBuffer : std::stringbuf {
        using std::stringbuf::stringbuf;
        // Both seek functions fail, so the position of an error has to come from what was read the
        // first time, not from going back in the stream.
        pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return -1; }
        pos_type seekpos(pos_type, std::ios_base::openmode) override { return -1; }
    } buffer("{\n  \"a\": tru }");
    std::istream in(&buffer);
    EXPECT_EQ(problemsOf(zoracat::readAliasStream(in)), "line 2, column 11: Invalid value.");
}

// "a" goes from "old" to "1" to "2", and the last entry's empty prefix and suffix stand: they do
// not fall back to earlier values. Keys that the entries do not name stay as they were.
TEST(AliasFile, LaterEntriesReplaceEarlierOnesWhole) {
    zoracat::AliasMap map;
    map["kept"] = ProductAlias{"k", "kp", "ks"};
    map["a"] = ProductAlias{"old", "old_", "_old"};
    zoracat::applyAliasEntries(readText(R"({"a": {"name": "1", "prefix": "p1", "suffix": "s1"},
                                            "b": {"name": "b", "prefix": "b_", "suffix": ""},
                                            "a": {"name": "2", "prefix": "", "suffix": ""}})")
                                   .entries,
                               map);
    // The size is checked first because the lookups below would insert a missing key.
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map["a"].name, "2");
    EXPECT_EQ(map["a"].prefix, "");
    EXPECT_EQ(map["a"].suffix, "");
    EXPECT_EQ(map["b"].prefix, "b_");
    EXPECT_EQ(map["kept"].name, "k");
}

// The order runs from general to specific: common, then the sensor's directory, then its
// subsensor's where there is one. As later entries replace earlier ones, applying the files in
// this order lets the most specific one win.
TEST(AliasFile, TheFilesOfASensorInTheOrderTheyAreRead) {
    using Files = std::vector<std::string>;
    EXPECT_EQ(zoracat::aliasFilesOfSensor(7),
              (Files{"common/product_alias.json", "modis/product_alias.json", "modis/aqua/product_alias.json"}));
    EXPECT_EQ(zoracat::aliasFilesOfSensor(0), (Files{"common/product_alias.json", "seawifs/product_alias.json"}));
    EXPECT_EQ(zoracat::aliasFilesOfSensor(37), (Files{"common/product_alias.json", "viirs/product_alias.json"}))
        << "VIIRSJ4 has no subsensor";
    // An id outside the sensor table, at either end, still gets the common file. The second
    // argument below replaces the default file name.
    EXPECT_EQ(zoracat::aliasFilesOfSensor(ZORACAT_SENSOR_COUNT), (Files{"common/product_alias.json"}));
    EXPECT_EQ(zoracat::aliasFilesOfSensor(-1, "a.json"), (Files{"common/a.json"}));
}

} // namespace
