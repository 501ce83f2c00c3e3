// The calls for clients that need no root: text written safely for where it
// is shown (the rules of textEscape.h).
#include "zoracat.h"

#include "rules/textEscape.h"

size_t zoracat_escape_text(const char *text, size_t length, zoracat_text_form form, char *out, size_t size) {
    auto empty = [&]() -> size_t {
        if (out != nullptr && size > 0)
            out[0] = '\0';
        return 0;
    };
    if (text == nullptr && length > 0)
        return empty();
    zoracat::TextForm rule;
    switch (form) {
    case ZORACAT_TEXT_LINE: rule = zoracat::TextForm::line; break;
    case ZORACAT_TEXT_QUOTED: rule = zoracat::TextForm::quoted; break;
    case ZORACAT_TEXT_JSON: rule = zoracat::TextForm::json; break;
    default: return empty();
    }
    return zoracat::escapeInto(out, size, std::string_view(text != nullptr ? text : "", length), rule);
}
