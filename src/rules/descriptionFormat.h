// The description of a numbered algorithm as a format for its number: which
// texts are formats for one integer, and the formatter of that subset of
// printf, which never hands catalogue text to printf as a format.
#pragma once

#include "zoracat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace catalogue {

// ---- descriptions -------------------------------------------------------

// What a description text is as a format for one integer.
enum class DescriptionFormatKind {
    plainText,  // no conversion; at most "%%"
    oneInteger, // exactly one %d or %i (flags "-+ 0#", a width), and "%%"
    notAFormat, // anything else: copied literally, never used as a format
};

struct DescriptionFormatCheck {
    DescriptionFormatKind kind;
    std::size_t position;       // notAFormat: offset of the '%' that is not honoured
    std::string reason;         // notAFormat: why, for a report
    std::size_t conversion = 0; // oneInteger: offset of the '%' of its integer conversion
};

DescriptionFormatCheck checkDescriptionFormat(std::string_view format);

// The description of a numbered algorithm: format with number filled in, as
// printf would for a plainText or oneInteger format ("%%" gives "%", the '#'
// flag has no effect on an integer, a width above maxDescriptionWidth is
// taken as maxDescriptionWidth).  A notAFormat text is returned unchanged.
// The text never reaches printf as a format.
std::string formatDescription(std::string_view format, int32_t number);

// formatDescription into description (replacing what it held), so that a
// buffer kept from read to read is reused.
void formatDescriptionInto(std::string &description, std::string_view format, int32_t number);

// A description format checked and parsed once, for filling in with one
// number after another (a numbered pair's names): each fill then only
// copies the text around the conversion and writes the number.  It views
// format, which must outlive it.  The one-shot calls above and below fill
// one of these.
class DescriptionFormat {
public:
    DescriptionFormat() = default; // the empty text
    explicit DescriptionFormat(std::string_view format);

    DescriptionFormatKind kind() const { return kind_; }
    // formatDescriptionInto(description, format, number).
    void fillInto(std::string &description, int32_t number) const;
    // formatDescriptionTemplate(format, placeholder), into description.
    void fillTemplateInto(std::string &description, std::string_view placeholder) const;

private:
    template <typename AppendNumber> void fill(std::string &description, AppendNumber appendNumber) const;

    std::string_view format_;
    DescriptionFormatKind kind_ = DescriptionFormatKind::plainText;
    // oneInteger: the conversion's place and length in format_, its flags
    // (of "-+ 0#") and width (-1: none).
    std::size_t conversionAt_ = 0, conversionLength_ = 0;
    std::string_view flags_;
    long width_ = -1;
    bool percents_ = false; // whether the text besides the conversion holds a "%%"
};

// The description format with placeholder in place of its number: as
// formatDescription, but the integer conversion (flags and width included)
// gives placeholder as it stands.  A notAFormat text is returned unchanged.
std::string formatDescriptionTemplate(std::string_view format, std::string_view placeholder);

// The description of a pair read without a number, as listings show it: the
// description when unnumbered, else the format (titleFormat) filled in with
// numberPlaceholder ("Reflectance at <wave> nm").
std::string descriptionTemplate(const productInfo_str &record);

// The description text T of a description element's text: its first
// maxNameLength bytes, then trimmed of leading and trailing blanks.
std::string descriptionText(const char *elementText);

// descriptionText as a view into elementText.
std::string_view descriptionView(const char *elementText);

} // namespace catalogue
