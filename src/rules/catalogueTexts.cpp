// How the catalogue reads the text of its elements (see catalogueTexts.h).
#include "rules/catalogueTexts.h"

#include "rules/numberText.h"

#include <cstdio>

namespace catalogue {

int32_t integerOf(const char *text) { return static_cast<int32_t>(zoracat::cLocaleStrtol(text, nullptr, 10)); }
double realOf(const char *text) { return zoracat::cLocaleStrtod(text, nullptr); }

std::string decimalText(long number) {
    char text[32];
    snprintf(text, sizeof text, "%ld", number);
    return text;
}

} // namespace catalogue
