// How the catalogue reads the text of its elements (see catalogueTexts.h).
#include "rules/catalogueTexts.h"

#include "rules/numberText.h"

#include <cstdio>

namespace catalogue {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

std::string_view trimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        begin++;
    while (end > begin && isBlank(text[end - 1]))
        end--;
    return text.substr(begin, end - begin);
}

std::string_view trimmedView(const char *text) { return trimmed(textOf(text)); }

int32_t integerOf(const char *text) { return static_cast<int32_t>(zoracat::cLocaleStrtol(text, nullptr, 10)); }
double realOf(const char *text) { return zoracat::cLocaleStrtod(text, nullptr); }

std::string decimalText(long number) {
    char text[32];
    snprintf(text, sizeof text, "%ld", number);
    return text;
}

} // namespace catalogue
