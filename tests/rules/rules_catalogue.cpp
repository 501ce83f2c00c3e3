// The catalogue rules, over documents built in the test.
#include "rules/catalogueRules.h"
#include "recordSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <vector>

using testsupport::Record;

namespace {

// A parsed document; node() is its first element.
struct Document {
    // Owns the parsed tree. The pugixml nodes handed out by node(), and the nodes stored in
    // reported problems, are handles into it, so the Document has to outlive them all.
    pugi::xml_document document;
    // load_string copies its input, so callers may pass a temporary string. With the default parse
    // options, comments, declarations and processing instructions are dropped, which is why
    // first_child() can serve as the root element.
    explicit Document(const std::string &xml) {
        pugi::xml_parse_result result = document.load_string(xml.c_str());
        // A constructor cannot use the ASSERT macros, which return from the function, so a parse
        // error is recorded as a non-fatal failure and the test goes on with whatever was parsed.
        if (!result)
            ADD_FAILURE() << result.description() << " in " << xml;
    }
    pugi::xml_node node() { return document.first_child(); }
};

// The values go into the XML unescaped, so a case must not use "<" or "&". Whitespace around a
// value is kept by the parser and reaches the rule, which has to trim it.
std::string designatorsXml(const std::vector<std::string> &values) {
    std::string xml = "<product name='P'>";
    for (const std::string &value : values)
        xml += "<paramDesignator>" + value + "</paramDesignator>";
    return xml + "<category>c</category></product>";
}

} // namespace

TEST(CatalogueTables, RegionsAndFillValuesByName) {
    // This has to be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(catalogue::findWavelengthRegion("visible"), nullptr);
    EXPECT_EQ(catalogue::findWavelengthRegion("visible")->lowest, 400);
    EXPECT_EQ(catalogue::findWavelengthRegion("emissive")->highest, 15000);
    // Names match exactly, case included, and an unknown name gives a null pointer. "wave" is what
    // a record holds once regions have been read, so it must not be found as a region itself.
    EXPECT_EQ(catalogue::findWavelengthRegion("Visible"), nullptr);
    EXPECT_EQ(catalogue::findWavelengthRegion("wave"), nullptr);
    EXPECT_TRUE(catalogue::isKnownDesignator("int"));
    EXPECT_TRUE(catalogue::isKnownDesignator("swir"));
    EXPECT_FALSE(catalogue::isKnownDesignator("wave")) << "wave is what regions turn into, not a value to write";
    // 4294967295 is 2^32 - 1, the largest 32-bit unsigned value, whereas the signed "byte" uses
    // -1. A type without a default gives an empty result rather than some number, so callers must
    // test has_value() before using it.
    EXPECT_EQ(catalogue::fillValueForType("uint"), 4294967295.0);
    EXPECT_EQ(catalogue::fillValueForType("byte"), -1.0);
    EXPECT_FALSE(catalogue::fillValueForType("float").has_value());
    EXPECT_FALSE(catalogue::fillValueForType("UBYTE").has_value());
}

TEST(CatalogueNumbering, DesignatorSequences) {
    // Regions widen one common interval, whatever their order: "visible" is 400 to 725, and adding
    // "nir" raises the top to 1400. A gap is covered as well, so "uv" with "emissive" spans 100 to
    // 15000. A legal value that is not a region ends the reading, becomes the designator and sets
    // both bounds to -1, even when a region came before it.
    struct Case {
        std::vector<std::string> values;
        const char *designator;
        int32_t lowest, highest;
    } cases[] = {
        {{"visible", "nir"}, "wave", 400, 1400},
        {{"uv", "emissive"}, "wave", 100, 15000},
        {{"nir", "visible"}, "wave", 400, 1400},
        {{"swir"}, "wave", 1400, 3000},
        {{" \tvisible\n "}, "wave", 400, 725},
        {{"visible", "band"}, "band", -1, -1},
        {{"band", "Visible"}, "band", -1, -1}, // the second is never examined
        {{"int"}, "int", -1, -1},
        {{"  none  "}, "none", -1, -1},
        {{"none", "visible"}, "none", -1, -1},
    };
    for (const Case &c : cases) {
        Document document(designatorsXml(c.values));
        Record record;
        record->paramWaveMin = 1; // replaced whenever paramDesignator elements exist
        record->paramWaveMax = 2;
        catalogue::Problems problems = catalogue::applyParamDesignators(*record, document.node());
        // PrintToString quotes and escapes the strings, so a case made of tabs and newlines can
        // still be told apart in a failure message.
        std::string label = testing::PrintToString(c.values);
        EXPECT_TRUE(problems.empty()) << label;
        EXPECT_STREQ(record->paramDesignator, c.designator) << label;
        EXPECT_EQ(record->paramWaveMin, c.lowest) << label;
        EXPECT_EQ(record->paramWaveMax, c.highest) << label;
    }
}

TEST(CatalogueNumbering, NoDesignatorLeavesTheRecordAlone) {
    Document document("<product><category>c</category></product>");
    Record record;
    // The default string is released with free() and its replacement comes from strdup, so the
    // field still holds memory of the C allocator, as the record's owner expects.
    free(record->paramDesignator);
    record->paramDesignator = strdup("band");
    // Neither "band" nor 5 could come from this document, so finding both afterwards shows that
    // the designator and its bound were not reset.
    record->paramWaveMin = 5;
    EXPECT_TRUE(catalogue::applyParamDesignators(*record, document.node()).empty());
    EXPECT_STREQ(record->paramDesignator, "band");
    EXPECT_EQ(record->paramWaveMin, 5);
}

