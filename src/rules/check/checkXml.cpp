// XML parse failures with the element left open (see checkXml.h).
#include "rules/check/checkXml.h"

#include "rules/check/checkReport.h"
#include "rules/textPosition.h"
#include "rules/xmlFile.h"

#include <algorithm>
#include <vector>

namespace zoracat::check {

namespace {

struct OpenElement {
    std::string name;
    std::size_t offset;
};

// The slash is included so that "<a/>" yields the name "a".
bool isNameEnd(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>'; }

// The elements open where the parser stopped, outermost first, and the end
// tag that closes none of them (when the parser stopped at one), found by a
// scan of the tags of content up to stop.
struct OpenElements {
    // Used as a stack: the last entry is the innermost element.
    std::vector<OpenElement> open;
    std::string strayEndTag;
};

OpenElements openElementsAt(std::string_view content, std::size_t stop) {
    OpenElements result;
    std::size_t at = 0;
    // Moves at past the next end mark, or to the end of the content when there is none, which ends
    // the scan.
    auto skipPast = [&](std::string_view end) {
        std::size_t found = content.find(end, at);
        at = found == std::string_view::npos ? content.size() : found + end.size();
    };
    while (at < content.size() && at <= stop) {
        std::size_t tag = content.find('<', at);
        // A tag that begins exactly at stop still counts; one that begins after it was not reached
        // by the parser.
        if (tag == std::string_view::npos || tag > stop)
            break;
        at = tag;
        std::string_view rest = content.substr(tag);
        // Comments and CDATA sections are tested before the plain "<!" because they begin with it
        // too. They are skipped whole, since a "<" inside them opens no tag.
        if (rest.substr(0, 4) == "<!--") {
            skipPast("-->");
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            skipPast("]]>");
        } else if (rest.substr(0, 2) == "<?") {
            skipPast("?>");
        } else if (rest.substr(0, 2) == "<!") { // a document type declaration, with its internal subset
            // A ">" inside the brackets belongs to an inner declaration. In "<!DOCTYPE a
            // [<!ELEMENT a ANY>]>" only the last one, at depth 0, ends the skip.
            int depth = 0;
            for (at++; at < content.size(); at++) {
                if (content[at] == '[')
                    depth++;
                else if (content[at] == ']')
                    depth--;
                else if (content[at] == '>' && depth <= 0)
                    break;
            }
            at++;
        } else if (rest.substr(0, 2) == "</") {
            std::size_t nameEnd = 2;
            while (nameEnd < rest.size() && !isNameEnd(rest[nameEnd]))
                nameEnd++;
            std::string name(rest.substr(2, nameEnd - 2));
            // The scan ends at the first end tag that does not match and leaves the stack
            // untouched, so the caller can name the element still open. For "<a><b></a>" it
            // returns a and b as open and "a" as the stray tag.
            if (result.open.empty() || result.open.back().name != name) {
                result.strayEndTag = name;
                return result;
            }
            result.open.pop_back();
            skipPast(">");
        } else {
            std::size_t nameEnd = 1;
            while (nameEnd < rest.size() && !isNameEnd(rest[nameEnd]))
                nameEnd++;
            std::string name(rest.substr(1, nameEnd - 1));
            // To the tag's end, past quoted attribute values.
            char quote = '\0';
            // A ">" within quotes does not end the tag, as in <a b="x>y">.
            for (at = tag + nameEnd; at < content.size(); at++) {
                char c = content[at];
                if (quote != '\0') {
                    if (c == quote)
                        quote = '\0';
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            // at stands on the ">" here, so the byte before it tells "<a/>" from "<a>". A tag
            // whose ">" is never found is not pushed.
            const bool selfClosing = at < content.size() && content[at - 1] == '/';
            if (!selfClosing && at < content.size())
                result.open.push_back({name, tag});
            at++;
        }
    }
    return result;
}

} // namespace

// index_ is built from text_, so text_ must stay declared before it in the class.
XmlLines::XmlLines(std::string_view content, const pugi::xml_parse_result &parsed)
    : text_(zoracat::offsetText(parsed, content)), index_(text_) {}

std::size_t XmlLines::lineOf(std::ptrdiff_t offset) const {
    // pugixml gives a negative offset for a node whose position it does not know. An offset equal
    // to the text's size is still accepted.
    if (offset < 0 || text_.empty() || static_cast<std::size_t>(offset) > text_.size())
        return 0;
    return index_.position(static_cast<std::size_t>(offset)).line;
}

std::string convertedEncodingNote(const pugi::xml_parse_result &parsed) {
    if (!zoracat::parserConvertedText(parsed))
        return "";
    // Stands for any converted encoding that the switch does not list.
    const char *encoding = "another encoding";
    switch (parsed.encoding) {
    case pugi::encoding_utf16_le: encoding = "UTF-16 (little-endian)"; break;
    case pugi::encoding_utf16_be: encoding = "UTF-16 (big-endian)"; break;
    case pugi::encoding_utf32_le: encoding = "UTF-32 (little-endian)"; break;
    case pugi::encoding_utf32_be: encoding = "UTF-32 (big-endian)"; break;
    case pugi::encoding_latin1: encoding = "Latin-1"; break;
    default: break;
    }
    return std::string("read as ") + encoding + " and converted to UTF-8, so its findings give no line";
}

XmlParseFinding describeXmlParseFailure(std::string_view content, const pugi::xml_parse_result &parsed) {
    // The parser's offset counts bytes of the converted copy of a file in
    // another encoding: neither its line nor the tags before it are known.
    if (zoracat::parserConvertedText(parsed))
        return {0, std::string("not well-formed XML: ") + parsed.description()};
    zoracat::LineIndex lines(content);
    // A negative offset is taken as the start of the text, as the cast would otherwise make it
    // huge.
    const std::size_t stop = static_cast<std::size_t>(std::max<ptrdiff_t>(parsed.offset, 0));
    zoracat::TextPosition at = lines.position(std::min(stop, content.size()));
    std::string message = "not well-formed XML (column " + std::to_string(at.column) + "): " + parsed.description();
    OpenElements open = openElementsAt(content, stop);
    auto opened = [&](const OpenElement &element) {
        return quotedText(element.name) + " (opened on line " + std::to_string(lines.position(element.offset).line) +
               ")";
    };
    // The parser stops at the last byte when the text ends inside elements.
    const bool atEnd = content.find_first_not_of(" \t\r\n", std::min(stop + 1, content.size())) == std::string_view::npos;
    // The cases go from the most telling to the least: a wrong end tag, then the end of the text,
    // then just the element around the stop.
    if (!open.open.empty()) {
        const OpenElement &innermost = open.open.back();
        if (!open.strayEndTag.empty()) {
            message += ": " + opened(innermost) + " is still open at " + quotedText("</" + open.strayEndTag + ">");
        } else if (atEnd) {
            std::vector<std::string> never;
            // Walks the stack backwards, so the innermost element is named first: "<a><b>" lists
            // b, then a.
            for (auto element = open.open.rbegin(); element != open.open.rend(); ++element)
                never.push_back(opened(*element));
            message += ": the text ends with " + joinedList(never) + " never closed";
        } else {
            message += ", inside " + opened(innermost);
        }
    } else if (!open.strayEndTag.empty()) {
        // Nothing was open when the end tag came, as with the last tag of "<a></a></b>".
        message += ": " + quotedText("</" + open.strayEndTag + ">") + " closes no open element";
    }
    return {at.line, message};
}

namespace {

bool isText(pugi::xml_node node) { return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata; }

// All the text of node and what it holds, in document order.
void appendAllText(pugi::xml_node node, std::string &out) {
    if (isText(node)) {
        out += node.value();
        return;
    }
    for (pugi::xml_node child : node.children())
        appendAllText(child, out);
}

} // namespace

// Skips only the first text piece directly inside element, even when a nested element stands
// before it, and collects everything else. For "<d>Remote <b>bold</b> text</d>" the reader takes
// "Remote " and this returns "bold text".
std::string textCutByMarkup(pugi::xml_node element) {
    std::string dropped;
    bool readPieceSeen = false;
    for (pugi::xml_node child : element.children()) {
        if (isText(child) && !readPieceSeen) {
            readPieceSeen = true; // the piece the reader takes
            continue;
        }
        appendAllText(child, dropped);
    }
    return dropped;
}

// child_value is empty when all the text sits in nested elements, so "<d><b>x</b></d>" is reported
// as read as an empty text that loses "x".
std::string cutTextProblem(const std::string &what, pugi::xml_node element) {
    const std::string dropped = textCutByMarkup(element);
    if (dropped.empty())
        return "";
    return what + " is read as " + quotedText(element.child_value()) + ": nested markup cuts off " +
           quotedText(dropped);
}

} // namespace zoracat::check
