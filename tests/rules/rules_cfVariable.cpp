// The CF step over records made in the test: the type of each storage type,
// the attributes in their order and types, packing of the valid range, flags
// as values or masks, and each problem with its finding.
#include "recordSupport.h"
#include "rules/cfVariable.h"
#include "rules/productRecord.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

using testsupport::Record;

namespace {

// A record as the catalogue would deliver it, with the texts given.
struct Pair : Record {
    // Only the type and the fill value are set here; the other fields keep the record's defaults,
    // which the tests rely on where they expect an attribute to be absent.
    Pair(const char *type, double fill) {
        replaceText(info->dataType, type);
        info->fillValue = fill;
    }
    // The member pointer chooses which text of the record is replaced, and returning the pair lets
    // a test chain several texts in one statement.
    Pair &text(char *productInfo_str::*field, const char *value) {
        replaceText(info->*field, value);
        return *this;
    }
};

// A missing variable is recorded as a failure and replaced by an empty one. The check cannot be a
// fatal assertion, because gtest's fatal assertions return without a value and this function has
// one to return.
zoracat::CfVariable variableOf(Pair &pair) {
    std::optional<zoracat::CfVariable> variable = zoracat::cfVariableOf(*pair.info);
    EXPECT_TRUE(variable.has_value());
    return variable ? *variable : zoracat::CfVariable{};
}

// "name:type=v1,v2" or "name:char=text" for each attribute, in order.
std::vector<std::string> attributesOf(const zoracat::CfVariable &variable) {
    std::vector<std::string> shown;
    for (const zoracat::CfAttribute &attribute : variable.attributes) {
        // A char attribute shows its text and the others their numbers, with the type's name
        // looked up from its code. Comparing such lines checks name, type, values and order in one
        // go.
        std::string line = attribute.name + ":" +
                           (attribute.type == ZORACAT_CF_TYPE_CHAR ? "char" : zoracat::storageTypeOfCode(attribute.type)->name) + "=";
        if (attribute.type == ZORACAT_CF_TYPE_CHAR)
            line += attribute.text;
        for (std::size_t i = 0; i < attribute.values.size(); ++i)
            line += (i ? "," : "") + zoracat::shortestNumber(attribute.values[i]);
        shown.push_back(line);
    }
    return shown;
}

// Returns a pointer into the variable passed in, or null if the name is absent. Calls on a
// temporary, as in attribute(variableOf(pair), "valid_min")->values, hold only until the end of
// the full expression, so the pointer must not be kept from them.
const zoracat::CfAttribute *attribute(const zoracat::CfVariable &variable, const std::string &name) {
    for (const zoracat::CfAttribute &attribute : variable.attributes)
        if (attribute.name == name)
            return &attribute;
    return nullptr;
}

TEST(CfVariable, EveryStorageTypeHasItsNetcdfCodeAndOtherNamesNone) {
    // The numbers are netCDF's external type codes, which do not follow the order of the names.
    // Code 2 is missing because it is char, which serves for text attributes and not as a storage
    // type.
    const std::pair<const char *, int32_t> expected[] = {
        {"byte", 1}, {"ubyte", 7}, {"short", 3}, {"ushort", 8}, {"int", 4},
        {"uint", 9}, {"int64", 10}, {"uint64", 11}, {"float", 5}, {"double", 6},
    };
    for (const auto &[name, code] : expected) {
        Pair pair(name, 0);
        EXPECT_EQ(variableOf(pair).type->netcdfType, code) << name;
    }
    // Names have to match exactly: another case, a leading blank and the empty name are refused,
    // and so is char. The finding quotes the name as given, so the blank stays visible.
    for (const char *other : {"Float", "char", "string", " short", ""}) {
        Pair pair(other, 0);
        std::string finding;
        EXPECT_FALSE(zoracat::cfVariableOf(*pair.info, &finding).has_value()) << other;
        EXPECT_NE(finding.find(std::string("\"") + other + "\" is none of byte"), std::string::npos) << finding;
    }
}

TEST(CfVariable, PackedShortGivesEveryAttributeInOrderInItsType) {
    Pair pair("short", -32767);
    pair.text(&productInfo_str::description, "Remote sensing reflectance at 443 nm")
        .text(&productInfo_str::standardName, "surface_ratio")
        .text(&productInfo_str::units, "sr^-1")
        .text(&productInfo_str::reference, "A paper")
        .text(&productInfo_str::comment, "A comment")
        .text(&productInfo_str::palette, "chl")
        .text(&productInfo_str::displayScale, "log");
    // The bounds are physical values and are stored packed: (-0.01 - 0.05) / 2e-6 is -30000 and
    // (0.1 - 0.05) / 2e-6 is 25000. The fill value -32767 lies below both, so no problem is
    // raised.
    pair->validMin = -0.01, pair->validMax = 0.1, pair->scaleFactor = 2e-6, pair->addOffset = 0.05;
    // The display limits, the palette and the display scale are set only to show that they lead to
    // no attribute.
    pair->displayMin = 0, pair->displayMax = 0.015;
    zoracat::CfVariable variable = variableOf(pair);
    // The order counts as well as the content. Scale and offset of a short are written as float,
    // so the expected texts go through float first; the bounds take the variable's own type.
    const std::vector<std::string> expected = {
        "_FillValue:short=-32767",
        "long_name:char=Remote sensing reflectance at 443 nm",
        "standard_name:char=surface_ratio",
        "units:char=sr^-1",
        "scale_factor:float=" + zoracat::shortestNumber(static_cast<float>(2e-6)),
        "add_offset:float=" + zoracat::shortestNumber(static_cast<float>(0.05)),
        "valid_min:short=-30000",
        "valid_max:short=25000",
        "references:char=A paper",
        "comment:char=A comment",
    };
    EXPECT_EQ(attributesOf(variable), expected);
    EXPECT_EQ(variable.problemBits(), 0u);
}

TEST(CfVariable, UnpackedFloatLeavesOutDefaultsAndUnsetSides) {
    Pair pair("float", -32767);
    // The unit "dimensionless" is written as "1", and an empty standard name leaves its attribute
    // out altogether.
    pair.text(&productInfo_str::units, "dimensionless").text(&productInfo_str::standardName, "");
    pair->validMax = 1.2; // validMin stays at its default, -FLT_MAX: unset
    pair->scaleFactor = 1.0000000001; // a float of 1: no scale_factor a reader would see
    zoracat::CfVariable variable = variableOf(pair);
    const std::vector<std::string> expected = {
        "_FillValue:float=-32767",
        "long_name:char=no description",
        "units:char=1",
        "valid_max:float=" + zoracat::shortestNumber(static_cast<float>(1.2)),
    };
    EXPECT_EQ(attributesOf(variable), expected);
    EXPECT_EQ(variable.problemBits(), 0u);

    // A double variable packs with a double scale, and every value stays a double.
    Pair doubled("double", -32767);
    // As a float 0.1 would come back as a slightly different double, so the exact comparison below
    // fails if the scale is narrowed on the way.
    doubled->scaleFactor = 0.1;
    // A minimum of 0 is a bound that was set and must be written; only the defaults at the ends of
    // the float range mean that a side is open.
    doubled->validMin = 0.0, doubled->validMax = FLT_MAX; // at FLT_MAX: unset
    zoracat::CfVariable packed = variableOf(doubled);
    ASSERT_NE(attribute(packed, "scale_factor"), nullptr);
    EXPECT_EQ(attribute(packed, "scale_factor")->type, ZORACAT_CF_TYPE_DOUBLE);
    EXPECT_EQ(attribute(packed, "scale_factor")->values, std::vector<double>{0.1});
    EXPECT_EQ(attribute(packed, "valid_min")->values, std::vector<double>{0.0});
    EXPECT_EQ(attribute(packed, "valid_max"), nullptr);
}

TEST(CfVariable, NegativeScaleSwapsTheStoredSides) {
    Pair pair("short", -32768);
    // Dividing by -0.5 turns -10 into 20 and 100 into -200. The stored sides change places so that
    // valid_min stays the smaller one.
    pair->scaleFactor = -0.5, pair->validMin = -10, pair->validMax = 100;
    zoracat::CfVariable variable = variableOf(pair);
    EXPECT_EQ(attribute(variable, "valid_min")->values, std::vector<double>{-200});
    EXPECT_EQ(attribute(variable, "valid_max")->values, std::vector<double>{20});
    EXPECT_EQ(variable.problemBits(), 0u);
}

TEST(CfVariable, PackedBoundsRoundToTheNearestStoredValue) {
    // 0.1 / 0.003 is 33.33, 0.2 / 0.003 is 66.67: the stored bounds a writer's
    // rounding gives the physical bounds.
    Pair pair("ubyte", 255);
    pair->scaleFactor = 0.003, pair->validMin = 0.1, pair->validMax = 0.2;
    zoracat::CfVariable variable = variableOf(pair);
    EXPECT_EQ(attribute(variable, "valid_min")->values, std::vector<double>{33});
    // Cutting off the fraction would store 66 here, so this bound tells rounding from truncation;
    // the minimum gives 33 either way.
    EXPECT_EQ(attribute(variable, "valid_max")->values, std::vector<double>{67});
}

// Masks need values that are distinct powers of two in a whole type. Each other row breaks one
// condition: 0, 3 and -1 are no powers of two, 1 1 2 repeats one, and float is not a whole type.
TEST(CfVariable, FlagsAreMasksOnlyForDistinctPowersOfTwoInWholeTypes) {
    struct Case {
        const char *type, *values, *meanings;
        // The short row also covers the separators: commas and tabs divide values as blanks do,
        // and runs of white space between meanings, line breaks included, become one blank.
        const char *expected; // the flag attribute, then flag_meanings
    } cases[] = {
        {"uint", "1 2 4 8", "a b c d", "flag_masks:uint=1,2,4,8|flag_meanings:char=a b c d"},
        {"byte", "0 1 2", "a b c", "flag_values:byte=0,1,2|flag_meanings:char=a b c"},
        {"ubyte", "1 1 2", "a b c", "flag_values:ubyte=1,1,2|flag_meanings:char=a b c"},
        {"ubyte", "1 3", "a b", "flag_values:ubyte=1,3|flag_meanings:char=a b"},
        {"float", "1 2 4", "a b c", "flag_values:float=1,2,4|flag_meanings:char=a b c"},
        {"short", "1,2,\t4", " a\n b  c ", "flag_masks:short=1,2,4|flag_meanings:char=a b c"},
        {"int", "-1 2", "a b", "flag_values:int=-1,2|flag_meanings:char=a b"},
    };
    for (const Case &c : cases) {
        Pair pair(c.type, 100); // a fill value every one of the types holds
        pair.text(&productInfo_str::flag_values, c.values).text(&productInfo_str::flag_meanings, c.meanings);
        zoracat::CfVariable variable = variableOf(pair);
        std::string shown;
        // Only lines that start with "flag_" are kept, so the fill value and the long name do not
        // get into the comparison.
        for (const std::string &line : attributesOf(variable))
            if (line.rfind("flag_", 0) == 0)
                shown += (shown.empty() ? "" : "|") + line;
        EXPECT_EQ(shown, c.expected) << c.values;
        EXPECT_EQ(variable.problemBits(), 0u) << c.values;
    }
}

TEST(CfVariable, EachProblemHasItsBitAndItsFindingWithTheNumbers) {
    // Fill value, bounds and scale are given in every row, with the bounds at plus and minus
    // FLT_MAX where a side is to stay unset. Null flag texts leave the record's own in place.
    struct Case {
        const char *name;
        const char *type;
        double fill, validMin, validMax, scale;
        const char *flagValues, *flagMeanings;
        // The full set of bits, compared for equality, so a row also fails when a further problem
        // is raised. In the first row -1 / 3e-5 packs to -33333, below short, and the fill value
        // -32768 falls inside that range too, which gives two bits.
        uint32_t bits;
        const char *finding; // of the lowest bit
    } cases[] = {
        {"packed range outside the type", "short", -32768, -1, 1, 3e-5, nullptr, nullptr,
         ZORACAT_CF_RANGE_NOT_STORABLE | ZORACAT_CF_FILL_IN_RANGE,
         "valid range -1..1 packs to -33333..33333, outside short -32768..32767"},
        {"unpacked minimum outside the type", "ubyte", 255, -5, FLT_MAX, 1, nullptr, nullptr,
         ZORACAT_CF_RANGE_NOT_STORABLE, "valid minimum -5 is outside ubyte 0..255"},
        {"fill value outside the type", "ubyte", 300, -FLT_MAX, FLT_MAX, 1, nullptr, nullptr,
         ZORACAT_CF_FILL_NOT_STORABLE, "fill value 300 is outside ubyte 0..255"},
        {"fill value no whole number", "short", 1.5, -FLT_MAX, FLT_MAX, 1, nullptr, nullptr,
         ZORACAT_CF_FILL_NOT_STORABLE, "fill value 1.5 is no whole number, as short needs"},
        {"fill value inside the range", "ushort", 0, 0, 65534, 1, nullptr, nullptr, ZORACAT_CF_FILL_IN_RANGE,
         "fill value 0 lies inside the valid range 0..65534, so data equal to it read back as missing"},
        {"fill value inside the packed range", "short", 0, -1, 1, 1e-4, nullptr, nullptr, ZORACAT_CF_FILL_IN_RANGE,
         "fill value 0 lies inside the valid range -1..1 (stored -10000..10000), so data equal to it read back "
         "as missing"},
        {"fill value inside a one-sided range", "float", -32767, -40000, FLT_MAX, 1, nullptr, nullptr, 0, ""},
        {"float fill without a range", "float", -32767, -FLT_MAX, FLT_MAX, 1, nullptr, nullptr, 0, ""},
        {"flag value outside the type", "ubyte", 255, -FLT_MAX, FLT_MAX, 1, "1 300 400", "a b c",
         ZORACAT_CF_FLAG_NOT_STORABLE, "flag value 300 is outside ubyte 0..255 (and 1 more)"},
        {"flag value no number", "ubyte", 255, -FLT_MAX, FLT_MAX, 1, "1 x", "a b", ZORACAT_CF_FLAG_NOT_STORABLE,
         "flag value \"x\" is no number"},
        {"flag counts differ", "byte", -1, -FLT_MAX, FLT_MAX, 1, "0 1 2", "a b", ZORACAT_CF_FLAG_COUNT_MISMATCH,
         "3 flag values but 2 flag meanings"},
        {"meanings without values", "byte", -1, -FLT_MAX, FLT_MAX, 1, nullptr, "a", ZORACAT_CF_FLAG_COUNT_MISMATCH,
         "0 flag values but 1 flag meaning"},
        {"scale factor 0", "short", -32768, 0, 1, 0, nullptr, nullptr, ZORACAT_CF_SCALE_ZERO,
         "scale factor 0 unpacks every stored value to the offset"},
        {"scale factor not finite", "short", -32768, -FLT_MAX, FLT_MAX, INFINITY, nullptr, nullptr,
         ZORACAT_CF_SCALE_ZERO, "scale factor inf is not a finite number"},
        {"clean", "short", -32768, -1, 1, 1e-4, nullptr, nullptr, 0, ""},
    };
    // The rows also fix the limits of each rule. A fill value equal to a bound counts as inside,
    // as 0 does in 0..65534, while a range with one side open raises nothing, as with -32767 above
    // -40000. A scale of 0 gives its own bit and none for the range, and an infinite scale shares
    // that bit.
    for (const Case &c : cases) {
        Pair pair(c.type, c.fill);
        pair->validMin = c.validMin, pair->validMax = c.validMax, pair->scaleFactor = c.scale;
        if (c.flagValues)
            pair.text(&productInfo_str::flag_values, c.flagValues);
        if (c.flagMeanings)
            pair.text(&productInfo_str::flag_meanings, c.flagMeanings);
        zoracat::CfVariable variable = variableOf(pair);
        EXPECT_EQ(variable.problemBits(), c.bits) << c.name;
        if (c.bits != 0) {
            // Guards the front() below, which needs at least one problem.
            ASSERT_FALSE(variable.problems.empty()) << c.name;
            // Problems come in the order of their bits, so the first finding belongs to the lowest
            // bit. When several flag values do not fit, it names the first and counts the rest:
            // 300 is named and 400 becomes "(and 1 more)".
            EXPECT_EQ(variable.problems.front().finding, c.finding) << c.name;
        }
    }
}

TEST(CfVariable, ValuesTheTypeCannotHoldAreClampedOrLeftOut) {
    // 300 and 1000 clamp to 255 and -5 to 0. Among the flag values 300 also becomes 255, but "x"
    // is no number that could be clamped, so it is dropped and two values remain.
    Pair pair("ubyte", 300);
    pair->validMin = -5, pair->validMax = 1000;
    pair.text(&productInfo_str::flag_values, "1 300 x").text(&productInfo_str::flag_meanings, "a b c");
    zoracat::CfVariable variable = variableOf(pair);
    EXPECT_EQ(attribute(variable, "_FillValue")->values, std::vector<double>{255});
    EXPECT_EQ(attribute(variable, "valid_min")->values, std::vector<double>{0});
    EXPECT_EQ(attribute(variable, "valid_max")->values, std::vector<double>{255});
    EXPECT_EQ(attribute(variable, "flag_values")->values, (std::vector<double>{1, 255}));

    // 64-bit bounds: the nearest double the type holds, never 2^63 or 2^64.
    Pair wide("uint64", 18446744073709551616.0);
    // 2^64 itself is one past the largest uint64, and the next double below it is 2^64 - 2048, so
    // that is the clamped value. Clamping to the type's maximum converted to double would round
    // back up to 2^64.
    EXPECT_EQ(attribute(variableOf(wide), "_FillValue")->values, std::vector<double>{18446744073709549568.0});
    Pair signedWide("int64", -1e30);
    signedWide->validMax = 1e30;
    zoracat::CfVariable clamped = variableOf(signedWide);
    // -2^63 is exact both as a double and as an int64, so the lower end needs no step inward. The
    // upper end does: the largest double below 2^63 is 2^63 - 1024.
    EXPECT_EQ(attribute(clamped, "_FillValue")->values, std::vector<double>{-9223372036854775808.0});
    EXPECT_EQ(attribute(clamped, "valid_max")->values, std::vector<double>{9223372036854774784.0});
    // The minimum is unset, so the range has one side only and the clamped fill value is not
    // reported as lying inside it.
    EXPECT_EQ(clamped.problemBits(), ZORACAT_CF_FILL_NOT_STORABLE | ZORACAT_CF_RANGE_NOT_STORABLE);

    // A NaN no whole type holds: no fill value at all.  A float holds one.
    Pair nan("int", NAN);
    EXPECT_EQ(attribute(variableOf(nan), "_FillValue"), nullptr);
    EXPECT_EQ(variableOf(nan).problemBits(), ZORACAT_CF_FILL_NOT_STORABLE);
    Pair floatNan("float", NAN);
    ASSERT_NE(attribute(variableOf(floatNan), "_FillValue"), nullptr);
    // A NaN is not equal to itself, so comparing the values as the other checks do would fail even
    // when the right one is stored.
    EXPECT_TRUE(std::isnan(attribute(variableOf(floatNan), "_FillValue")->values.front()));
    EXPECT_EQ(variableOf(floatNan).problemBits(), 0u);

    // The valid range of a scale of 0 packs to nothing.
    Pair zero("short", -32768);
    // With a scale of 0 the bounds would be 0 / 0 and 1 / 0, neither of which has a stored value,
    // so both attributes are left out instead of being clamped to the ends of the type.
    zero->scaleFactor = 0, zero->validMin = 0, zero->validMax = 1;
    EXPECT_EQ(attribute(variableOf(zero), "valid_min"), nullptr);
    EXPECT_EQ(attribute(variableOf(zero), "valid_max"), nullptr);
}

TEST(CfVariable, OnlyNumberedPairsWithoutANumberLackOne) {
    Pair pair("float", -32767);
    EXPECT_FALSE(zoracat::lacksNumber(*pair.info)); // "none", prod_ix -1
    // Only the designator changes here while prod_ix stays at -1, so a missing number matters only
    // once the pair is a numbered one. Setting prod_ix afterwards is enough to settle it.
    pair.text(&productInfo_str::paramDesignator, "wave");
    EXPECT_TRUE(zoracat::lacksNumber(*pair.info));
    pair->prod_ix = 443;
    EXPECT_FALSE(zoracat::lacksNumber(*pair.info));
}

} // namespace