TEST(CatalogueNumbering, IllegalValuesAreReportedTrimmedAndSkipped) {
    // Unlike "band", which ends the reading, an illegal value is only skipped: "visible" and "nir"
    // still combine to 400 to 1400 although "wave" stands between them.
    Document document(designatorsXml({" Visible ", "visible", "wave", "nir"}));
    Record record;
    catalogue::Problems problems = catalogue::applyParamDesignators(*record, document.node());
    // Indexing follows, so a wrong count has to stop the test here.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].kind, catalogue::ProblemKind::illegalParamDesignator);
    EXPECT_EQ(problems[0].value, "Visible");
    // The problem carries the paramDesignator element itself, not the product around it, so a
    // report can point at the exact place.
    EXPECT_STREQ(problems[0].node.name(), "paramDesignator");
    EXPECT_EQ(problems[1].value, "wave");
    // A checker reading on sees what the legal values give.
    EXPECT_STREQ(record->paramDesignator, "wave");
    EXPECT_EQ(record->paramWaveMin, 400);
    EXPECT_EQ(record->paramWaveMax, 1400);
}

TEST(CatalogueRanges, UnconditionalThenTheFirstWavelengthRangeThatHolds) {
    // The two ranges without attributes apply at every wavelength, in document order: validMax
    // goes from 2 to 5. Of the others, only the first that contains the wavelength counts, so 650
    // takes validMin 10 from 400-700 and not the 20 and scaleFactor 3 of 600-900. Ranges with a
    // single bound, or with min above max, must never match.
    Document document(R"(<algorithm>
        <range><validMin>1</validMin><validMax>2</validMax></range>
        <range min="400" max="700"><validMin>10</validMin></range>
        <range min="600" max="900"><validMin>20</validMin><scaleFactor>3</scaleFactor></range>
        <range min="100"><validMin>99</validMin></range>
        <range max="2000"><validMin>98</validMin></range>
        <range><validMax>5</validMax><addOffset>0.5</addOffset></range>
        <range min="800" max="300"><validMin>97</validMin></range>
      </algorithm>)");
    // 400 and 900 show that both ends are inclusive. 350 lies between 300 and 800 and would give
    // 97 if the reversed bounds were swapped; 1500 would give 99 if min="100" alone counted as an
    // open interval. Both keep the unconditional validMin of 1.
    struct Case {
        int32_t wavelength;
        double validMin, validMax, scaleFactor;
    } cases[] = {
        {650, 10, 5, 1}, {800, 20, 5, 3}, {400, 10, 5, 1}, {900, 20, 5, 3},
        {350, 1, 5, 1},  {-1, 1, 5, 1},   {1500, 1, 5, 1},
    };
    for (const Case &c : cases) {
        // Items missing from a range are left as they were, so each case needs a new record. With
        // a shared one, the scaleFactor 3 set at 900 would still be there at 350, where 1 is
        // expected.
        Record record;
        catalogue::applyRanges(*record, document.node(), c.wavelength);
        EXPECT_EQ(record->validMin, c.validMin) << c.wavelength;
        EXPECT_EQ(record->validMax, c.validMax) << c.wavelength;
        EXPECT_EQ(record->scaleFactor, c.scaleFactor) << c.wavelength;
        EXPECT_EQ(record->addOffset, 0.5) << c.wavelength;
        EXPECT_EQ(record->displayMin, 0.0) << "untouched";
    }
}

TEST(CatalogueRanges, ConditionAndIntervalFromTheAttributes) {
    using catalogue::RangeCondition;
    // What decides is whether the attributes are present, not what they contain: none means
    // always, both mean an interval, one alone means never. An empty max='' still counts as
    // present. Bounds are read leniently, "abc" as 0 and " 12" as 12, and reversed bounds are
    // returned in the order written.
    struct Case {
        const char *xml;
        RangeCondition condition;
        int32_t min, max;
    } cases[] = {
        {"<range/>", RangeCondition::always, 0, 0},
        {"<range min='400' max='700'/>", RangeCondition::interval, 400, 700},
        {"<range min='800' max='300'/>", RangeCondition::interval, 800, 300},
        {"<range min='abc' max=' 12'/>", RangeCondition::interval, 0, 12},
        {"<range min='100'/>", RangeCondition::never, 0, 0},
        {"<range max=''/>", RangeCondition::never, 0, 0},
    };
    for (const Case &c : cases) {
        Document document(c.xml);
        EXPECT_EQ(catalogue::rangeCondition(document.node()), c.condition) << c.xml;
        // The zeros given for the other conditions are fillers; an interval is only asked for when
        // both attributes exist.
        if (c.condition != RangeCondition::interval)
            continue;
        catalogue::WavelengthInterval interval = catalogue::rangeInterval(document.node());
        EXPECT_EQ(interval.min, c.min) << c.xml;
        EXPECT_EQ(interval.max, c.max) << c.xml;
    }
}

TEST(CatalogueRanges, SingleRangeReadsRealsAndLeavesMissingValues) {
    // Numbers are read from the front of the text: surrounding blanks are ignored and "7.5x" gives
    // 7.5. An element that holds no number still sets its field, to 0, whereas a missing element
    // leaves the field alone.
    Document document("<range><displayMin> 1e-3 </displayMin><displayMax>abc</displayMax>"
                      "<validMax>7.5x</validMax></range>");
    Record record;
    catalogue::applySingleRange(*record, document.node());
    EXPECT_EQ(record->displayMin, 1e-3);
    EXPECT_EQ(record->displayMax, 0.0) << "not a number reads as 0";
    EXPECT_EQ(record->validMax, 7.5);
    // This is the lowest finite float, -FLT_MAX, written out as a double: the value a new record
    // starts with, meaning no lower limit.
    EXPECT_EQ(record->validMin, -3.4028234663852886e38);
    EXPECT_EQ(record->scaleFactor, 1.0);
}

