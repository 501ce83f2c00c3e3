// Text from a data root inside HTML or SVG markup.
#pragma once

#include <string>
#include <string_view>

namespace zoracat_tool {

// text as character data or a quoted attribute value of HTML or XML: valid
// UTF-8 (validUtf8), control characters shown as escapes (printable), and
// "&", "<", ">", '"' and "'" as references, so that no text of a data root
// is ever parsed as markup, also inside an element whose text a script
// reads.
std::string markupText(std::string_view text);

} // namespace zoracat_tool
