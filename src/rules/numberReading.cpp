// How a conversion takes a number text (see numberReading.h).
#include "rules/numberReading.h"

#include "rules/numberText.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zoracat {

namespace {

// Also true when at equals text.size(), so empty text and a number that ends the text both pass.
bool onlyBlanksFrom(std::string_view text, std::size_t at) {
    for (; at < text.size(); at++)
        if (!isCLocaleSpace(text[at]))
            return false;
    return true;
}

// Takes a to f whatever the base; the caller stops at a digit not below its base.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// pugixml's as_int: the value and where the digits end.
NumberReading readXmlInteger(std::string_view text) {
    NumberReading reading;
    std::size_t at = 0;
    while (at < text.size() && isCLocaleSpace(text[at]))
        at++;
    bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        at++;
    int base = 10;
    // A bare "0x" is taken as a prefix too: no digit follows, so it ends as noNumber with stop
    // after the x.
    if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    const std::size_t digits = at;
    uint64_t magnitude = 0;
    bool tooLarge = false;
    for (; at < text.size(); at++) {
        int digit = hexDigit(text[at]);
        if (digit < 0 || digit >= base)
            break;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Latched, because the loop runs on to find where the digits end and a long text can wrap
        // the 64-bit magnitude: "0x10000000000000000" wraps to 0 but stays too large.
        tooLarge = tooLarge || magnitude > 0x80000000u;
    }
    reading.stop = at;
    // The negative side reaches one further: "-2147483648" fits, while "2147483648" saturates to
    // 2147483647.
    const uint64_t limit = negative ? 0x80000000u : 0x7fffffffu;
    if (tooLarge || magnitude > limit) {
        reading.value = negative ? INT32_MIN : INT32_MAX;
        reading.fault = NumberReading::Fault::outOfRange;
        return reading;
    }
    reading.value = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
    if (at == digits)
        reading.fault = NumberReading::Fault::noNumber;
    else if (!onlyBlanksFrom(text, at))
        reading.fault = NumberReading::Fault::trailingText;
    return reading;
}

} // namespace

NumberReading readNumberText(std::string_view text, NumberForm form) {
    using Fault = NumberReading::Fault;
    if (onlyBlanksFrom(text, 0)) {
        NumberReading empty;
        empty.fault = Fault::empty;
        return empty;
    }
    if (form == NumberForm::xmlInteger)
        return readXmlInteger(text);

    NumberReading reading;
    const char *begin = text.data();
    char *end = nullptr;
    // The conversion sets errno only on failure, so an ERANGE left from an earlier call would
    // otherwise count against this text.
    errno = 0;
    if (form == NumberForm::integer32) {
        long value = cLocaleStrtol(begin, &end, 10);
        const bool fits = errno != ERANGE && value >= INT32_MIN && value <= INT32_MAX;
        // Keeps the low 32 bits: with a 64-bit long, "4294967297" gives 1 and is marked
        // outOfRange.
        reading.value = static_cast<int32_t>(value);
        if (!fits && end != begin)
            reading.fault = Fault::outOfRange;
    } else {
        double value = cLocaleStrtod(begin, &end);
        // Narrowing comes before the finite test, so "1e39", finite as a double, is notFinite as
        // real32.
        reading.value = form == NumberForm::real32 ? static_cast<double>(static_cast<float>(value)) : value;
        if (end != begin && !std::isfinite(reading.value))
            reading.fault = Fault::notFinite;
    }
    reading.stop = static_cast<std::size_t>(end - begin);
    // A range or finite fault outranks trailing text; "1,5" as a real stops at offset 1 with
    // trailingText and value 1.
    if (end == begin)
        reading.fault = Fault::noNumber;
    else if (reading.fault == Fault::none && !onlyBlanksFrom(text, reading.stop))
        reading.fault = Fault::trailingText;
    return reading;
}

} // namespace zoracat
