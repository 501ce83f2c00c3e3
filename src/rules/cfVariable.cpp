// A product record as a CF variable (see cfVariable.h and zoracat_cf.h).
#include "rules/cfVariable.h"

#include "rules/errorText.h"
#include "rules/numberText.h"
#include "rules/textEscape.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zoracat {

// ---- storage types ------------------------------------------------------

const StorageType *storageTypeNamed(std::string_view name) {
    for (const StorageType &type : storageTypes)
        if (name == type.name)
            return &type;
    return nullptr;
}

const StorageType *storageTypeOfCode(int32_t netcdfType) {
    for (const StorageType &type : storageTypes)
        if (netcdfType == type.netcdfType)
            return &type;
    return nullptr;
}

namespace {

// The greatest whole double below a whole type's limit (127 for byte;
// 2^63 - 1024 for int64, whose largest value no double holds).
double highestWhole(const StorageType &type) {
    // A whole type's limit is one past its largest value. Up to 2^53 doubles hold every whole
    // number, so limit - 1 is exact; above that the subtraction would round back to the limit
    // itself, so the next lower double is taken.
    return type.limit <= 9007199254740992.0 ? type.limit - 1.0 : std::nextafter(type.limit, 0.0);
}

} // namespace

// Tests the value as it stands, without rounding. Types that are not whole also take NaN and the
// infinities.
bool typeHolds(const StorageType &type, double value) {
    if (!type.whole)
        return !std::isfinite(value) || std::fabs(value) <= type.limit;
    // The upper bound is exclusive because limit is one past the largest value: for short, 32767
    // passes and 32768 does not.
    return std::isfinite(value) && value == std::floor(value) && value >= type.lowest && value < type.limit;
}

// Gives the nearest value that the type can store, so a value out of range becomes the end of the
// range. NaN comes back unchanged even for a whole type, and the caller must deal with it (see
// Builder::held).
double storedIn(const StorageType &type, double value) {
    if (std::isnan(value))
        return value;
    // std::round takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3. An infinity
    // stays infinite through the rounding, and the clamp then turns it into the lowest or highest
    // value.
    if (type.whole)
        return std::clamp(std::round(value), type.lowest, highestWhole(type));
    if (!std::isfinite(value))
        return value;
    // The clamp must come before the cast below, since converting a double beyond float's range is
    // undefined. The cast to float and back yields the number a reader of the stored float sees:
    // 0.1 becomes 0.10000000149011612.
    value = std::clamp(value, type.lowest, type.limit);
    return type.netcdfType == ZORACAT_CF_TYPE_FLOAT ? static_cast<double>(static_cast<float>(value)) : value;
}

// The type of scale_factor and add_offset: double for double data, float for every other type. The
// dereference relies on the float row being in storageTypes.
const StorageType &packingType(const StorageType &type) {
    return type.netcdfType == ZORACAT_CF_TYPE_DOUBLE ? type : *storageTypeOfCode(ZORACAT_CF_TYPE_FLOAT);
}

