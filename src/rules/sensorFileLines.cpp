// How the lines of a characteristics file split (see sensorFileLines.h).
#include "rules/sensorFileLines.h"

#include "rules/numberText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

extern "C" void parseline(const char *line, char *key, char *value) {
    if (line == nullptr || key == nullptr || value == nullptr)
        return;
    const char *equals = strchr(line, '=');
    if (equals == nullptr)
        return;
    // At most 79 characters go into each buffer, so its 80th byte keeps the
    // caller's terminating zero even for lines longer than the reader's.
    const size_t maxText = sensorfile::lineBufferSize - 1;
    auto isBlank = [](char c) { return sensorfile::isWhiteSpace(c); };

    const char *keyBegin = line;
    while (keyBegin < equals && isBlank(*keyBegin))
        keyBegin++;
    const char *keyEnd = equals;
    while (keyEnd > keyBegin && isBlank(keyEnd[-1]))
        keyEnd--;
    memcpy(key, keyBegin, std::min(static_cast<size_t>(keyEnd - keyBegin), maxText));

    const char *valueBegin = equals + 1;
    while (*valueBegin != '\0' && isBlank(*valueBegin))
        valueBegin++;
    const char *valueEnd = valueBegin;
    while (*valueEnd != '\0' && !isBlank(*valueEnd))
        valueEnd++;
    memcpy(value, valueBegin, std::min(static_cast<size_t>(valueEnd - valueBegin), maxText));
}

namespace sensorfile {

bool isWhiteSpace(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
        return byte == ' ' || (byte >= '\t' && byte <= '\r');
    return isspace(byte) != 0;
}

float parseBandValue(const char *value) {
    // from_chars reads the same numbers as strtod in the "C" locale, rounded
    // the same way, but faster; it takes neither "+" nor hexadecimal, and
    // reports overflow instead of giving infinity, so those go to strtod.
    const char *digits = value + (value[0] == '-' ? 1 : 0);
    bool plainDecimal = (isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.') &&
                        !(digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'));
    if (plainDecimal) {
        double number = 0;
        std::from_chars_result result = std::from_chars(value, value + strlen(value), number);
        if (result.ec == std::errc())
            return static_cast<float>(number);
    }
    return static_cast<float>(zoracat::cLocaleStrtod(value, nullptr));
}

std::optional<int32_t> parseBandCount(const char *value) {
    errno = 0;
    long long count = zoracat::cLocaleStrtoll(value, nullptr, 10);
    if (errno == ERANGE || count < INT32_MIN || count > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(count);
}

} // namespace sensorfile
