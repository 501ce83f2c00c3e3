// How zoracat check reports an XML file that does not parse: where the
// parser stopped, and which element was left open there and on what line it
// was opened (a missing closing tag shows only at the end of what it
// encloses, often far from the mistake).
#pragma once

#include "rules/textPosition.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace zoracat::check {

struct XmlParseFinding {
    std::size_t line; // where the parser stopped
    std::string message;
};

// The finding for a failed parse of content (the text given to the parser).
XmlParseFinding describeXmlParseFailure(std::string_view content, const pugi::xml_parse_result &parsed);

// The lines of a parsed document's offsets.  A file the parser converted
// from another encoding (UTF-16, ...) has offsets that count bytes of the
// converted copy: their lines are unknown (0), never a wrong line.
class XmlLines {
public:
    XmlLines(std::string_view content, const pugi::xml_parse_result &parsed);

    // What the offsets count: content, or empty for a converted file.
    std::string_view text() const { return text_; }
    std::size_t lineOf(std::ptrdiff_t offset) const;
    std::size_t lineOf(pugi::xml_node node) const { return lineOf(node.offset_debug()); }

private:
    std::string_view text_;
    zoracat::LineIndex index_;
};

// The text of element that its reader leaves out: the readers take the
// first text or CDATA piece directly inside it (pugixml's child_value), so
// whatever text nested markup (an element, a CDATA section after text, a
// comment between two texts) puts after or before that piece is dropped.
// Empty when nothing is.
std::string textCutByMarkup(pugi::xml_node element);

// The warning for such an element, or "" when nothing is dropped:
// "what" is read as "Remote ": nested markup cuts off "bold text".
std::string cutTextProblem(const std::string &what, pugi::xml_node element);

// For a file the parser converted from another encoding, the note that says
// so (and why its findings give no line); empty for a UTF-8 file.
std::string convertedEncodingNote(const pugi::xml_parse_result &parsed);

} // namespace zoracat::check