TEST(CatalogueDescriptions, FormatsForOneInteger) {
    // Only one integer is supplied, so a format may hold a single %d or %i, with optional flags
    // and width, and any number of %% pairs. Length modifiers, precision, "*", positions and other
    // conversions rule the whole text out, and it then comes back untouched. Text without a
    // conversion is still processed, so "50%% cloud" loses one percent sign. A width counts the
    // sign: "%05d" turns -42 into "-0042".
    struct Case {
        const char *format;
        int32_t number;
        const char *expected;
        catalogue::DescriptionFormatKind kind;
    } cases[] = {
        {"Band %d", 7, "Band 7", catalogue::DescriptionFormatKind::oneInteger},
        {"Value at %d nm", -1, "Value at -1 nm", catalogue::DescriptionFormatKind::oneInteger},
        {"%i nm", 443, "443 nm", catalogue::DescriptionFormatKind::oneInteger},
        {"[%5d]", 42, "[   42]", catalogue::DescriptionFormatKind::oneInteger},
        {"[%-5d]", 42, "[42   ]", catalogue::DescriptionFormatKind::oneInteger},
        {"[%05d]", -42, "[-0042]", catalogue::DescriptionFormatKind::oneInteger},
        {"[%+d]", 42, "[+42]", catalogue::DescriptionFormatKind::oneInteger},
        {"[% d]", 42, "[ 42]", catalogue::DescriptionFormatKind::oneInteger},
        {"[%#d]", 42, "[42]", catalogue::DescriptionFormatKind::oneInteger},
        {"100%% at %d%%", 5, "100% at 5%", catalogue::DescriptionFormatKind::oneInteger},
        {"No number", 5, "No number", catalogue::DescriptionFormatKind::plainText},
        {"50%% cloud", 5, "50% cloud", catalogue::DescriptionFormatKind::plainText},
        // Not a format for one integer: the text stays as written.
        {"%s at %d", 5, "%s at %d", catalogue::DescriptionFormatKind::notAFormat},
        {"%d to %d nm", 5, "%d to %d nm", catalogue::DescriptionFormatKind::notAFormat},
        {"%ld nm", 5, "%ld nm", catalogue::DescriptionFormatKind::notAFormat},
        {"%.3d nm", 5, "%.3d nm", catalogue::DescriptionFormatKind::notAFormat},
        {"%*d nm", 5, "%*d nm", catalogue::DescriptionFormatKind::notAFormat},
        {"%n%d", 5, "%n%d", catalogue::DescriptionFormatKind::notAFormat},
        {"%1$d nm", 5, "%1$d nm", catalogue::DescriptionFormatKind::notAFormat},
        {"%x nm", 5, "%x nm", catalogue::DescriptionFormatKind::notAFormat},
        {"%f", 5, "%f", catalogue::DescriptionFormatKind::notAFormat},
        {"%5%", 5, "%5%", catalogue::DescriptionFormatKind::notAFormat},
        {"%d and 50%", 5, "%d and 50%", catalogue::DescriptionFormatKind::notAFormat},
        {"%", 5, "%", catalogue::DescriptionFormatKind::notAFormat},
    };
    for (const Case &c : cases) {
        // The formatter and the checker are run on the same text because they must agree: what the
        // checker calls notAFormat, the formatter has to return as written.
        EXPECT_EQ(catalogue::formatDescription(c.format, c.number), c.expected) << c.format;
        EXPECT_EQ(catalogue::checkDescriptionFormat(c.format).kind, c.kind) << c.format;
    }
    // The position is the zero-based offset of the percent sign that begins the offending
    // conversion. In "Rrs %d, %s" the %d at 4 is acceptable, so the check reports 8.
    catalogue::DescriptionFormatCheck check = catalogue::checkDescriptionFormat("Rrs %d, %s");
    EXPECT_EQ(check.position, 8u);
    EXPECT_NE(check.reason.find("\"%s\""), std::string::npos) << check.reason;
    // Each conversion would be fine alone; the second one, at offset 3, is the problem, and the
    // reason has to say so.
    check = catalogue::checkDescriptionFormat("%d %i");
    EXPECT_EQ(check.position, 3u);
    EXPECT_NE(check.reason.find("second"), std::string::npos) << check.reason;
}

TEST(CatalogueDescriptions, AWidthIsCappedSoTheTextCannotGrowWithoutBound) {
    // The width is limited to 511, not the whole text: "%-4096d|" gives "-7", 509 spaces and then
    // the bar, 512 characters in all. The twenty-digit width does not fit a 64-bit integer, so
    // reading it must end at the cap instead of overflowing.
    struct Case {
        const char *format;
        size_t length;
    } cases[] = {{"%511d", 511}, {"%512d", 511}, {"%99999999999999999999d", 511}, {"%-4096d|", 512}};
    for (const Case &c : cases) {
        std::string description = catalogue::formatDescription(c.format, -7);
        EXPECT_EQ(description.size(), c.length) << c.format;
        // Padding may be shortened but the number must survive, at the right end for the plain
        // widths and at the left for "%-4096d|".
        EXPECT_NE(description.find("-7"), std::string::npos) << c.format;
    }
}

