// How a product or algorithm is numbered (its paramDesignator elements) and
// which of its range elements apply to a number.
#pragma once

#include "rules/catalogueProblems.h"
#include "rules/textArena.h"
#include "zoracat.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace catalogue {

// Applies the paramDesignator children of node to record: none leaves it
// unchanged; otherwise it starts as "none" with both bounds -1, and each
// child in document order (trimmed) either sets a plain designator and ends
// the reading, or widens the record's wavelength region under "wave".  An
// illegal value is reported and skipped.
Problems applyParamDesignators(productInfo_str &record, pugi::xml_node node);

// The children of a range element, read as reals, and the record field
// each sets.
struct RangeValue {
    const char *element;
    double productInfo_str::*member;
};

inline constexpr RangeValue rangeValues[] = {
    {"validMin", &productInfo_str::validMin},       {"validMax", &productInfo_str::validMax},
    {"displayMin", &productInfo_str::displayMin},   {"displayMax", &productInfo_str::displayMax},
    {"scaleFactor", &productInfo_str::scaleFactor}, {"addOffset", &productInfo_str::addOffset},
};

// The attributes that make a range conditional, read with as_int.
inline constexpr const char *rangeAttributeNames[] = {"min", "max"};

// Sets each of validMin, validMax, displayMin, displayMax, scaleFactor and
// addOffset (rangeValues) that rangeNode has as a child element; leaves the
// others.
void applySingleRange(productInfo_str &record, pugi::xml_node rangeNode);

// When a range element applies: always (neither a min nor a max attribute),
// for the wavelengths of its interval (both), or never (only one of them).
enum class RangeCondition { always, interval, never };

RangeCondition rangeCondition(pugi::xml_node rangeNode);

// The interval of a range element with both attributes, each read with
// pugixml's as_int (0 for a value that is not a number).
struct WavelengthInterval {
    int32_t min;
    int32_t max;
    bool holds(int32_t wavelength) const { return min <= wavelength && wavelength <= max; }
};

WavelengthInterval rangeInterval(pugi::xml_node rangeNode);

// The two passes over node's range children: every range without min and
// max attributes in document order, then the first whose interval holds
// wavelength.  A range with only one of the two attributes never applies.
void applyRanges(productInfo_str &record, pugi::xml_node node, int32_t wavelength);

// ---- for the other catalogue rules ----

// A record's numbering as views: into the document, or literals.
struct NumberingValue {
    std::string_view designator;
    int32_t waveMin;
    int32_t waveMax;
    // The designator's place in pairDesignators (catalogueTables.h), as
    // readNumbering found it: 0 ("none") unless the read gave another, and
    // 0 in a numbering made from a record's texts (a record keeps no place).
    std::uint8_t designatorPlace = 0;
};

// The numbering that the paramDesignator children of an element give, from
// the first of them: "none" with both bounds -1, then each child in document
// order.  Illegal values are reported.
NumberingValue readNumbering(pugi::xml_node first, Problems &problems);

// A numbering into record: its designator and wavelength bounds.
void setNumbering(productInfo_str &record, const TextStore &texts, const NumberingValue &numbering);

// The numbering rules with the first paramDesignator child of an element
// (an empty node: the record is left unchanged).
void applyNumbering(productInfo_str &record, const TextStore &texts, pugi::xml_node first, Problems &problems);

// The range rules from the first range child of an element.
void applyRangesFrom(productInfo_str &record, pugi::xml_node firstRange, int32_t wavelength);

// Of the ranges from firstRange on, the one with an interval that
// applyRangesFrom applies for wavelength (the first that holds it), or an
// empty node: with the ranges that always apply, all that wavelength
// changes in them.
pugi::xml_node holdingRange(pugi::xml_node firstRange, int32_t wavelength);

// The ranges with an interval from a first range on, each with its interval,
// found once for the holding range of one number after another (a numbered
// pair's names): holding() then reads no attribute.
class IntervalRanges {
public:
    // Those from firstRange on, in place of any found before.
    void find(pugi::xml_node firstRange);
    // holdingRange(firstRange, wavelength), of the firstRange found.
    pugi::xml_node holding(int32_t wavelength) const;

private:
    struct Range {
        pugi::xml_node node;
        WavelengthInterval interval;
    };
    std::vector<Range> ranges_;
};

} // namespace catalogue
