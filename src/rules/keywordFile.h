// Keyword suites of a parsed keyword file (common/GCMDKeywords.xml): the
// rules behind getGCMDKeywords, and what a checker needs to list the suites.
//
// The file holds a top-level element "GCMDKeywords" with "suite" children,
// each named by its "name" attribute and holding "keyword" children.  Names
// of elements and attributes match exactly, letter case included; only
// direct children count.  Nothing here prints, exits or keeps state.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zoracat {

// The keyword file's path is ZORADATAROOT followed by this, joined exactly
// as they stand.
inline constexpr const char *keywordFileRelativePath = "/common/GCMDKeywords.xml";

// The names the reader looks at: the top-level element, its suites, a
// suite's name attribute and its keywords; nothing else is read.
inline constexpr const char keywordsElement[] = "GCMDKeywords";
inline constexpr const char suiteElement[] = "suite";
inline constexpr const char suiteNameAttribute[] = "name";
inline constexpr const char keywordElement[] = "keyword";

// The first top-level element "GCMDKeywords" of doc; an empty node when there
// is none (other top-level content is ignored).
pugi::xml_node findKeywordSuitesRoot(const pugi::xml_document &doc);

// The first "suite" element directly inside root whose "name" attribute, as
// the parser delivers it, equals suiteName byte for byte; an empty node when
// there is none.  A suite without a "name" attribute is never found.
pugi::xml_node findKeywordSuite(pugi::xml_node root, const char *suiteName);

// One keyword: the first text or CDATA piece directly inside the "keyword"
// element, untrimmed; "" when the element holds none.
const char *keywordText(pugi::xml_node keyword);

// The texts (keywordText) of the "keyword" elements directly inside suite,
// in document order; empty when it holds none.  They point into the
// document.
std::vector<const char *> suiteKeywordTexts(pugi::xml_node suite);

// Replaces the contents of out (keeping its storage) with the texts of the
// "keyword" elements directly inside suite, in document order, joined with
// "; ".  Empty keywords are kept, so they show as two separators in a row.
// Returns false, leaving out untouched, when suite holds no "keyword" element.
bool joinSuiteKeywords(pugi::xml_node suite, std::string &out);

// One "suite" element, as a checker lists it.
struct KeywordSuiteListing {
    pugi::xml_node node;        // the "suite" element
    std::string name;           // the "name" attribute as the parser delivers it
    bool named = false;         // false: no "name" attribute, so never found
    bool duplicate = false;     // an earlier suite has the same name, so never found
    std::size_t line = 0;       // 1-based line of the element; 0 when unknown
    std::size_t firstLine = 0;  // for a duplicate: the line of the suite found instead
    std::size_t keywordCount = 0;
};

// Every "suite" element directly inside root, in document order.
// documentText is what the parse's offsets count (offsetText of the text
// given to load_buffer); the element's byte offset in it gives its line.
// Lines are 0 when the document cannot tell its offsets (after
// append_buffer, or an empty documentText for a text the parser converted).
std::vector<KeywordSuiteListing> listKeywordSuites(pugi::xml_node root, std::string_view documentText);

} // namespace zoracat
