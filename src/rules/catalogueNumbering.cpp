// How a product or algorithm is numbered, and which ranges apply (see
// catalogueNumbering.h).
#include "rules/catalogueNumbering.h"

#include "rules/catalogueTables.h"

#include <cstring>
#include <iterator>

namespace catalogue {

// Reads an element's numbering from its paramDesignator children and puts the values of the range
// elements that fit a wavelength into a record. The numbering is first read as a value holding
// views and then set in the record, so the reading can be used alone. Ranges are sorted by which
// bounds they carry, and the first interval in document order that holds the wavelength is chosen.
// IntervalRanges makes the same choice from a list that find must fill before holding is asked.
NumberingValue readNumbering(pugi::xml_node first, Problems &problems) {
    NumberingValue numbering{"none", -1, -1};
    for (pugi::xml_node element = first; element; element = element.next_sibling("paramDesignator")) {
        std::string_view value = trimmedView(element.child_value());
        const std::size_t plain = designatorPlace(plainDesignators, value); // its place in pairDesignators too
        // A plain designator drops any region gathered so far and leaves later children unread,
        // though problems already reported stay in the list.
        if (plain < plainDesignators.size())
            return {value, -1, -1, static_cast<std::uint8_t>(plain)};
        if (const WavelengthRegion *region = findWavelengthRegion(value)) {
            numbering.designator = wavelengthDesignator;
            numbering.designatorPlace = wavelengthDesignatorPlace;
            // Here -1 means that no region has been read yet, so the first one sets the lower
            // bound. Regions of 400 to 500 and 600 to 700 would give 400 to 700, the gap included.
            if (numbering.waveMin == -1 || numbering.waveMin > region->lowest)
                numbering.waveMin = region->lowest;
            if (numbering.waveMax < region->highest)
                numbering.waveMax = region->highest;
        } else {
            problems.push_back({ProblemKind::illegalParamDesignator, std::string(value), "", element});
        }
    }
    return numbering;
}

void applyNumbering(productInfo_str &record, const TextStore &texts, pugi::xml_node first, Problems &problems) {
    // Without this return, an element with no paramDesignator would reset the record to "none" and
    // lose the numbering it already held.
    if (!first)
        return;
    setNumbering(record, texts, readNumbering(first, problems));
}

void setNumbering(productInfo_str &record, const TextStore &texts, const NumberingValue &numbering) {
    texts.set(record.paramDesignator, numbering.designator);
    record.paramWaveMin = numbering.waveMin;
    record.paramWaveMax = numbering.waveMax;
}

// The first range whose interval holds wavelength (the one that applies
// after those that always do), or none.
pugi::xml_node holdingRange(pugi::xml_node firstRange, int32_t wavelength) {
    // Document order settles overlaps: with 400 to 600 before 500 to 700, wavelength 550 gets the
    // first.
    for (pugi::xml_node range = firstRange; range; range = range.next_sibling("range"))
        if (rangeCondition(range) == RangeCondition::interval && rangeInterval(range).holds(wavelength))
            return range;
    return pugi::xml_node();
}

// The nodes kept are handles into the document, so it must outlive this list; intervals are
// copied, so a later change to the attributes needs a new find.
void IntervalRanges::find(pugi::xml_node firstRange) {
    ranges_.clear();
    for (pugi::xml_node range = firstRange; range; range = range.next_sibling("range"))
        if (rangeCondition(range) == RangeCondition::interval)
            ranges_.push_back({range, rangeInterval(range)});
}

pugi::xml_node IntervalRanges::holding(int32_t wavelength) const {
    for (const Range &range : ranges_)
        if (range.interval.holds(wavelength))
            return range.node;
    return pugi::xml_node();
}

void applyRangesFrom(productInfo_str &record, pugi::xml_node firstRange, int32_t wavelength) {
    // Those that always apply in order, then the one that holds wavelength.
    for (pugi::xml_node range = firstRange; range; range = range.next_sibling("range"))
        if (rangeCondition(range) == RangeCondition::always)
            applySingleRange(record, range);
    // Applied last so that its values replace those of the unconditional ranges; a value it lacks
    // keeps what they set.
    if (pugi::xml_node holding = holdingRange(firstRange, wavelength))
        applySingleRange(record, holding);
}

Problems applyParamDesignators(productInfo_str &record, pugi::xml_node node) {
    Problems problems;
    applyNumbering(record, TextStore(), node.child("paramDesignator"), problems);
    return problems;
}

void applySingleRange(productInfo_str &record, pugi::xml_node rangeNode) {
    // The first child of each value's name, found in one pass.
    bool seen[std::size(rangeValues)] = {};
    for (pugi::xml_node child = rangeNode.first_child(); child; child = child.next_sibling()) {
        const char *name = child.name();
        for (std::size_t value = 0; value < std::size(rangeValues); value++)
            if (std::strcmp(rangeValues[value].element, name) == 0) {
                // The first child of a name wins: validMin children of 0 and then 5 leave 0.
                if (!seen[value]) {
                    seen[value] = true;
                    record.*rangeValues[value].member = realOf(child.child_value());
                }
                break;
            }
    }
}

RangeCondition rangeCondition(pugi::xml_node rangeNode) {
    // This tests presence, not content, so an attribute with an empty value still counts as a
    // bound.
    bool min = rangeNode.attribute("min"), max = rangeNode.attribute("max");
    if (min && max)
        return RangeCondition::interval;
    return min || max ? RangeCondition::never : RangeCondition::always;
}

// A missing attribute would read as 0 here, so callers check for RangeCondition::interval first.
WavelengthInterval rangeInterval(pugi::xml_node rangeNode) {
    return {rangeNode.attribute("min").as_int(), rangeNode.attribute("max").as_int()};
}


void applyRanges(productInfo_str &record, pugi::xml_node node, int32_t wavelength) {
    applyRangesFrom(record, node.child("range"), wavelength);
}

} // namespace catalogue
