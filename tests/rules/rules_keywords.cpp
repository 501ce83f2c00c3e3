// Keyword suites of a parsed keyword file: finding a suite, joining its
// keywords, and the listing a checker makes.
#include "rules/keywordFile.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace {

using zoracat::findKeywordSuite;
using zoracat::findKeywordSuitesRoot;
using zoracat::joinSuiteKeywords;

// Parses text as the keyword reader does (default options, encoding
// detected), failing the test when it does not parse.
void parse(pugi::xml_document &doc, const std::string &text) {
    // The options decide several results below: entities and CDATA are decoded, line ends become
    // "\n", comments are dropped, text of blanks alone is discarded, and a tab in an attribute
    // becomes a space.
    pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    // A failed assertion returns from this function only; the caller goes on with whatever the
    // document holds.
    ASSERT_TRUE(result) << result.description() << "\n" << text;
}

// The joined keywords of the suite "s" in a document whose GCMDKeywords
// element holds body, or "(none)" when there is no such suite or keyword.
std::string keywordsOf(const std::string &body, const char *suite = "s") {
    pugi::xml_document doc;
    // The body is pasted in as it is, so it may close the wrapping element itself and open a
    // second one, as the root test does.
    parse(doc, "<GCMDKeywords>" + body + "</GCMDKeywords>");
    // The marker survives when the suite is not found and also when joining finds no keyword,
    // because joining then leaves the string alone. A suite with one empty keyword gives ""
    // instead, so the two cases stay apart.
    std::string joined = "(none)";
    pugi::xml_node found = findKeywordSuite(findKeywordSuitesRoot(doc), suite);
    if (found)
        joinSuiteKeywords(found, joined);
    return joined;
}

