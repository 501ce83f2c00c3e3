// How the catalogue reads the text of its elements: trimmed of blanks,
// integers and reals as in the "C" locale, and texts joined from two parts
// (default prefixes and suffixes).  Shared by every catalogue rule.
#pragma once

#include "rules/numberText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace catalogue {

// The text as a view; NULL counts as the empty text.
inline std::string_view textOf(const char *text) { return text ? std::string_view(text) : std::string_view(); }

// A view (which need not end in NUL) without its leading and trailing
// blanks (those of tamrix's trimBlanksDup, the "C" locale's: space, tab,
// line feed, vertical tab, form feed, carriage return): what a trimmed copy
// holds, without the copy.  Inline: the catalogue's reads trim every text
// they take.
inline std::string_view trimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && zoracat::isCLocaleSpace(text[begin]))
        begin++;
    while (end > begin && zoracat::isCLocaleSpace(text[end - 1]))
        end--;
    return text.substr(begin, end - begin);
}

// The same for a text (NULL counts as the empty text).
inline std::string_view trimmedView(const char *text) { return trimmed(textOf(text)); }

// True when text is set and equal to expected.
inline bool equals(const char *text, std::string_view expected) { return text != nullptr && text == expected; }

// text read with strtol (integerOf) or strtod (realOf) in base 10, as the
// catalogue reads numbers: in the "C" locale, whatever the host's.
int32_t integerOf(const char *text);
double realOf(const char *text);

// The decimal text of number.  (std::to_string would leak libstdc++'s digit
// table from the shared library as an exported unique symbol.)
std::string decimalText(long number);

// A text made of two parts, as default prefixes and suffixes are.
struct JoinedText {
    std::string_view first;
    std::string_view second;
};

} // namespace catalogue
