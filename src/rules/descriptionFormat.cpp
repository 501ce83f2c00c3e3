// Descriptions as formats for one integer (see descriptionFormat.h).
#include "rules/descriptionFormat.h"

#include "rules/catalogueNames.h"
#include "rules/catalogueTables.h"
#include "rules/catalogueTexts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace catalogue {

namespace {

// A parsed "%[flags][width]conversion" at the start of a text.
struct Conversion {
    std::size_t length = 0;  // characters of the whole conversion
    std::string_view flags;  // of "-+ 0#", as they stand in the text
    long width = -1;         // -1: none
    char conversion = '\0';  // the conversion character, '\0' at the end of the text
};

Conversion parseConversion(std::string_view text) {
    Conversion parsed;
    std::size_t at = 1; // past the '%'
    while (at < text.size() && std::string_view("-+ 0#").find(text[at]) != std::string_view::npos)
        at++;
    parsed.flags = text.substr(1, at - 1);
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
    text.append(at, static_cast<std::size_t>(end - at));
}

std::string integerField(std::string_view flags, long conversionWidth, int32_t number) {
    // The conversion is rebuilt here from checked parts; '#' has no meaning
    // for an integer and is left out.
    std::string conversionText = "%";
    for (char flag : flags)
        if (flag != '#')
            conversionText += flag;
    long width = conversionWidth > maxDescriptionWidth ? maxDescriptionWidth : conversionWidth;
    if (width >= 0)
        conversionText += decimalText(width);
    conversionText += 'd';
    char field[maxDescriptionWidth + 16];
    snprintf(field, sizeof field, conversionText.c_str(), static_cast<int>(number));
    return field;
}

} // namespace

namespace {

// checkDescriptionFormat, with the integer conversion of a oneInteger format
// into integer.
DescriptionFormatCheck checkFormat(std::string_view format, Conversion &integer) {
    DescriptionFormatCheck check{DescriptionFormatKind::plainText, 0, "", 0};
    for (std::size_t at = format.find('%'); at != std::string_view::npos; at = format.find('%', at + 1)) {
        Conversion conversion = parseConversion(format.substr(at));
        auto refuse = [&](std::string reason) {
            return DescriptionFormatCheck{DescriptionFormatKind::notAFormat, at, std::move(reason), 0};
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
        check.conversion = at;
        integer = conversion;
        at += conversion.length - 1;
    }
    return check;
}

} // namespace

DescriptionFormatCheck checkDescriptionFormat(std::string_view format) {
    Conversion integer;
    return checkFormat(format, integer);
}

namespace {

// Appends text, a part of a checked format without its integer conversion,
// with each "%%" as "%" (the check lets no other '%' through); percents:
// whether text holds one.
void appendLiteral(std::string &description, std::string_view text, bool percents) {
    if (!percents) {
        description.append(text.data(), text.size());
        return;
    }
    for (std::size_t at = 0; at < text.size(); at += 2) {
        // The text up to the next "%%", in one piece.
        std::size_t next = std::min(text.find('%', at), text.size());
        description.append(text, at, next - at);
        if (next == text.size())
            break;
        description += '%';
        at = next;
    }
}

} // namespace

DescriptionFormat::DescriptionFormat(std::string_view format) : format_(format) {
    Conversion conversion;
    DescriptionFormatCheck check = checkFormat(format, conversion);
    kind_ = check.kind;
    if (kind_ == DescriptionFormatKind::plainText)
        percents_ = format.find('%') != std::string_view::npos;
    if (kind_ != DescriptionFormatKind::oneInteger)
        return;
    conversionAt_ = check.conversion;
    conversionLength_ = conversion.length;
    flags_ = conversion.flags;
    width_ = conversion.width;
    percents_ = format.find('%') != conversionAt_ ||
                format.find('%', conversionAt_ + conversionLength_) != std::string_view::npos;
}

// The format into description, the integer conversion replaced by what
// appendNumber(description) appends and "%%" by "%"; a notAFormat text
// unchanged.
template <typename AppendNumber>
void DescriptionFormat::fill(std::string &description, AppendNumber appendNumber) const {
    description.clear();
    if (kind_ == DescriptionFormatKind::notAFormat) {
        description.assign(format_);
        return;
    }
    description.reserve(format_.size() + 16);
    if (kind_ == DescriptionFormatKind::plainText) {
        appendLiteral(description, format_, percents_);
        return;
    }
    appendLiteral(description, format_.substr(0, conversionAt_), percents_);
    appendNumber(description);
    appendLiteral(description, format_.substr(conversionAt_ + conversionLength_), percents_);
}

void DescriptionFormat::fillInto(std::string &description, int32_t number) const {
    fill(description, [this, number](std::string &text) {
        if (flags_.empty() && width_ < 0)
            appendDecimal(text, number); // a plain %d or %i, the common case
        else
            text += integerField(flags_, width_, number);
    });
}

void DescriptionFormat::fillTemplateInto(std::string &description, std::string_view placeholder) const {
    fill(description, [placeholder](std::string &text) { text += placeholder; });
}

std::string formatDescription(std::string_view format, int32_t number) {
    std::string description;
    formatDescriptionInto(description, format, number);
    return description;
}

void formatDescriptionInto(std::string &description, std::string_view format, int32_t number) {
    DescriptionFormat(format).fillInto(description, number);
}

std::string formatDescriptionTemplate(std::string_view format, std::string_view placeholder) {
    std::string description;
    DescriptionFormat(format).fillTemplateInto(description, placeholder);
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
