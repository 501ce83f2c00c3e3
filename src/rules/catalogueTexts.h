// How the catalogue reads the text of its elements: trimmed of blanks,
// integers and reals as in the "C" locale, and texts joined from two parts
// (default prefixes and suffixes).  Shared by every catalogue rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace catalogue {

// The text without its leading and trailing blanks (those of tamrix's
// trimBlanksDup: space, tab, line feed, vertical tab, form feed, carriage
// return), as a view into it: what a trimmed copy holds, without the copy.
std::string_view trimmedView(const char *text);

// The same for a view (which need not end in NUL).
std::string_view trimmed(std::string_view text);

// The text as a view; NULL counts as the empty text.
inline std::string_view textOf(const char *text) { return text ? std::string_view(text) : std::string_view(); }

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