TEST(CatalogueDescriptions, TextIsCutTo511BytesBeforeTrimming) {
    // The order of the two steps shows in the length. The first 511 bytes are 3 blanks and 508
    // x's, and trimming leaves 508; trimming first would have left 511.
    std::string longText = "   " + std::string(600, 'x') + "  ";
    EXPECT_EQ(catalogue::descriptionText(longText.c_str()), std::string(508, 'x'));
    EXPECT_EQ(catalogue::descriptionText("  Band %d \n"), "Band %d");
    // Here the cut itself removes the trailing blanks, and the 511 characters before them stay
    // whole.
    std::string exactly = std::string(511, 'y') + "   ";
    EXPECT_EQ(catalogue::descriptionText(exactly.c_str()), std::string(511, 'y'));
}

TEST(CatalogueNames, DefaultPrefixAndSuffix) {
    // The second argument tells whether the product is numbered; only then is "_" appended, to
    // separate the name from the number that follows.
    EXPECT_EQ(catalogue::defaultPrefix("P", true), "P_");
    EXPECT_EQ(catalogue::defaultPrefix("P", false), "P");
    EXPECT_EQ(catalogue::defaultPrefix("", true), "_");
    // The limit applies after the "_" is added: 600 characters lose it to the cut, while 510 leave
    // exactly enough room for it.
    EXPECT_EQ(catalogue::defaultPrefix(std::string(600, 'p'), true), std::string(511, 'p'));
    EXPECT_EQ(catalogue::defaultPrefix(std::string(510, 'p'), true), std::string(510, 'p') + "_");
    EXPECT_EQ(catalogue::defaultSuffix("x"), "_x");
    // An empty algorithm name gives no suffix at all, not a lone "_". The prefix differs here,
    // since an empty product name still becomes "_" when numbered.
    EXPECT_EQ(catalogue::defaultSuffix(""), "");
}

TEST(CatalogueNames, FullProductName) {
    // The name is prefix, number and suffix joined without separators, so any "_" must already be
    // part of the prefix or suffix. The number is left out for "none" and for a null designator,
    // and null prefixes or suffixes count as empty. -1 is written like any other number.
    struct Case {
        const char *prefix, *suffix, *designator;
        int32_t number;
        std::string expected;
    } cases[] = {
        {"P", "_x", "none", 443, "P_x"},
        {"P_", "", "wave", 443, "P_443"},
        {"P_", "", "wave", -1, "P_-1"},
        {"B", "_s", "band", 7, "B7_s"},
        {nullptr, "_x", "none", 0, "_x"},
        {"P_", nullptr, "int", -2147483647 - 1, "P_-2147483648"},
        {nullptr, nullptr, nullptr, 3, ""},
        {"P", "_x", "None", 3, "P3_x"}, // only exactly "none" is unnumbered
    };
    for (const Case &c : cases) {
        // A bare zeroed structure is used because its fields point at string literals and borrowed
        // buffers. Nothing may write through them or free them, which the const_casts hide from
        // the compiler.
        productInfo_str record{};
        record.prefix = const_cast<char *>(c.prefix);
        record.suffix = const_cast<char *>(c.suffix);
        record.paramDesignator = const_cast<char *>(c.designator);
        record.prod_ix = c.number;
        EXPECT_EQ(catalogue::fullProductName(record), c.expected) << c.expected;
    }
    productInfo_str record{};
    // 500 + 3 + 20 makes 523 characters, so the cut at 511 keeps the prefix and number whole and
    // only 8 of the 20 s's.
    std::string prefix(500, 'p'), suffix(20, 's');
    record.prefix = prefix.data();
    record.suffix = suffix.data();
    record.paramDesignator = const_cast<char *>("wave");
    record.prod_ix = 443;
    EXPECT_EQ(catalogue::fullProductName(record), (prefix + "443" + suffix).substr(0, 511));
}

// ---- whole products and algorithms -------------------------------------------

namespace {

// The tests address products and algorithms by position, so new entries belong at the end of their
// lists. The first product sets nearly every item, some with blanks to be trimmed, and its four
// algorithms differ in what they override. The second has neither name nor designator. The third
// lacks a category and has an illegal designator, and its algorithm has no description.
const char *const catalogueXml = R"(<products>
  <product name=" Rrs ">
    <paramDesignator>visible</paramDesignator>
    <standardName> surface_ratio </standardName>
    <units>sr^-1</units>
    <palette>rainbow</palette>
    <category>Optics</category>
    <displayScale>log</displayScale>
    <type>ubyte</type>
    <flag_values>1 2</flag_values>
    <flag_meanings>a b</flag_meanings>
    <reference>ref</reference>
    <comment>note</comment>
    <range><scaleFactor>2</scaleFactor></range>
    <range min="400" max="500"><validMin>-1</validMin></range>
    <algorithm>
      <description>  Reflectance at %d nm  </description>
      <range min="440" max="450"><validMax>9</validMax></range>
    </algorithm>
    <algorithm name="flat">
      <paramDesignator>none</paramDesignator>
      <prod_ix>12</prod_ix>
      <cat_ix>4</cat_ix>
      <rank>1</rank>
      <units>1</units>
      <fillValue>0</fillValue>
      <type>ushort</type>
      <description>Flat %d</description>
      <flag_values>3</flag_values>
    </algorithm>
    <algorithm name="typed">
      <prefix> X </prefix>
      <suffix> Y </suffix>
      <type>ushort</type>
      <description>Typed</description>
    </algorithm>
    <algorithm name="plain">
      <paramDesignator>band</paramDesignator>
      <description>Band %d</description>
    </algorithm>
  </product>
  <product>
    <category>none</category>
    <algorithm><description>Nameless</description></algorithm>
  </product>
  <product name="broken">
    <paramDesignator>Visible</paramDesignator>
    <algorithm name="a"/>
  </product>
</products>)";

