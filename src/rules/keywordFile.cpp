// Keyword suites of a parsed keyword file (see keywordFile.h).
#include "rules/keywordFile.h"

#include "rules/textPosition.h"

#include <cstring>
#include <map>

namespace zoracat {

namespace {

bool isElementNamed(pugi::xml_node node, const char *name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// The first element called name directly inside parent, or an empty node.
// Only elements count: the node type is tested rather than assumed, so that
// documents parsed with other options (processing instructions, say) give
// the same answers.
pugi::xml_node firstChildElement(pugi::xml_node parent, const char *name) {
    for (pugi::xml_node child : parent.children())
        if (isElementNamed(child, name))
            return child;
    return pugi::xml_node();
}

pugi::xml_node nextSiblingElement(pugi::xml_node node, const char *name) {
    for (pugi::xml_node sibling = node.next_sibling(); sibling; sibling = sibling.next_sibling())
        if (isElementNamed(sibling, name))
            return sibling;
    return pugi::xml_node();
}

} // namespace

pugi::xml_node findKeywordSuitesRoot(const pugi::xml_document &doc) { return firstChildElement(doc, keywordsElement); }

pugi::xml_node findKeywordSuite(pugi::xml_node root, const char *suiteName) {
    for (pugi::xml_node suite = firstChildElement(root, suiteElement); suite;
         suite = nextSiblingElement(suite, suiteElement)) {
        pugi::xml_attribute name = suite.attribute(suiteNameAttribute);
        if (name && std::strcmp(name.value(), suiteName) == 0)
            return suite;
    }
    return pugi::xml_node();
}

const char *keywordText(pugi::xml_node keyword) {
    for (pugi::xml_node child : keyword.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return child.value();
    return "";
}

std::vector<const char *> suiteKeywordTexts(pugi::xml_node suite) {
    std::vector<const char *> texts;
    for (pugi::xml_node keyword = firstChildElement(suite, keywordElement); keyword;
         keyword = nextSiblingElement(keyword, keywordElement))
        texts.push_back(keywordText(keyword));
    return texts;
}

bool joinSuiteKeywords(pugi::xml_node suite, std::string &out) {
    std::vector<const char *> texts = suiteKeywordTexts(suite);
    if (texts.empty())
        return false;
    out.clear();
    for (std::size_t i = 0; i < texts.size(); i++) {
        if (i > 0)
            out += "; ";
        out += texts[i];
    }
    return true;
}

std::vector<KeywordSuiteListing> listKeywordSuites(pugi::xml_node root, std::string_view documentText) {
    // Suites come in document order, so their offsets grow: one pass over
    // the text finds every line.
    LineCounter lines;
    auto lineOf = [&](pugi::xml_node node) -> std::size_t {
        std::ptrdiff_t offset = node.offset_debug();
        if (offset < 0 || static_cast<std::size_t>(offset) > documentText.size() ||
            static_cast<std::size_t>(offset) < lines.offset())
            return 0;
        while (lines.offset() < static_cast<std::size_t>(offset))
            lines.add(documentText[lines.offset()]);
        return lines.position().line;
    };

    std::vector<KeywordSuiteListing> suites;
    for (pugi::xml_node suite = firstChildElement(root, suiteElement); suite;
         suite = nextSiblingElement(suite, suiteElement)) {
        KeywordSuiteListing listing;
        listing.node = suite;
        listing.line = lineOf(suite);
        if (pugi::xml_attribute name = suite.attribute(suiteNameAttribute)) {
            listing.named = true;
            listing.name = name.value();
        }
        for (pugi::xml_node keyword = firstChildElement(suite, keywordElement); keyword;
             keyword = nextSiblingElement(keyword, keywordElement))
            listing.keywordCount++;
        suites.push_back(std::move(listing));
    }

    // Keyed to the listings themselves, which also keeps this map's code
    // internal to the library (a map of standard types alone would be
    // exported from the shared library).
    std::map<std::string, const KeywordSuiteListing *> firstOfName;
    for (KeywordSuiteListing &listing : suites) {
        if (!listing.named)
            continue;
        auto [first, isNew] = firstOfName.emplace(listing.name, &listing);
        if (!isNew) {
            listing.duplicate = true;
            listing.firstLine = first->second->line;
        }
    }
    return suites;
}

} // namespace zoracat
