// The keyword file reader on arbitrary document text: parsed as the library
// parses common/GCMDKeywords.xml, then every suite the checker lists is
// looked up by its name (and by near misses of it) and its keywords joined.
#include "fuzz_support.h"
#include "rules/keywordFile.h"
#include "rules/xmlFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

size_t keywordCount(pugi::xml_node suite) {
    size_t count = 0;
    for (pugi::xml_node child : suite.children())
        if (child.type() == pugi::node_element && strcmp(child.name(), "keyword") == 0)
            count++;
    return count;
}

// What a lookup by name promises: a found suite has that name, and its
// joined text is its keywords with "; " between them.
void lookUp(pugi::xml_node root, const std::string &name) {
    pugi::xml_node suite = zoracat::findKeywordSuite(root, name.c_str());
    if (!suite)
        return;
    FUZZ_CHECK(strcmp(suite.attribute("name").value(), name.c_str()) == 0);
    std::string joined = "kept when there is no keyword";
    size_t count = keywordCount(suite);
    bool any = zoracat::joinSuiteKeywords(suite, joined);
    FUZZ_CHECK(any == (count > 0));
    if (!any) {
        FUZZ_CHECK(joined == "kept when there is no keyword");
        return;
    }
    size_t expectedLength = 2 * (count - 1);
    for (pugi::xml_node child : suite.children())
        if (child.type() == pugi::node_element && strcmp(child.name(), "keyword") == 0)
            expectedLength += strlen(zoracat::keywordText(child));
    FUZZ_CHECK(joined.size() == expectedLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
        return 0;
    pugi::xml_node root = zoracat::findKeywordSuitesRoot(doc);
    if (!root)
        return 0;
    FUZZ_CHECK(strcmp(root.name(), "GCMDKeywords") == 0 && root.parent() == doc);

    const std::string_view text = fuzzsupport::asText(data, size);
    // At most one line more than there are line feeds and carriage returns.
    const size_t lineCount = static_cast<size_t>(std::count(text.begin(), text.end(), '\n') +
                                                 std::count(text.begin(), text.end(), '\r')) + 1;
    // Lines are known only where the offsets count the input's bytes; a
    // converted input (UTF-16, ...) lists every suite at line 0.
    const std::string_view offsets = zoracat::offsetText(parsed, text);
    std::vector<zoracat::KeywordSuiteListing> suites = zoracat::listKeywordSuites(root, offsets);
    for (const zoracat::KeywordSuiteListing &suite : suites) {
        FUZZ_CHECK(suite.line <= lineCount && suite.firstLine <= suite.line);
        FUZZ_CHECK(!zoracat::parserConvertedText(parsed) || (suite.line == 0 && suite.firstLine == 0));
        FUZZ_CHECK(!suite.duplicate || suite.named);
        if (!suite.named)
            continue;
        // The listing and the lookup agree on the first suite of a name.
        pugi::xml_node found = zoracat::findKeywordSuite(root, suite.name.c_str());
        FUZZ_CHECK(found);
        if (!suite.duplicate)
            FUZZ_CHECK(keywordCount(found) == suite.keywordCount);
        lookUp(root, suite.name);
        lookUp(root, suite.name + " ");
        lookUp(root, suite.name.substr(0, suite.name.size() / 2));
    }
    lookUp(root, "");
    return 0;
}