// Gives the tests access to catalogueXml by zero-based position. It walks with the first and next
// functions of the rules themselves, so a fault in those moves shows up in the read tests too.
struct Catalogue : Document {
    Catalogue() : Document(catalogueXml) {}
    pugi::xml_node product(int index) {
        pugi::xml_node node = catalogue::firstProductNode(node_());
        while (index-- > 0)
            node = catalogue::nextProductNode(node);
        return node;
    }
    // Positions count only the algorithm elements of the chosen product, so the items and ranges
    // written before them do not shift the index.
    pugi::xml_node algorithm(int productIndex, int index) {
        pugi::xml_node node = catalogue::firstAlgorithmNode(product(productIndex));
        while (index-- > 0)
            node = catalogue::nextAlgorithmNode(node);
        return node;
    }

private:
    pugi::xml_node node_() { return document.child("products"); }
};

} // namespace

TEST(CatalogueRead, ProductWithEveryItem) {
    // The variable shares its name with the namespace, yet catalogue:: below still means the
    // namespace, because a name before "::" is looked up only among namespaces and types.
    // catalogue.product() is the object.
    Catalogue catalogue;
    Record product;
    EXPECT_TRUE(catalogue::readProduct(*product, catalogue.product(0), 443).empty());
    EXPECT_STREQ(product->productName, "Rrs");
    EXPECT_STREQ(product->standardName, "surface_ratio");
    EXPECT_STREQ(product->units, "sr^-1");
    EXPECT_STREQ(product->palette, "rainbow");
    EXPECT_STREQ(product->category, "Optics");
    EXPECT_STREQ(product->displayScale, "log");
    EXPECT_STREQ(product->dataType, "ubyte");
    // There is no fillValue element, so the number comes from the type: 255 for ubyte.
    EXPECT_EQ(product->fillValue, 255.0);
    EXPECT_STREQ(product->flag_values, "1 2");
    EXPECT_STREQ(product->flag_meanings, "a b");
    EXPECT_STREQ(product->reference, "ref");
    EXPECT_STREQ(product->comment, "note");
    EXPECT_STREQ(product->paramDesignator, "wave");
    EXPECT_EQ(product->paramWaveMin, 400);
    EXPECT_EQ(product->paramWaveMax, 725);
    // The number passed to the read is stored because the product is numbered. It also selects the
    // ranges: 443 lies in 400 to 500, which gives validMin -1, while scaleFactor 2 comes from the
    // range without attributes.
    EXPECT_EQ(product->prod_ix, 443);
    EXPECT_EQ(product->scaleFactor, 2.0);
    EXPECT_EQ(product->validMin, -1.0);
    EXPECT_STREQ(product->description, "no description") << "products have no description of their own";
}

TEST(CatalogueRead, NumberedAlgorithmInheritsAndFillsItsDescription) {
    Catalogue catalogue;
    Record product, algorithm;
    ASSERT_TRUE(catalogue::readPair(*product, *algorithm, catalogue.product(0), catalogue.algorithm(0, 0), 443).empty());
    // The trimmed text is kept as titleFormat with its %d, and the number is put in only for
    // description, so a caller can format the title again for another wavelength.
    EXPECT_STREQ(algorithm->description, "Reflectance at 443 nm");
    EXPECT_STREQ(algorithm->titleFormat, "Reflectance at %d nm");
    EXPECT_STREQ(algorithm->prefix, "Rrs_");
    EXPECT_STREQ(algorithm->suffix, "");
    EXPECT_STREQ(algorithm->algorithmName, "");
    EXPECT_EQ(algorithm->prod_ix, 443);
    EXPECT_EQ(algorithm->cat_ix, 0) << "a missing cat_ix reads as 0";
    // The limits come from two levels: validMin from the product's 400-500 range, validMax from
    // the algorithm's own 440-450 range, applied on top of what was inherited.
    EXPECT_EQ(algorithm->validMin, -1.0);
    EXPECT_EQ(algorithm->validMax, 9.0);
    EXPECT_EQ(algorithm->scaleFactor, 2.0);
    EXPECT_STREQ(algorithm->palette, "rainbow");
    EXPECT_EQ(catalogue::fullProductName(*algorithm), "Rrs_443");

    // The same records are read into again. 600 is outside both ranges, so the limits must return
    // to the float extremes; this fails if a read does not start from the defaults.
    ASSERT_TRUE(catalogue::readPair(*product, *algorithm, catalogue.product(0), catalogue.algorithm(0, 0), 600).empty());
    EXPECT_EQ(algorithm->validMin, -3.4028234663852886e38);
    EXPECT_EQ(algorithm->validMax, 3.4028234663852886e38);
    EXPECT_STREQ(algorithm->description, "Reflectance at 600 nm");
}

