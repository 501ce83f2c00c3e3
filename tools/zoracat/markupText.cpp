/*
 * Runs validUtf8 and printable first, then escapes their result in one pass into a second string,
 * so the "&" of a reference just written is not escaped again.
 */
#include "markupText.h"

#include "tool.h"

namespace zoracat_tool {

std::string markupText(std::string_view text) {
    std::string shown = printable(validUtf8(text)), out;
    out.reserve(shown.size());
    for (char c : shown) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace zoracat_tool
