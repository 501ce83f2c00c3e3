// Full product names: the default prefix and suffix of an algorithm, the
// name of a record, and whether a name fits a pair's header.
#pragma once

#include "rules/catalogueTexts.h"
#include "zoracat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

// ---- names --------------------------------------------------------------

// The prefix of an algorithm without a prefix element: the product name, with
// "_" after it when the algorithm is numbered; cut to maxNameLength.
std::string defaultPrefix(std::string_view productName, bool numbered);

// The suffix of an algorithm without a suffix element: "_" and the algorithm
// name, or the empty text for an algorithm without a name.
std::string defaultSuffix(std::string_view algorithmName);

// True when the record is unnumbered: paramDesignator "none" (a NULL
// paramDesignator counts as the record default "none").
bool isUnnumbered(const productInfo_str &record);

// The full product name of record: prefix + suffix when unnumbered, else
// prefix + prod_ix in decimal + suffix.  A NULL prefix or suffix counts as
// the empty text; the result is cut to maxNameLength.
std::string fullProductName(const productInfo_str &record);

// The text that stands for a numbered record's number where no number is
// given: its designator in angle brackets ("<wave>", "<band>", "<int>").
std::string numberPlaceholder(const productInfo_str &record);

// The name of a pair read without a number, as listings show it: the full
// name when unnumbered, else prefix + numberPlaceholder + suffix
// ("Rrs_<wave>"; not cut).
std::string templateProductName(const productInfo_str &record);

// The same from a pair's naming items: its prefix, suffix and paramDesignator
// ("none" for an unnumbered pair).
std::string templateProductName(std::string_view prefix, std::string_view suffix, std::string_view designator);

// The same written in place, for a listing that writes many names into one
// text: its length, and the name written at out (which has room for that
// many bytes; no NUL written).
std::size_t templateProductNameLength(std::string_view prefix, std::string_view suffix, std::string_view designator);
void writeTemplateProductName(char *out, std::string_view prefix, std::string_view suffix,
                              std::string_view designator);

// The full names under which a run for a sensor can ask for a
// wavelength-numbered pair: prefix + wavelength + suffix for each of the
// sensor's band wavelengths (in their order) inside [paramWaveMin,
// paramWaveMax], each name once.  The lookup may still give a name to an
// earlier pair.
std::vector<std::string> wavelengthProductNames(const productInfo_str &record, const int32_t *wavelengths,
                                                std::size_t count);

// The full name of a numbered record's pair with number: prefix + number +
// suffix (not cut: the lookup matches the whole name).
std::string numberedProductName(const productInfo_str &record, int32_t number);

// ---- matching a full name -------------------------------------------------

// How a pair is numbered, as far as its full names go.
enum class Numbering : std::uint8_t {
    none,       // paramDesignator "none" (or NULL): the name is prefix + suffix
    wavelength, // "wave": the number must lie in the region and be a band of the sensor
    plain,      // "band", "int" (any other value): any integer
};

Numbering numberingOf(const char *paramDesignator);
Numbering numberingOf(std::string_view paramDesignator); // one without text (data() null) as NULL

// What a name is compared with: the naming items of a pair's header.
struct NameHeader {
    std::string_view prefix;
    std::string_view suffix;
    Numbering numbering = Numbering::none;
    int32_t waveMin = -1;
    int32_t waveMax = -1;
};

// The naming items of a record (a NULL prefix or suffix counts as empty).
NameHeader nameHeaderOf(const productInfo_str &record);

// The outcome of a name against one pair's header, before any question to
// the sensor.
struct NameTest {
    enum class Outcome {
        noMatch,
        match,               // number is the pair's number (-1 unnumbered)
        matchIfSensorHasBand // a wavelength in the region: a match when the sensor has a band at number
    };
    Outcome outcome = Outcome::noMatch;
    int32_t number = -1;
};

// Tests name, byte for byte, against a pair with the given header.  An
// unnumbered pair matches only prefix + suffix exactly (joined without a
// length limit).  A numbered pair needs name = prefix, a middle of one or
// more characters, suffix; the whole middle (however long) must be an
// integer by isValidInt, read with strtol; for "wave" it must then lie in
// [waveMin, waveMax].
NameTest testFullName(std::string_view name, const NameHeader &header);

// ---- for the other catalogue rules ----

// The default prefix and suffix as their two parts, for a read that joins
// them without a copy.
JoinedText defaultPrefixParts(std::string_view productName, bool numbered);
JoinedText defaultSuffixParts(std::string_view algorithmName);

} // namespace catalogue