TEST(CatalogueRead, UnnumberedAlgorithmUnderANumberedProduct) {
    Catalogue catalogue;
    Record product, algorithm;
    ASSERT_TRUE(catalogue::readPair(*product, *algorithm, catalogue.product(0), catalogue.algorithm(0, 1), 443).empty());
    EXPECT_STREQ(algorithm->paramDesignator, "none");
    // The algorithm's own "none" replaces the inherited "wave" together with its bounds, so the
    // 400 of the product must not remain.
    EXPECT_EQ(algorithm->paramWaveMin, -1);
    EXPECT_STREQ(algorithm->prefix, "Rrs") << "no \"_\" for an unnumbered algorithm";
    EXPECT_STREQ(algorithm->suffix, "_flat");
    // For an unnumbered algorithm the prod_ix element counts, and the 443 passed to the read does
    // not.
    EXPECT_EQ(algorithm->prod_ix, 12);
    EXPECT_STREQ(algorithm->description, "Flat %d") << "an unnumbered description is not a format";
    EXPECT_EQ(algorithm->cat_ix, 4);
    EXPECT_EQ(algorithm->rank, 1);
    EXPECT_STREQ(algorithm->units, "1");
    EXPECT_STREQ(algorithm->dataType, "ushort");
    EXPECT_EQ(algorithm->fillValue, 0.0) << "its own fillValue 0 is kept";
    // Items are inherited one by one: overriding flag_values leaves the product's flag_meanings in
    // place, even where the two no longer have the same length.
    EXPECT_STREQ(algorithm->flag_values, "3");
    EXPECT_STREQ(algorithm->flag_meanings, "a b");
    EXPECT_EQ(catalogue::fullProductName(*algorithm), "Rrs_flat");

    // Without a prod_ix element the product's value stays.
    ASSERT_TRUE(catalogue::readPair(*product, *algorithm, catalogue.product(1), catalogue.algorithm(1, 0), 5).empty());
    // Neither the 5 passed in nor the 12 left by the read before may appear, since nothing here is
    // numbered and the records start afresh.
    EXPECT_EQ(algorithm->prod_ix, -1);
}

TEST(CatalogueRead, TypeKeepsAFillValueThatIsNoLongerTheDefault) {
    Catalogue catalogue;
    Record product, algorithm;
    // A type supplies its fill value only while the field still holds the default. The product's
    // ubyte has already set 255, so the algorithm's ushort changes dataType alone.
    ASSERT_TRUE(catalogue::readPair(*product, *algorithm, catalogue.product(0), catalogue.algorithm(0, 2), -1).empty());
    EXPECT_STREQ(algorithm->dataType, "ushort");
    EXPECT_EQ(algorithm->fillValue, 255.0) << "the product's ubyte fill value, not ushort's";
    EXPECT_STREQ(algorithm->prefix, "X");
    EXPECT_STREQ(algorithm->suffix, "Y");
    // A prefix or suffix written in the catalogue is used as it stands, with no "_" added, and the
    // inherited "wave" puts the -1 between them.
    EXPECT_EQ(catalogue::fullProductName(*algorithm), "X-1Y");

    // Starting from a default record, the same ushort does set its own value, 65535, the largest
    // 16-bit unsigned number.
    Record plain;
    Document typed("<product><category>c</category><type> ushort </type></product>");
    ASSERT_TRUE(catalogue::readProduct(*plain, typed.node(), -1).empty());
    EXPECT_STREQ(plain->dataType, "ushort");
    EXPECT_EQ(plain->fillValue, 65535.0);
}

TEST(CatalogueRead, ProductWithoutANameGivesTheEmptyName) {
    Catalogue catalogue;
    Record product, algorithm;
    ASSERT_TRUE(catalogue::readPair(*product, *algorithm, catalogue.product(1), catalogue.algorithm(1, 0), -1).empty());
    EXPECT_STREQ(algorithm->productName, "");
    EXPECT_STREQ(algorithm->prefix, "");
    EXPECT_STREQ(algorithm->suffix, "");
    EXPECT_STREQ(algorithm->category, "none");

    // Numbered, the default prefix is "_".
    ASSERT_TRUE(catalogue::readPair(*product, *algorithm, catalogue.product(0), catalogue.algorithm(0, 3), 7).empty());
    EXPECT_STREQ(algorithm->description, "Band 7");
    EXPECT_STREQ(algorithm->titleFormat, "Band %d");
    // The algorithm inherits "int" from the product and is therefore numbered. An empty name plus
    // "_" gives the prefix "_", and so the name "_2".
    Document nameless("<product><paramDesignator>int</paramDesignator><category>c</category>"
                      "<algorithm><description>d</description></algorithm></product>");
    ASSERT_TRUE(catalogue::readPair(*product, *algorithm, nameless.node(), nameless.node().child("algorithm"), 2).empty());
    EXPECT_STREQ(algorithm->prefix, "_");
    EXPECT_EQ(catalogue::fullProductName(*algorithm), "_2");
}

TEST(CatalogueRead, ProblemsAreDescribedAndTheReadGoesOn) {
    Catalogue catalogue;
    Record product, algorithm;
    pugi::xml_node broken = catalogue.product(2);
    // The result is not asserted empty: the read has to collect every problem and still fill both
    // records, with the product's problems ahead of the algorithm's.
    catalogue::Problems problems = catalogue::readPair(*product, *algorithm, broken, broken.child("algorithm"), -1);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].kind, catalogue::ProblemKind::missingCategory);
    // A missing category has no text of its own to quote, so the value holds the product name; the
    // missing description below does the same and adds the algorithm name.
    EXPECT_EQ(problems[0].value, "broken");
    EXPECT_EQ(problems[0].node, broken);
    EXPECT_EQ(problems[1].kind, catalogue::ProblemKind::illegalParamDesignator);
    EXPECT_EQ(problems[1].value, "Visible");
    EXPECT_EQ(problems[2].kind, catalogue::ProblemKind::missingDescription);
    EXPECT_EQ(problems[2].value, "broken");
    EXPECT_EQ(problems[2].algorithmName, "a");
    EXPECT_EQ(problems[2].node, broken.child("algorithm"));
    EXPECT_STREQ(algorithm->description, "no description");
    EXPECT_STREQ(algorithm->titleFormat, "no format string");
    // The illegal designator was skipped, so the default "none" stands and the prefix gets no "_".
    EXPECT_STREQ(algorithm->prefix, "broken");
    EXPECT_STREQ(algorithm->suffix, "_a");
}

