// The calls for clients that need no root: text written safely for where it
// is shown (the rules of textEscape.h), and the closest names to an unknown
// one (suggestions.h).
#include "zoracat.h"

#include "rules/suggestions.h"
#include "rules/textEscape.h"

#include <exception>
#include <string_view>
#include <vector>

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
    case ZORACAT_TEXT_MARKUP: rule = zoracat::TextForm::markup; break;
    default: return empty();
    }
    return zoracat::escapeInto(out, size, std::string_view(text != nullptr ? text : "", length), rule);
}

int zoracat_is_utf8(const char *text, size_t length) {
    if (text == nullptr)
        return length == 0 ? 1 : 0;
    std::string_view rest(text, length);
    while (!rest.empty()) {
        size_t sequence = zoracat::utf8SequenceLength(rest);
        if (sequence == 0)
            return 0;
        rest.remove_prefix(sequence);
    }
    return 1;
}

size_t zoracat_closest_names(const char *name, const char *const *candidates, size_t count, size_t *closest,
                             size_t max) {
    if (name == nullptr || (candidates == nullptr && count > 0) || (closest == nullptr && max > 0))
        return 0;
    try {
        // A NULL candidate stands as a text no name comes close to.
        std::vector<std::string_view> texts;
        texts.reserve(count);
        std::vector<size_t> positions;
        for (size_t i = 0; i < count; i++)
            if (candidates[i] != nullptr) {
                texts.emplace_back(candidates[i]);
                positions.push_back(i);
            }
        std::vector<size_t> chosen = zoracat::closestNameIndices(name, texts, max);
        for (size_t i = 0; i < chosen.size(); i++)
            closest[i] = positions[chosen[i]];
        return chosen.size();
    } catch (const std::exception &) {
        return 0; // storage ran out: no suggestion
    }
}