// NaN and the infinities are spelled out first, so their text is fixed and a NaN shows no sign.
std::string shortestNumber(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double, whatever the locale. That takes at most 24 characters, so the buffer cannot run out
    // and the error code needs no check.
    char text[64];
    std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// ---- problems -------------------------------------------------------------

namespace {

struct ProblemName {
    uint32_t bit;
    const char *name;
};
const ProblemName problemNames[] = {
    {ZORACAT_CF_RANGE_NOT_STORABLE, "range_not_storable"},
    {ZORACAT_CF_FILL_NOT_STORABLE, "fill_not_storable"},
    {ZORACAT_CF_FILL_IN_RANGE, "fill_in_range"},
    {ZORACAT_CF_FLAG_NOT_STORABLE, "flag_not_storable"},
    {ZORACAT_CF_FLAG_COUNT_MISMATCH, "flag_count_mismatch"},
    {ZORACAT_CF_SCALE_ZERO, "scale_zero"},
};

// Why type cannot hold value, as the end of a finding ("is outside short
// -32768..32767"); "" when it can.
std::string notHeld(const StorageType &type, double value) {
    // The order of the tests decides the wording. NaN gets past this line for whole types alone,
    // as typeHolds accepts it for the others.
    if (typeHolds(type, value))
        return "";
    if (std::isnan(value))
        return "is not a number, which " + std::string(type.name) + " cannot hold";
    // The range is part of this test so that a value wrong in both ways is called outside: for
    // short, 1.5 "is no whole number", but 40000.5 "is outside".
    if (type.whole && std::isfinite(value) && value != std::floor(value) && value >= type.lowest &&
        value < type.limit)
        return "is no whole number, as " + std::string(type.name) + " needs";
    return "is outside " + std::string(type.name) + " " + type.values;
}

// The words of a text (NULL: none) between any of separators.
std::vector<std::string> wordsOf(const char *text, const char *separators) {
    // A run of separators counts as one, and those at the ends give no empty words: "1, 2,,3" read
    // with blank and comma gives three words.
    std::vector<std::string> words;
    std::string_view all = text != nullptr ? text : "";
    std::size_t at = all.find_first_not_of(separators);
    while (at != std::string_view::npos) {
        std::size_t end = all.find_first_of(separators, at);
        words.emplace_back(all.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        // After the last word end is npos; a search from there finds nothing, which ends the loop.
        at = all.find_first_not_of(separators, end);
    }
    return words;
}

// The whole word read as a real, or nothing when it is no number.
std::optional<double> numberOfWord(const std::string &word) {
    // The number must take up the whole word: "12abc" stops at the "a" and gives nothing, rather
    // than 12.
    char *end = nullptr;
    double value = cLocaleStrtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0')
        return std::nullopt;
    return value;
}

bool isPowerOfTwo(double value) {
    // Written as a negated comparison so that NaN is refused along with everything below 1.
    if (!(value >= 1.0) || !std::isfinite(value))
        return false;
    int exponent = 0;
    // frexp gives a fraction from 0.5 up to 1 and a power of two; the fraction is exactly 0.5 for
    // powers of two alone. 8 is 0.5 * 2^4 and passes; 6 is 0.75 * 2^3 and does not.
    return std::frexp(value, &exponent) == 0.5;
}

// The record's text, or "" for NULL.
std::string_view textOf(const char *text) { return text != nullptr ? text : ""; }

// Builds one variable.
class Builder {
public:
    // Both arguments are kept by reference, and the finished variable goes on pointing to type, so
    // type must outlive the result.
    Builder(const productInfo_str &record, const StorageType &type) : record_(record), type_(type) {
        variable_.type = &type;
    }

    // The order matters: packing() sets the scale and offset that validRange() divides by, and
    // fillInRange() compares what fillValue() and validRange() stored. Attributes come out in the
    // order of these calls. Call it once, as the result is moved out.
    CfVariable build() {
        fillValue();
        text("long_name", textOf(record_.description));
        text("standard_name", textOf(record_.standardName));
        text("units", cfUnits(textOf(record_.units)));
        packing();
        validRange();
        flags();
        text("references", textOf(record_.reference));
        text("comment", textOf(record_.comment));
        fillInRange();
        // Findings arise in the order of the steps above; sorting by bit gives callers an order
        // that does not depend on it.
        std::sort(variable_.problems.begin(), variable_.problems.end(),
                  [](const CfProblem &a, const CfProblem &b) { return a.bit < b.bit; });
        return std::move(variable_);
    }

private:
    void number(const char *name, const StorageType &type, std::vector<double> values) {
        variable_.attributes.push_back({name, type.netcdfType, std::move(values), {}});
    }

    // An empty text adds no attribute, so a NULL field of the record, read as "" by textOf, is
    // left out.
    void text(const char *name, std::string_view value) {
        if (!value.empty())
            variable_.attributes.push_back({name, ZORACAT_CF_TYPE_CHAR, {}, std::string(value)});
    }

    void problem(uint32_t bit, std::string finding) {
        for (const CfProblem &known : variable_.problems)
            if (known.bit == bit)
                return; // one finding per kind: the first
        variable_.problems.push_back({bit, std::move(finding)});
    }

    // A value for the variable's type: rounded and clamped, or nothing for a
    // NaN that a whole type cannot hold.
    std::optional<double> held(double value) const {
        double stored = storedIn(type_, value);
        if (std::isnan(stored) && type_.whole)
            return std::nullopt;
        return stored;
    }

    // A fill value that does not fit is reported, yet still written as the nearest storable one:
    // 300 for byte gives a finding and a _FillValue of 127. NaN for a whole type leaves fill_
    // empty and writes no attribute.
    void fillValue() {
        const double fill = record_.fillValue;
        std::string why = notHeld(type_, fill);
        if (!why.empty())
            problem(ZORACAT_CF_FILL_NOT_STORABLE, "fill value " + shortestNumber(fill) + " " + why);
        fill_ = held(fill);
        if (fill_)
            number("_FillValue", type_, {*fill_});
    }

    void packing() {
        const StorageType &packing = packingType(type_);
        // Scale and offset are rounded to the packing type before anything uses them, so the
        // bounds are packed with the numbers that a reader will unpack with. A scale of 1.00000001
        // becomes 1 as a float and needs no attribute.
        scale_ = storedIn(packing, record_.scaleFactor);
        offset_ = storedIn(packing, record_.addOffset);
        if (scale_ != 1.0)
            number("scale_factor", packing, {scale_});
        if (offset_ != 0.0)
            number("add_offset", packing, {offset_});
        // scale_ is tested rather than the record's factor because rounding can make it zero:
        // 1e-50 is zero as a float. The finding shows the record's own number.
        if (scale_ == 0.0 || !std::isfinite(record_.scaleFactor))
            problem(ZORACAT_CF_SCALE_ZERO, "scale factor " + shortestNumber(record_.scaleFactor) +
                                               (scale_ == 0.0 ? " unpacks every stored value to the offset"
                                                              : " is not a finite number"));
    }

    // An offset alone counts as packing, even with a scale of 1.
    bool packs() const { return scale_ != 1.0 || offset_ != 0.0; }

    // A physical value in stored units, before the type's rounding.
    double packed(double physical) const { return packs() ? (physical - offset_) / scale_ : physical; }

    // Turns the record's physical bounds into stored units and writes them as valid_min and
    // valid_max. A bound that does not fit is reported and still written, clamped: 0..50000
    // unpacked in short gives valid_max 32767.
    void validRange() {
        // A minimum at or below -FLT_MAX, or a maximum at or above FLT_MAX, means no bound on that
        // side. The comparisons are negated so that a NaN counts as a bound and gets reported
        // below.
        const bool hasMin = !(record_.validMin <= -FLT_MAX), hasMax = !(record_.validMax >= FLT_MAX);
        // Packing divides by the scale, so with a zero or non-finite one no bound is written.
        // validLow_ and validHigh_ then stay empty, which also makes fillInRange() say nothing.
        if ((!hasMin && !hasMax) || scale_ == 0.0 || !std::isfinite(scale_))
            return;
        // The stored bounds; a negative scale turns the physical minimum
        // into the stored maximum.
        const bool swapped = packs() && scale_ < 0.0;
        // low and high are in stored order. With scale -0.5 and offset 0, a physical 10..100 packs
        // to -20 for the minimum, which becomes high, and -200 for the maximum, which becomes low.
        std::optional<double> low, high;
        if (hasMin)
            (swapped ? high : low) = packed(record_.validMin);
        if (hasMax)
            (swapped ? low : high) = packed(record_.validMax);

        // A NaN bound bounds nothing: left out, whatever the type.
        std::optional<double> storedLow = low && !std::isnan(*low) ? held(*low) : std::nullopt;
        std::optional<double> storedHigh = high && !std::isnan(*high) ? held(*high) : std::nullopt;
        // This looks at the packed bounds, not the stored ones: held() has already clamped those,
        // so they would show no fault.
        const bool outside = (low && !fitsOnceRounded(*low)) || (high && !fitsOnceRounded(*high));
        if (outside)
            problem(ZORACAT_CF_RANGE_NOT_STORABLE, rangeFinding(hasMin, hasMax, low, high, swapped));
        if (storedLow)
            number("valid_min", type_, {*storedLow});
        if (storedHigh)
            number("valid_max", type_, {*storedHigh});
        // Kept for fillInRange(), which compares in stored units.
        validLow_ = storedLow;
        validHigh_ = storedHigh;
        bothSides_ = hasMin && hasMax;
    }

    // Whether a packed bound, rounded to the type, lies within it.
    bool fitsOnceRounded(double value) const {
        // Makes a NaN bound count as outside, so that it is reported although no attribute is
        // written for it.
        if (std::isnan(value))
            return false;
        // Unlike typeHolds, this allows fractions, since dividing by a scale seldom gives a whole
        // number. For short, 32767.4 rounds to 32767 and fits; 32767.5 rounds to 32768 and does
        // not.
        if (type_.whole) {
            double rounded = std::round(value);
            return rounded >= type_.lowest && rounded < type_.limit;
        }
        return std::fabs(value) <= type_.limit;
    }

    std::string rangeFinding(bool hasMin, bool hasMax, std::optional<double> low, std::optional<double> high,
                             bool swapped) const {
        // Dereferences its argument without a test, so it may be called just for a side whose
        // hasMin or hasMax is set; validRange() has filled that side.
        auto shownPacked = [&](std::optional<double> value) {
            return shortestNumber(type_.whole && std::isfinite(*value) ? std::round(*value) : *value);
        };
        // Undoes the swap so that the packed numbers stand in the same order as the physical ones:
        // with scale -0.5, "10..100 packs to -20..-200".
        std::optional<double> packedMin = swapped ? high : low, packedMax = swapped ? low : high;
        std::string physical, stored;
        if (hasMin && hasMax) {
            physical = "valid range " + shortestNumber(record_.validMin) + ".." + shortestNumber(record_.validMax);
            stored = shownPacked(packedMin) + ".." + shownPacked(packedMax);
        } else if (hasMin) {
            physical = "valid minimum " + shortestNumber(record_.validMin);
            stored = shownPacked(packedMin);
        } else {
            physical = "valid maximum " + shortestNumber(record_.validMax);
            stored = shownPacked(packedMax);
        }
        const std::string outside = std::string("outside ") + type_.name + " " + type_.values;
        if (!packs())
            return physical + " is " + outside;
        return physical + " packs to " + stored + ", " + outside;
    }

    // If one of the two texts is NULL, it counts as a list of no words, so a set partner with
    // words in it leads to a count mismatch.
    void flags() {
        if (record_.flag_values == nullptr && record_.flag_meanings == nullptr)
            return;
        const std::vector<std::string> words = flagValueWords(record_.flag_values);
        const std::vector<std::string> meanings = flagMeaningWords(record_.flag_meanings);
        std::vector<double> values;
        std::vector<std::string> faults;
        for (const std::string &word : words) {
            std::optional<double> value = numberOfWord(word);
            if (!value) {
                // A word that is no number adds nothing to values, but it still counts as a word
                // in the comparison with the meanings.
                faults.push_back("flag value " + quotedText(word) + " is no number"); // catalogue text: escaped
                continue;
            }
            std::string why = notHeld(type_, *value);
            if (!why.empty())
                faults.push_back("flag value " + word + " " + why);
            // A number that does not fit is reported above and still kept, rounded and clamped:
            // 200 for byte is stored as 127. NaN for a whole type is dropped.
            if (std::optional<double> stored = held(*value))
                values.push_back(*stored);
        }
        // problem() keeps one finding per kind, so all faults go into one text: the first in full,
        // then how many follow, as "(and 2 more)" for three.
        if (!faults.empty())
            problem(ZORACAT_CF_FLAG_NOT_STORABLE,
                    faults.front() +
                        (faults.size() > 1 ? " (and " + std::to_string(faults.size() - 1) + " more)" : ""));
        // Compares the words as written, not the values stored, so a word that is no number does
        // not cause a second finding here.
        if (words.size() != meanings.size())
            problem(ZORACAT_CF_FLAG_COUNT_MISMATCH, std::to_string(words.size()) + " flag value" +
                                                        (words.size() == 1 ? "" : "s") + " but " +
                                                        std::to_string(meanings.size()) + " flag meaning" +
                                                        (meanings.size() == 1 ? "" : "s"));
        if (!values.empty()) {
            // Values are written as masks when the type is whole and they are distinct powers of
            // two: 1, 2, 4 become flag_masks, while 0, 1, 2 or 1, 1 become flag_values. The test
            // sees the stored values, after rounding and clamping.
            bool masks = type_.whole;
            for (std::size_t i = 0; i < values.size() && masks; ++i)
                masks = isPowerOfTwo(values[i]) && std::count(values.begin(), values.end(), values[i]) == 1;
            number(masks ? "flag_masks" : "flag_values", type_, std::move(values));
        }
        // Joined again with single spaces, whatever blanks the catalogue had between the meanings.
        std::string joined;
        for (const std::string &meaning : meanings)
            joined += (joined.empty() ? "" : " ") + meaning;
        text("flag_meanings", joined);
    }

    void fillInRange() {
        if (!fill_ || !bothSides_ || !validLow_ || !validHigh_)
            return;
        // Both ends belong to the range. The comparison is in stored units, where readers look for
        // the fill value: with scale 0.01, a physical 0..100 is stored as 0..10000, so a fill
        // value of 5000 lies inside and -32767 does not.
        if (*fill_ >= *validLow_ && *fill_ <= *validHigh_) {
            std::string finding = "fill value " + shortestNumber(*fill_) + " lies inside the valid range " +
                                  shortestNumber(record_.validMin) + ".." + shortestNumber(record_.validMax);
            if (packs())
                finding += " (stored " + shortestNumber(*validLow_) + ".." + shortestNumber(*validHigh_) + ")";
            problem(ZORACAT_CF_FILL_IN_RANGE, finding + ", so data equal to it read back as missing");
        }
    }

    const productInfo_str &record_;
    const StorageType &type_;
    CfVariable variable_;
    // The values as rounded to the packing type, not the record's; until packing() runs they stand
    // for no packing.
    double scale_ = 1.0, offset_ = 0.0;
    // In stored units, and empty when the matching attribute was not written.
    std::optional<double> fill_, validLow_, validHigh_;
    bool bothSides_ = false;
};

} // namespace

// CF writes a quantity without dimension as "1"; other units pass through unchanged. The view
// returned may point into the argument, so it lives no longer than that text.
std::string_view cfUnits(std::string_view units) { return units == "dimensionless" ? "1" : units; }

// A comma separates values but not meanings: "1,2" is two values, whereas "low,high" is a single
// meaning.
std::vector<std::string> flagValueWords(const char *flagValues) { return wordsOf(flagValues, " \t\n\v\f\r,"); }

std::vector<std::string> flagMeaningWords(const char *flagMeanings) { return wordsOf(flagMeanings, " \t\n\v\f\r"); }

uint32_t CfVariable::problemBits() const {
    uint32_t bits = 0;
    for (const CfProblem &problem : problems)
        bits |= problem.bit;
    return bits;
}

// Gives nothing when the record's data type has no row in storageTypes, and then describes why in
// unknownType unless that is NULL. On success unknownType is left as it was.
std::optional<CfVariable> cfVariableOf(const productInfo_str &record, std::string *unknownType) {
    const StorageType *type = storageTypeNamed(textOf(record.dataType));
    if (type == nullptr) {
        if (unknownType != nullptr) {
            std::string names;
            for (const StorageType &known : storageTypes)
                names += std::string(names.empty() ? "" : ", ") + known.name;
            *unknownType = record.dataType == nullptr
                               ? std::string("the record has no data type")
                               : "data type \"" + std::string(record.dataType) + "\" is none of " + names;
        }
        return std::nullopt;
    }
    return Builder(record, *type).build();
}

// A record whose paramDesignator is NULL or "none" is not numbered, so its prod_ix of -1 is no
// lack.
bool lacksNumber(const productInfo_str &record) {
    return record.prod_ix == -1 && record.paramDesignator != nullptr && std::string_view(record.paramDesignator) != "none";
}

// Takes exactly one problem's bit; several bits together match no row and give nullptr.
const char *cfProblemName(uint32_t bit) {
    for (const ProblemName &problem : problemNames)
        if (problem.bit == bit)
            return problem.name;
    return nullptr;
}

} // namespace zoracat

// ---- the C call -------------------------------------------------------------

namespace {

// The variable and everything it points to, in one block released with
// free(): this header, the attributes, their values, then their texts.
struct VariableBlock {
    zoracat_cf_variable variable; // first: the pointer handed out is the block's
    // One place for each bit of a uint32_t, 0 to 31, so any number that bitNumber finds is a valid
    // index. Places without a finding stay null.
    const char *problemTexts[32]; // by bit number
};

// Each part of the block starts at an offset that suits any of its items.
constexpr std::size_t aligned(std::size_t size) {
    // Rounds up to a multiple of the alignment, which must be a power of two for the mask to work:
    // with 16, a size of 40 becomes 48 and 48 stays 48.
    constexpr std::size_t alignment = alignof(std::max_align_t);
    return (size + alignment - 1) & ~(alignment - 1);
}

// A failure concerns the record, not a file: no path, no line; the message
// stays one line, cut at a UTF-8 boundary (a data type is catalogue text).
zoracat_status fail(zoracat_error *error, zoracat_status status, const std::string &message) {
    // The caller may pass no error struct. The status is returned either way, so that a call can
    // end with return fail(...).
    if (error != nullptr) {
        error->status = status;
        error->line = 0;
        error->path[0] = '\0';
        zoracat::copyBounded(error->message, sizeof error->message, message, true);
    }
    return status;
}

// The place of the single set bit, so 8 gives 3; -1 for zero or for several bits. bit & (bit - 1)
// clears the lowest set bit, so something remains when there was more than one.
int bitNumber(uint32_t bit) {
    if (bit == 0 || (bit & (bit - 1)) != 0)
        return -1;
    int number = 0;
    while ((bit >>= 1) != 0)
        ++number;
    return number;
}

} // namespace

// Builds the variable in C++ containers, measures it, then copies it into one block that the
// caller releases with zoracat_cf_variable_free. *variable is set on success alone; on failure it
// keeps its old value.
extern "C" ZORACAT_API zoracat_status zoracat_cf_variable_of(const productInfo_str *record,
                                                             zoracat_cf_variable **variable, zoracat_error *error) {
    if (record == nullptr || variable == nullptr)
        return fail(error, ZORACAT_ERROR_ARGUMENT, record == nullptr ? "record is NULL" : "variable is NULL");
    if (zoracat::lacksNumber(*record))
        return fail(error, ZORACAT_ERROR_ARGUMENT,
                    "the record is a numbered pair read without a number (prod_ix -1): look its full name up");
    // Running out of memory in the containers is caught here and becomes a status, so that
    // std::bad_alloc does not cross the C boundary.
    try {
        std::string unknownType;
        std::optional<zoracat::CfVariable> built = zoracat::cfVariableOf(*record, &unknownType);
        if (!built)
            return fail(error, ZORACAT_ERROR_FORMAT, unknownType);

        // This count must match the copying below item by item, with one more byte for the NUL of
        // each text; anything copied but not counted here would run past the block.
        std::size_t values = 0, texts = 0;
        for (const zoracat::CfAttribute &attribute : built->attributes) {
            values += attribute.values.size();
            texts += attribute.name.size() + 1 + (attribute.type == ZORACAT_CF_TYPE_CHAR ? attribute.text.size() + 1 : 0);
        }
        for (const zoracat::CfProblem &problem : built->problems)
            texts += problem.finding.size() + 1;
        // The texts come last since characters need no alignment; the parts before them are
        // rounded up so that the next part starts aligned.
        const std::size_t attributesAt = aligned(sizeof(VariableBlock));
        const std::size_t valuesAt = attributesAt + aligned(built->attributes.size() * sizeof(zoracat_cf_attribute));
        const std::size_t textsAt = valuesAt + aligned(values * sizeof(double));
        // The block is zeroed, so the members that an attribute does not use, such as values in a
        // text attribute, read as null. Nothing after this allocation throws, so the block cannot
        // leak through the catch below.
        char *memory = static_cast<char *>(std::calloc(1, textsAt + texts));
        if (memory == nullptr)
            return fail(error, ZORACAT_ERROR_MEMORY, "out of memory");

        auto *block = new (memory) VariableBlock{};
        auto *attributes = reinterpret_cast<zoracat_cf_attribute *>(memory + attributesAt);
        auto *value = reinterpret_cast<double *>(memory + valuesAt);
        char *text = memory + textsAt;
        // Copies a text with its NUL to the cursor, moves the cursor past it and returns where the
        // copy begins.
        auto copyText = [&text](const std::string &from) {
            const char *copy = text;
            std::memcpy(text, from.c_str(), from.size() + 1);
            text += from.size() + 1;
            return copy;
        };
        for (std::size_t i = 0; i < built->attributes.size(); ++i) {
            const zoracat::CfAttribute &from = built->attributes[i];
            zoracat_cf_attribute &to = attributes[i];
            to.name = copyText(from.name);
            to.type = from.type;
            if (from.type == ZORACAT_CF_TYPE_CHAR) {
                // The count of a text attribute leaves out the NUL, although the text is stored
                // with one.
                to.count = from.text.size();
                to.text = copyText(from.text);
            } else {
                to.count = from.values.size();
                to.values = value;
                // std::copy returns the place after the last value written, which is where the
                // next numeric attribute's values begin.
                value = std::copy(from.values.begin(), from.values.end(), value);
            }
        }
        // Relies on each problem having a single bit, as bitNumber would otherwise give -1 for the
        // index, and on problem() having kept one finding per bit.
        for (const zoracat::CfProblem &problem : built->problems)
            block->problemTexts[bitNumber(problem.bit)] = copyText(problem.finding);
        block->variable.type = built->type->netcdfType;
        block->variable.attribute_count = built->attributes.size();
        block->variable.attributes = attributes;
        block->variable.problems = built->problemBits();
        *variable = &block->variable;
        return ZORACAT_OK;
    } catch (const std::bad_alloc &) {
        return fail(error, ZORACAT_ERROR_MEMORY, "out of memory");
    }
}

// Attributes, values and texts lie in the same block, so they all end with it and must not be
// freed one by one. NULL is allowed, as free ignores it.
extern "C" ZORACAT_API void zoracat_cf_variable_free(zoracat_cf_variable *variable) {
    // The variable is the first member of its block, which calloc gave.
    std::free(variable);
}

// The text lies in the variable's block and is valid until the variable is freed. A bit that is
// not set in problems, or is not a single bit, gives nullptr.
extern "C" ZORACAT_API const char *zoracat_cf_problem_text(const zoracat_cf_variable *variable, uint32_t bit) {
    int number = bitNumber(bit);
    if (variable == nullptr || number < 0 || (variable->problems & bit) == 0)
        return nullptr;
    // The variable must be the one zoracat_cf_variable_of handed out, not a copy of the struct:
    // the texts' pointers stand behind it in the block.
    return reinterpret_cast<const VariableBlock *>(variable)->problemTexts[number];
}

extern "C" ZORACAT_API const char *zoracat_cf_problem_name(uint32_t bit) { return zoracat::cfProblemName(bit); }

// Char is answered apart from the storage types, as it is the type of text attributes; a code that
// matches nothing gives nullptr.
extern "C" ZORACAT_API const char *zoracat_cf_type_name(int32_t type) {
    if (type == ZORACAT_CF_TYPE_CHAR)
        return "char";
    const zoracat::StorageType *storage = zoracat::storageTypeOfCode(type);
    return storage != nullptr ? storage->name : nullptr;
}
