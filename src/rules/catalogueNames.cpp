// Full product names (see catalogueNames.h).
#include "rules/catalogueNames.h"

#include "rules/catalogueTables.h"
#include "tamrix.h"

#include <algorithm>
#include <cstring>

namespace catalogue {

// Builds full product names and tests a given name against a pair's prefix, suffix and numbering.
// Default parts and unnumbered names are worked out as pairs of views before anything is copied,
// so the measuring, writing and string forms of an unnumbered name cut at the same byte.
// testFullName goes the other way: it takes the number out of the name and leaves the question
// about the sensor's bands to its caller. No state is kept between calls.
JoinedText defaultPrefixParts(std::string_view productName, bool numbered) {
    // A name that already fills maxNameLength leaves no room for the underscore, so the second
    // part stays empty; a numbered name one byte shorter still gets it and ends exactly at the
    // limit.
    if (productName.size() >= maxNameLength)
        return {productName.substr(0, maxNameLength), {}};
    return {productName, numbered ? "_" : ""};
}

JoinedText defaultSuffixParts(std::string_view algorithmName) {
    return algorithmName.empty() ? JoinedText{} : JoinedText{"_", algorithmName};
}

// ---- names --------------------------------------------------------------

std::string defaultPrefix(std::string_view productName, bool numbered) {
    JoinedText parts = defaultPrefixParts(productName, numbered);
    return std::string(parts.first) + std::string(parts.second);
}

std::string defaultSuffix(std::string_view algorithmName) {
    JoinedText parts = defaultSuffixParts(algorithmName);
    return std::string(parts.first) + std::string(parts.second);
}

bool isUnnumbered(const productInfo_str &record) {
    return record.paramDesignator == nullptr || equals(record.paramDesignator, "none");
}

namespace {

// The number's placeholder, <designator>, at the end of name.
void appendPlaceholder(std::string &name, std::string_view designator) {
    name.append(1, '<').append(designator).append(1, '>');
}

std::string placeholderOf(std::string_view designator) {
    std::string placeholder;
    placeholder.reserve(designator.size() + 2);
    appendPlaceholder(placeholder, designator);
    return placeholder;
}

// An unnumbered pair's full name, prefix + suffix cut to maxNameLength: the
// two parts it keeps.
JoinedText unnumberedParts(std::string_view prefix, std::string_view suffix) {
    // The prefix is cut first, so that the subtraction on the next line cannot wrap below zero.
    // Were the limit 10, a prefix of 8 bytes and a suffix of 5 would keep 8 and 2.
    prefix = prefix.substr(0, maxNameLength);
    return {prefix, suffix.substr(0, maxNameLength - prefix.size())};
}

std::string unnumberedName(std::string_view prefix, std::string_view suffix) {
    const JoinedText parts = unnumberedParts(prefix, suffix);
    std::string name;
    name.reserve(parts.first.size() + parts.second.size());
    name.append(parts.first).append(parts.second);
    return name;
}

// Returns the place just after the copied bytes, so that the next part can be written from there.
char *written(char *out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

} // namespace

std::string numberPlaceholder(const productInfo_str &record) {
    return placeholderOf(record.paramDesignator ? record.paramDesignator : "none");
}

std::string templateProductName(const productInfo_str &record) {
    return templateProductName(record.prefix ? record.prefix : "", record.suffix ? record.suffix : "",
                               record.paramDesignator ? record.paramDesignator : "none");
}

std::string templateProductName(std::string_view prefix, std::string_view suffix, std::string_view designator) {
    // The write fills raw bytes and cannot grow the string, so the length function and the writer
    // must take the same branch and cut alike for a given designator.
    std::string name(templateProductNameLength(prefix, suffix, designator), '\0');
    writeTemplateProductName(name.data(), prefix, suffix, designator);
    return name;
}

std::size_t templateProductNameLength(std::string_view prefix, std::string_view suffix, std::string_view designator) {
    if (designator == "none") {
        const JoinedText parts = unnumberedParts(prefix, suffix);
        return parts.first.size() + parts.second.size();
    }
    // The 2 counts the angle brackets: "Rrs_" with "wave" and an empty suffix takes 4 + 4 + 2 = 10
    // bytes.
    return prefix.size() + designator.size() + 2 + suffix.size();
}

void writeTemplateProductName(char *out, std::string_view prefix, std::string_view suffix,
                              std::string_view designator) {
    if (designator == "none") {
        const JoinedText parts = unnumberedParts(prefix, suffix);
        written(written(out, parts.first), parts.second);
        return;
    }
    out = written(out, prefix);
    *out++ = '<';
    out = written(out, designator);
    *out++ = '>';
    written(out, suffix);
}

std::vector<std::string> wavelengthProductNames(const productInfo_str &record, const int32_t *wavelengths,
                                                std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t band = 0; band < count; band++) {
        int32_t wavelength = wavelengths[band];
        if (wavelength < record.paramWaveMin || wavelength > record.paramWaveMax)
            continue;
        std::string name = numberedProductName(record, wavelength);
        // Searching the names gathered so far keeps the order of the bands: wavelengths 443, 412,
        // 443 in the region give two names, 443 first.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

std::string numberedProductName(const productInfo_str &record, int32_t number) {
    return std::string(record.prefix ? record.prefix : "") + decimalText(number) + (record.suffix ? record.suffix : "");
}

std::string fullProductName(const productInfo_str &record) {
    if (isUnnumbered(record))
        return unnumberedName(record.prefix ? record.prefix : "", record.suffix ? record.suffix : "");
    std::string name = record.prefix ? record.prefix : "";
    name += decimalText(record.prod_ix);
    name += record.suffix ? record.suffix : "";
    // The cut falls on the joined text, so a long prefix can push out the suffix and even digits
    // of the number.
    if (name.size() > maxNameLength)
        name.resize(maxNameLength);
    return name;
}

// ---- matching a full name -------------------------------------------------

Numbering numberingOf(std::string_view paramDesignator) {
    // Only a null data() counts as absent; an empty text with data passes this test and ends up
    // plain.
    if (paramDesignator.data() == nullptr || paramDesignator == "none")
        return Numbering::none;
    if (paramDesignator == wavelengthDesignator)
        return Numbering::wavelength;
    return Numbering::plain;
}

Numbering numberingOf(const char *paramDesignator) { return numberingOf(textOf(paramDesignator)); }

NameHeader nameHeaderOf(const productInfo_str &record) {
    // The views point into the record's own texts, so the header is valid only while those stay in
    // place.
    return {record.prefix ? record.prefix : "", record.suffix ? record.suffix : "",
            numberingOf(record.paramDesignator), record.paramWaveMin, record.paramWaveMax};
}

NameTest testFullName(std::string_view name, const NameHeader &header) {
    using Outcome = NameTest::Outcome;
    const std::string_view prefix = header.prefix, suffix = header.suffix;
    // substr clamps its length, so a name shorter than the prefix simply compares unequal; past
    // this test the name is long enough for the next substr not to throw.
    if (name.substr(0, prefix.size()) != prefix)
        return {};
    std::string_view rest = name.substr(prefix.size());
    if (header.numbering == Numbering::none)
        return rest == suffix ? NameTest{Outcome::match, -1} : NameTest{};
    // The <= demands at least one byte for the number and keeps the subtraction from wrapping. For
    // "Rrs_443_x" with prefix "Rrs_" and suffix "_x", rest is "443_x", 5 bytes against 2, which
    // leaves "443".
    if (rest.size() <= suffix.size() || rest.substr(rest.size() - suffix.size()) != suffix)
        return {};
    std::string middle(rest.substr(0, rest.size() - suffix.size()));
    if (!isValidInt(middle.c_str()))
        return {};
    int32_t number = integerOf(middle.c_str());
    if (header.numbering == Numbering::plain)
        return {Outcome::match, number};
    // Both bounds belong to the region: with 400 to 700, 700 still goes on to the band question
    // and 701 is no match.
    if (number < header.waveMin || number > header.waveMax)
        return {};
    return {Outcome::matchIfSensorHasBand, number};
}

} // namespace catalogue
