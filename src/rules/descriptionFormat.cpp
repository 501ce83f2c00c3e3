// Descriptions as formats for one integer (see descriptionFormat.h).
#include "rules/descriptionFormat.h"

#include "rules/catalogueNames.h"
#include "rules/catalogueTables.h"
#include "rules/catalogueTexts.h"

#include <cstdio>
#include <cstring>

namespace catalogue {

namespace {

// A parsed "%[flags][width]conversion" at the start of a text.
struct Conversion {
    std::size_t length = 0; // characters of the whole conversion
    std::string flags;      // of "-+ 0#"
    long width = -1;        // -1: none
    char conversion = '\0'; // the conversion character, '\0' at the end of the text
};

Conversion parseConversion(std::string_view text) {
    Conversion parsed;
    std::size_t at = 1; // past the '%'
    while (at < text.size() && std::string_view("-+ 0#").find(text[at]) != std::string_view::npos)
        parsed.flags += text[at++];
    if (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        parsed.width = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (parsed.width <= maxDescriptionWidth) // saturates: any wider is capped anyway
                parsed.width = parsed.width * 10 + (text[at] - '0');
            at++;
        }
    }
    if (at < text.size())
        parsed.conversion = text[at++];
    parsed.length = at;
    return parsed;
}

// Appends number in decimal, as "%d" writes it.
void appendDecimal(std::string &text, int32_t number) {
    char digits[12];
    char *end = digits + sizeof digits, *at = end;
    uint32_t magnitude = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    do
        *--at = static_cast<char>('0' + magnitude % 10);
    while ((magnitude /= 10) != 0);
    if (number < 0)
        *--at = '-';
    text.append(at, end);
}

std::string integerField(const Conversion &conversion, int32_t number) {
    // The conversion is rebuilt here from checked parts; '#' has no meaning
    // for an integer and is left out.
    std::string conversionText = "%";
    for (char flag : conversion.flags)
        if (flag != '#')
            conversionText += flag;
    long width = conversion.width > maxDescriptionWidth ? maxDescriptionWidth : conversion.width;
    if (width >= 0)
        conversionText += decimalText(width);
    conversionText += 'd';
    char field[maxDescriptionWidth + 16];
    snprintf(field, sizeof field, conversionText.c_str(), static_cast<int>(number));
    return field;
}

} // namespace

DescriptionFormatCheck checkDescriptionFormat(std::string_view format) {
    DescriptionFormatCheck check{DescriptionFormatKind::plainText, 0, ""};
    for (std::size_t at = 0; at < format.size(); at++) {
        if (format[at] != '%')
            continue;
        Conversion conversion = parseConversion(format.substr(at));
        auto refuse = [&](std::string reason) {
            return DescriptionFormatCheck{DescriptionFormatKind::notAFormat, at, std::move(reason)};
        };
        if (conversion.conversion == '%' && conversion.length == 2) {
            at++;
            continue;
        }
        if (conversion.conversion == '\0')
            return refuse("a \"%\" ends the text unfinished");
        if (conversion.conversion != 'd' && conversion.conversion != 'i') {
            std::string seen(format.substr(at, conversion.length));
            return refuse("\"" + seen + "\" is not an integer conversion (only %d or %i, with flags \"-+ 0#\" "
                          "and a width, and %% are allowed)");
        }
        if (check.kind == DescriptionFormatKind::oneInteger)
            return refuse("a second integer conversion: only one number is filled in");
        check.kind = DescriptionFormatKind::oneInteger;
        at += conversion.length - 1;
    }
    return check;
}

namespace {

// The description format into description, with each integer conversion
// replaced by what appendNumber(description, conversion) appends and "%%" by
// "%"; a notAFormat text unchanged.
template <typename AppendNumber>
void fillDescription(std::string &description, std::string_view format, AppendNumber appendNumber) {
    description.clear();
    if (checkDescriptionFormat(format).kind == DescriptionFormatKind::notAFormat) {
        description.assign(format);
        return;
    }
    for (std::size_t at = 0; at < format.size(); at++) {
        if (format[at] != '%') {
            description += format[at];
            continue;
        }
        Conversion conversion = parseConversion(format.substr(at));
        if (conversion.conversion == '%')
            description += '%';
        else
            appendNumber(description, conversion);
        at += conversion.length - 1;
    }
}

} // namespace

std::string formatDescription(std::string_view format, int32_t number) {
    std::string description;
    formatDescriptionInto(description, format, number);
    return description;
}

void formatDescriptionInto(std::string &description, std::string_view format, int32_t number) {
    fillDescription(description, format, [number](std::string &text, const Conversion &conversion) {
        if (conversion.flags.empty() && conversion.width < 0)
            appendDecimal(text, number); // a plain %d or %i, the common case
        else
            text += integerField(conversion, number);
    });
}

std::string formatDescriptionTemplate(std::string_view format, std::string_view placeholder) {
    std::string description;
    fillDescription(description, format,
                    [placeholder](std::string &text, const Conversion &) { text += placeholder; });
    return description;
}

std::string descriptionTemplate(const productInfo_str &record) {
    if (isUnnumbered(record))
        return record.description ? record.description : "";
    return formatDescriptionTemplate(record.titleFormat ? record.titleFormat : "", numberPlaceholder(record));
}

std::string_view descriptionView(const char *elementText) {
    // The text as a 512-byte buffer holds it, then trimmed.
    return trimmed(std::string_view(elementText, strnlen(elementText, maxNameLength)));
}

std::string descriptionText(const char *elementText) { return std::string(descriptionView(elementText)); }

} // namespace catalogue
