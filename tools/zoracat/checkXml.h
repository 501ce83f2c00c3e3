// How zoracat check reports an XML file that does not parse: where the
// parser stopped, and which element was left open there and on what line it
// was opened (a missing closing tag shows only at the end of what it
// encloses, often far from the mistake).
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace zoracat_tool {

struct XmlParseFinding {
    std::size_t line; // where the parser stopped
    std::string message;
};

// The finding for a failed parse of content (the text given to the parser).
XmlParseFinding describeXmlParseFailure(std::string_view content, const pugi::xml_parse_result &parsed);

} // namespace zoracat_tool