TEST(CatalogueRead, ADescriptionThatIsNotAFormatIsCopiedLiterally) {
    Document document("<product name='P'><paramDesignator>band</paramDesignator><category>c</category>"
                      "<algorithm><description>Band %d of %s %n</description></algorithm></product>");
    Record product, algorithm;
    // An unsuitable format is not a problem for the read: the list stays empty, description and
    // titleFormat both keep the text, and the number is still stored.
    ASSERT_TRUE(catalogue::readPair(*product, *algorithm, document.node(), document.node().child("algorithm"), 3).empty());
    EXPECT_STREQ(algorithm->description, "Band %d of %s %n");
    EXPECT_STREQ(algorithm->titleFormat, "Band %d of %s %n");
    EXPECT_EQ(algorithm->prod_ix, 3);
}

TEST(CatalogueRead, AnEmptyDescriptionIsReleasedByTheNextRead) {
    // copyProductInfo leaves an empty old description to its caller; the
    // reader owns its record, so reading pair after pair into it must not
    // leak one each time (the leak checkers of the sanitizer and memcheck
    // runs see it).
    Document document("<product name='P'><category>c</category><algorithm><description> </description></algorithm>"
                      "<algorithm name='b'><description></description></algorithm></product>");
    Record product, algorithm;
    for (pugi::xml_node node : document.node().children("algorithm")) {
        // An empty description is not a missing one. The parser drops text made only of blanks, so
        // both algorithms have a description element without content; the read accepts it and must
        // not fall back to "no description".
        ASSERT_TRUE(catalogue::readPair(*product, *algorithm, document.node(), node, -1).empty());
        EXPECT_STREQ(algorithm->description, "");
    }
}

TEST(CatalogueRead, LongDescriptionAndLongDefaultPrefixAreCut) {
    std::string name(700, 'n');
    std::string description = "  Value %d " + std::string(600, 'v');
    Document document("<product name='" + name + "'><paramDesignator>int</paramDesignator><category>c</category>"
                      "<algorithm><description>" + description + "</description></algorithm></product>");
    Record product, algorithm;
    ASSERT_TRUE(catalogue::readPair(*product, *algorithm, document.node(), document.node().child("algorithm"), 5).empty());
    // The cut counts the two leading blanks: 511 bytes less 2 leave 509 characters, "Value %d "
    // and 500 v's.
    EXPECT_EQ(std::string(algorithm->titleFormat), description.substr(2, 509));
    // Formatting comes after the cut, so replacing "%d" with "5" shortens the text to 508
    // characters, and no v's are taken in to fill the gap.
    EXPECT_EQ(std::string(algorithm->description), "Value 5 " + std::string(600, 'v').substr(0, 500));
    // 700 n's and "_" are cut to 511, so the separator is lost although the algorithm is numbered.
    EXPECT_EQ(std::string(algorithm->prefix), std::string(511, 'n'));
    EXPECT_EQ(std::string(algorithm->productName), name) << "the name itself is not cut";
}

TEST(CatalogueRead, HeadersReadOnlyTheNamingItems) {
    Catalogue catalogue;
    Record product, algorithm;
    // A value that must be overwritten: this product has a paramDesignator, so even the header
    // read sets the bounds, here to 400.
    product->paramWaveMin = 1;
    ASSERT_TRUE(catalogue::readPairHeader(*product, *algorithm, catalogue.product(0), catalogue.algorithm(0, 1)).empty());
    EXPECT_STREQ(product->productName, "Rrs");
    EXPECT_STREQ(product->paramDesignator, "wave");
    EXPECT_EQ(product->paramWaveMin, 400);
    EXPECT_STREQ(product->category, "Miscellaneous") << "a header read leaves the rest";
    EXPECT_STREQ(algorithm->productName, "Rrs");
    EXPECT_STREQ(algorithm->algorithmName, "flat");
    EXPECT_STREQ(algorithm->paramDesignator, "none");
    EXPECT_STREQ(algorithm->prefix, "Rrs");
    EXPECT_STREQ(algorithm->suffix, "_flat");
    // A header read takes no number and skips the prod_ix element, so the default stays instead of
    // the 12 in the catalogue.
    EXPECT_EQ(algorithm->prod_ix, -1);
    EXPECT_STREQ(algorithm->description, "no description");

    // A product without paramDesignator elements keeps the bounds a record had.
    Record stale;
    stale->paramWaveMin = 400;
    stale->paramWaveMax = 725;
    ASSERT_TRUE(catalogue::readProductHeader(*stale, catalogue.product(1)).empty());
    // The designator is reset although the bounds are not, so after a header read the bounds say
    // nothing about a product whose designator is "none".
    EXPECT_STREQ(stale->paramDesignator, "none");
    EXPECT_EQ(stale->paramWaveMin, 400);
    EXPECT_EQ(stale->paramWaveMax, 725);
}