TEST(KeywordSuites, KeywordsAreJoinedAsWritten) {
    // An empty keyword still takes its place: A, empty, C gives "A; ; C", and a keyword of blanks
    // alone counts as empty because the parser drops its text. Padding beside other text is kept.
    // A dropped comment still splits the text around it, so only "first" remains of "first",
    // comment, "second".
    struct Case {
        const char *body, *joined;
    } cases[] = {
        {"<suite name='s'><keyword>A</keyword><keyword>B</keyword><keyword>C</keyword></suite>", "A; B; C"},
        {"<suite name='s'><keyword>Only</keyword></suite>", "Only"},
        {"<suite name='s'><keyword>A</keyword><keyword></keyword><keyword>C</keyword></suite>", "A; ; C"},
        {"<suite name='s'><keyword>A</keyword><keyword/><keyword> \t\n </keyword></suite>", "A; ; "},
        {"<suite name='s'><keyword>  padded  </keyword><keyword>B </keyword></suite>", "  padded  ; B "},
        {"<suite name='s'><keyword>EARTH SCIENCE &gt; OCEANS &amp; SEAS</keyword></suite>",
         "EARTH SCIENCE > OCEANS & SEAS"},
        {"<suite name='s'><keyword>&#65;&#x42;&quot;&apos;&lt;</keyword></suite>", "AB\"'<"},
        {"<suite name='s'><keyword><![CDATA[a <raw> & b]]></keyword></suite>", "a <raw> & b"},
        {"<suite name='s'><keyword>line\r\nnext\rlast</keyword></suite>", "line\nnext\nlast"},
        // Only the first text piece of a keyword counts.
        {"<suite name='s'><keyword>first<b>inner</b>second</keyword></suite>", "first"},
        {"<suite name='s'><keyword>first<!-- note -->second</keyword></suite>", "first"},
        {"<suite name='s'><keyword><b>inner</b>tail</keyword></suite>", "tail"},
        {"<suite name='s'><keyword><b>inner</b></keyword></suite>", ""},
        // Other elements between keywords, and keywords nested deeper, are skipped.
        {"<suite name='s'><keyword>A</keyword><note>x</note>text<keyword>B</keyword><Keyword>C</Keyword></suite>",
         "A; B"},
        {"<suite name='s'><group><keyword>deep</keyword></group><keyword>A</keyword></suite>", "A"},
        {"<suite name='s'><note>x</note><group><keyword>deep</keyword></group></suite>", "(none)"},
        {"<suite name='s'/>", "(none)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keywordsOf(c.body), c.joined) << c.body;
}

TEST(KeywordSuites, SuiteNamesMatchExactly) {
    // The suite without a name attribute stands before the one whose name is empty, so asking for
    // "" shows that a missing name is not taken for an empty one. Of the two suites called "twice"
    // the first in the file wins. An element spelled "Suite" and a suite inside a group are not
    // found.
    const std::string body = "<suite name='Ocean Color'><keyword>oc</keyword></suite>"
                             "<suite><keyword>unnamed</keyword></suite>"
                             "<suite name=''><keyword>empty name</keyword></suite>"
                             "<suite name='tab\there'><keyword>tab</keyword></suite>"
                             "<suite name='a&amp;b'><keyword>amp</keyword></suite>"
                             "<suite name='twice'><keyword>first</keyword></suite>"
                             "<suite name='twice'><keyword>second</keyword></suite>"
                             "<Suite name='upper'><keyword>upper</keyword></Suite>"
                             "<group><suite name='nested'><keyword>nested</keyword></suite></group>";
    // Names are compared with the attribute as parsed, with case and outer blanks significant. The
    // tab in the file has already become a space, so "tab here" matches and the same name with a
    // tab does not. In the same way "a&amp;b" is found as "a&b".
    struct Case {
        const char *suite, *joined;
    } cases[] = {
        {"Ocean Color", "oc"},   {"ocean color", "(none)"}, {"Ocean Color ", "(none)"}, {" Ocean Color", "(none)"},
        {"", "empty name"},      {"tab here", "tab"},       {"tab\there", "(none)"},    {"a&b", "amp"},
        {"twice", "first"},      {"upper", "(none)"},       {"nested", "(none)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keywordsOf(body, c.suite), c.joined) << '"' << c.suite << '"';
}

TEST(KeywordSuites, JoiningReplacesTheTextOnlyWhenThereAreKeywords) {
    pugi::xml_document doc;
    parse(doc, "<GCMDKeywords><suite name='long'><keyword>a long first keyword</keyword></suite>"
               "<suite name='short'><keyword>x</keyword></suite>"
               "<suite name='bare'><note/></suite></GCMDKeywords>");
    pugi::xml_node root = findKeywordSuitesRoot(doc);
    std::string out;
    // The long text goes in first, so "x" alone after the second call proves that joining replaces
    // the string and does not append to it.
    ASSERT_TRUE(joinSuiteKeywords(findKeywordSuite(root, "long"), out));
    ASSERT_TRUE(joinSuiteKeywords(findKeywordSuite(root, "short"), out));
    EXPECT_EQ(out, "x");
    // A suite without keywords returns false and leaves the earlier "x" in place, so a caller must
    // look at the result before using the string.
    EXPECT_FALSE(joinSuiteKeywords(findKeywordSuite(root, "bare"), out));
    EXPECT_EQ(out, "x");
}

// The name is case-sensitive and must be at the top level; a declaration or comment before it does
// no harm. In the last check the body closes the wrapper early, which gives two roots. The first
// is empty, and the search does not go on to the second, so the suite there is not found.
TEST(KeywordSuites, RootIsTheFirstTopLevelGCMDKeywordsElement) {
    struct Case {
        const char *text;
        bool found;
    } cases[] = {
        {"<?xml version='1.0'?><!-- c --><GCMDKeywords/>", true},
        {"<gcmdkeywords/>", false},
        {"<Other><GCMDKeywords/></Other>", false},
    };
    for (const Case &c : cases) {
        pugi::xml_document doc;
        parse(doc, c.text);
        // When no root is found the returned node is empty and converts to false.
        EXPECT_EQ(static_cast<bool>(findKeywordSuitesRoot(doc)), c.found) << c.text;
    }
    // The parser accepts several top-level elements; the first of the name wins.
    EXPECT_EQ(keywordsOf("</GCMDKeywords><GCMDKeywords><suite name='s'><keyword>second</keyword></suite>"), "(none)");
}

TEST(KeywordSuites, ListingGivesLinesNamesAndDuplicates) {
    const std::string text = "<?xml version='1.0'?>\r\n"         // 1
                             "<GCMDKeywords>\r\n"                // 2
                             "  <suite name='a'>\r\n"            // 3
                             "    <keyword>x</keyword>\r\n"      // 4
                             "    <keyword>y</keyword>\r\n"      // 5
                             "  </suite>\r"                      // 6: a lone carriage return
                             "  <suite><keyword>u</keyword></suite>\n"  // 7
                             "  <note/><suite name='b'/>\n"     // 8
                             "  <suite\n"                        // 9
                             "     name='a'><keyword>z</keyword></suite>\n"  // 10
                             "</GCMDKeywords>\n";
    pugi::xml_document doc;
    parse(doc, text);
    // The parsed tree holds no line numbers, so the listing also needs the text, and it must be
    // the same text that was parsed.
    std::vector<zoracat::KeywordSuiteListing> suites = zoracat::listKeywordSuites(findKeywordSuitesRoot(doc), text);
    // The size is asserted first because the loop below uses the same index for the four expected
    // rows.
    ASSERT_EQ(suites.size(), 4u);
    // firstLine is 0 unless the suite is a duplicate; the second "a" gives 3, the line of the
    // first. A suite without a name is listed with an empty name and named false, and one without
    // keywords is listed with count 0.
    struct Expected {
        const char *name;
        bool named, duplicate;
        std::size_t line, firstLine, keywordCount;
    } expected[] = {
        {"a", true, false, 3, 0, 2},
        {"", false, false, 7, 0, 1},
        {"b", true, false, 8, 0, 0},
        {"a", true, true, 9, 3, 1},
    };
    for (std::size_t i = 0; i < suites.size(); i++) {
        const Expected &e = expected[i];
        EXPECT_EQ(suites[i].name, e.name) << i;
        EXPECT_EQ(suites[i].named, e.named) << i;
        EXPECT_EQ(suites[i].duplicate, e.duplicate) << i;
        EXPECT_EQ(suites[i].line, e.line) << i;
        EXPECT_EQ(suites[i].firstLine, e.firstLine) << i;
        EXPECT_EQ(suites[i].keywordCount, e.keywordCount) << i;
    }
}

} // namespace