// The header read finds an algorithm's naming items as the full read does:
// the first of each, in any order, among other elements and repeats.
TEST(CatalogueRead, HeaderItemsAreTheFirstOfEachInAnyOrder) {
    // The bodies vary the order, repeat items, leave some out so that the defaults apply, and put
    // text and CDATA between the elements. In the one with "band" then "red", the first value
    // settles the designator and the illegal second one must not matter.
    const char *const bodies[] = {
        "<paramDesignator>band</paramDesignator><prefix>p_</prefix><suffix>_s</suffix>",
        "<suffix>_s</suffix><description>d</description><prefix>p_</prefix><paramDesignator>band</paramDesignator>",
        "<prefix>p_</prefix><prefix>q_</prefix><suffix>_s</suffix><suffix>_t</suffix><paramDesignator>band</paramDesignator>",
        "<prefix>p_</prefix><paramDesignator>band</paramDesignator><paramDesignator>red</paramDesignator><suffix>_s</suffix>",
        "<description>d</description><prod_ix>3</prod_ix><suffix>_s</suffix>",
        "<prefix>p_</prefix>",
        "text<suffix>_s</suffix>more<![CDATA[x]]><prefix>p_</prefix>",
    };
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        Document document(std::string("<products><product name='chl'><category>c</category><algorithm name='oc'>") +
                          body + "</algorithm></product></products>");
        pugi::xml_node product = catalogue::firstProductNode(document.node());
        pugi::xml_node algorithm = catalogue::firstAlgorithmNode(product);
        // Separate records keep either read from seeing what the other left behind.
        Record productHeader, header, fullProduct, full;
        catalogue::readPairHeader(*productHeader, *header, product, algorithm);
        // The full read supplies the expected values, its own results being fixed by the tests
        // above. Neither list of problems is checked, because several bodies have no description,
        // which the full read reports.
        catalogue::readPair(*fullProduct, *full, product, algorithm, -1);
        EXPECT_STREQ(header->prefix, full->prefix);
        EXPECT_STREQ(header->suffix, full->suffix);
        EXPECT_STREQ(header->paramDesignator, full->paramDesignator);
        EXPECT_EQ(header->paramWaveMin, full->paramWaveMin);
        EXPECT_EQ(header->paramWaveMax, full->paramWaveMax);
    }
}

TEST(CatalogueCursor, MovesSkipOtherElements) {
    // The one-letter elements stand before, between and after the wanted ones, so a move that
    // merely took the next sibling would stop on one of them.
    Document document("<products><x/><product name='a'><y/><algorithm name='1'/><z/><algorithm name='2'/></product>"
                      "<w/><product name='b'/></products>");
    pugi::xml_node products = document.node();
    pugi::xml_node first = catalogue::firstProductNode(products);
    EXPECT_STREQ(first.attribute("name").value(), "a");
    EXPECT_TRUE(catalogue::isProductNode(first));
    pugi::xml_node algorithm = catalogue::nextAlgorithmNode(catalogue::firstAlgorithmNode(first));
    EXPECT_STREQ(algorithm.attribute("name").value(), "2");
    EXPECT_TRUE(catalogue::isAlgorithmNode(algorithm));
    // The end of a list is a null node, which converts to false. Moving on from the last algorithm
    // must not run into the next product.
    EXPECT_FALSE(catalogue::nextAlgorithmNode(algorithm));
    pugi::xml_node second = catalogue::nextProductNode(first);
    EXPECT_STREQ(second.attribute("name").value(), "b");
    EXPECT_FALSE(catalogue::firstAlgorithmNode(second));
    EXPECT_FALSE(catalogue::nextProductNode(second));
    // The checks accept a null node and answer false, and a product does not pass as an algorithm.
    EXPECT_FALSE(catalogue::isProductNode(pugi::xml_node()));
    EXPECT_FALSE(catalogue::isAlgorithmNode(first));
}

// The moves find products and algorithms by name; a node of that name that
// is not an element (a processing instruction, which a document keeps when
// parsed with parse_pi) is the fault the node checks give, whether the move
// reads headers or not.
TEST(CatalogueCursor, ANamedNodeThatIsNotAnElementIsAFault) {
    struct Case {
        const char *xml;
        catalogue::CursorFault::Kind kind;
    };
    // In both cases the processing instruction comes before a proper element of the same name. The
    // move must stop at it with a fault and not pass over it to the element behind.
    const Case cases[] = {
        {"<products><?product x?><product name='a'><algorithm/></product></products>",
         catalogue::CursorFault::Kind::notAProductNode},
        {"<products><product name='a'><category>c</category><?algorithm x?><algorithm><description>d</description>"
         "</algorithm></product></products>",
         catalogue::CursorFault::Kind::notAnAlgorithmNode},
    };
    for (const Case &c : cases) {
        // Document cannot be used here: it parses with the default options, which drop processing
        // instructions, and the case would vanish from the tree.
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(c.xml, pugi::parse_default | pugi::parse_pi));
        Record product, algorithm;
        // The first PairHeaders asks for no header read and the second fills the two records. Both
        // ways must end in the same fault.
        for (const catalogue::PairHeaders &headers :
             {catalogue::PairHeaders(), catalogue::PairHeaders(product.info, algorithm.info)}) {
            catalogue::PairCursor cursor;
            const catalogue::CursorMove move = catalogue::moveToFirstPair(cursor, document.first_child(), headers);
            // The fault is dereferenced on the next line, so any other outcome has to end the test
            // here.
            ASSERT_EQ(move.outcome, catalogue::CursorMove::Outcome::fault) << c.xml;
            EXPECT_EQ(move.fault->kind, c.kind) << c.xml;
        }
    }
}
