// What a numbered pair's read keeps from one number to the next: a
// description format checked and parsed once, then filled with number after
// number into one buffer; the ranges with an interval found once, then the
// holding one picked for each number; and the pair read again with one
// number after another, which gives each time the record of a fresh read.
#include "rules/catalogueRules.h"
#include "recordSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

using testsupport::Record;

namespace {

// What printf makes of a format for one integer (with "%i" as "%d").
std::string printed(std::string format, int32_t number) {
    for (std::size_t at = format.find("%i"); at != std::string::npos; at = format.find("%i", at))
        format[at + 1] = 'd';
    char text[256];
    std::snprintf(text, sizeof text, format.c_str(), static_cast<int>(number));
    return text;
}

} // namespace

TEST(Renumbering, AFormatParsedOnceIsFilledWithEachNumberAsPrintfWould) {
    struct Case {
        const char *format;
        bool literal; // not a format: the text as it stands for every number
    } cases[] = {
        {"Reflectance at %d nm", false}, {"100%% at %d%%", false}, {"[%05d]", false},  {"%-6i|tail", false},
        {"%+d", false},                  {"no number", false},     {"50%% cloud", false}, {"%s at %d", true},
        {"%d to %d", true},              {"", false},         {"50%% at %d", false}, {"at %d, 50%%", false},
    };
    const int32_t numbers[] = {7, -12345, 0, INT_MAX, INT_MIN, 443, 3};
    std::string description = std::string(300, '#'); // the buffer holds a longer text at first
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const catalogue::DescriptionFormat format(c.format);
        EXPECT_EQ(format.kind() == catalogue::DescriptionFormatKind::notAFormat, c.literal);
        for (int32_t number : numbers) {
            format.fillInto(description, number);
            EXPECT_EQ(description, c.literal ? std::string(c.format) : printed(c.format, number)) << number;
        }
        format.fillTemplateInto(description, "<wave>");
        EXPECT_EQ(description, catalogue::formatDescriptionTemplate(c.format, "<wave>"));
    }
    std::string filled;
    catalogue::DescriptionFormat("100%% at %d%%").fillTemplateInto(filled, "<band>");
    EXPECT_EQ(filled, "100% at <band>%");
}

TEST(Renumbering, TheIntervalsFoundOnceHoldWhatHoldingRangeFindsForEveryNumber) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<algorithm>
      <range><validMin>1</validMin></range>
      <range min="400" max="500"/><prefix/><range min="600"/><range max="650"/>
      <range min="450" max="900"/><range min="950" max="940"/>
      <range min="x" max="10"/><range min="1000" max="1000"/>
    </algorithm>)"));
    pugi::xml_node first = document.first_child().child("range");
    pugi::xml_document wide;
    ASSERT_TRUE(wide.load_string(R"(<range min="0" max="2000"/>)"));
    catalogue::IntervalRanges intervals;
    intervals.find(wide.first_child());
    EXPECT_EQ(intervals.holding(945), wide.first_child());
    intervals.find(first); // in place of those found before

    for (int32_t number = -5; number <= 1005; number++)
        ASSERT_EQ(intervals.holding(number), catalogue::holdingRange(first, number)) << number;
    EXPECT_EQ(intervals.holding(460).attribute("max").as_int(), 500) << "the first that holds";
    EXPECT_EQ(intervals.holding(0).attribute("max").as_int(), 10) << "a min that is no number reads as 0";
    EXPECT_FALSE(intervals.holding(945)) << "a reversed interval holds nothing";
    EXPECT_EQ(intervals.holding(620).attribute("max").as_int(), 900) << "a range with one attribute never applies";
    intervals.find(pugi::xml_node());
    EXPECT_FALSE(intervals.holding(460)) << "nothing found earlier is kept";
}

TEST(Renumbering, APairReadWithOneNumberAfterAnotherGivesTheRecordsOfFreshReads) {
    // Numbered products and algorithms with ranges at both levels, a
    // description with flags and "%%" about its number, one without a
    // number, one that is no format; an unnumbered algorithm of a numbered
    // product; a product whose ranges only always apply.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<products>
      <product name="R"><paramDesignator>visible</paramDesignator><category>c</category>
        <range><scaleFactor>2</scaleFactor></range>
        <range min="400" max="500"><validMin>-1</validMin></range>
        <range min="480" max="700"><validMin>-2</validMin><displayMax>3</displayMax></range>
        <algorithm><description>100%% at [%-5d]%%</description>
          <range min="490" max="495"><validMax>9</validMax></range><range><addOffset>7</addOffset></range>
        </algorithm>
        <algorithm name="flat"><paramDesignator>none</paramDesignator><prod_ix>12</prod_ix>
          <description>Flat %d</description></algorithm>
        <algorithm name="plain"><description>No number</description></algorithm>
        <algorithm name="odd"><description>%s at %d</description>
          <range min="0" max="450"><displayMin>5</displayMin></range></algorithm>
      </product>
      <product name="B"><paramDesignator>band</paramDesignator><category>c</category>
        <range><validMax>4</validMax></range>
        <algorithm><description>Band %+03i</description></algorithm>
      </product>
    </products>)"));
    std::vector<std::pair<pugi::xml_node, pugi::xml_node>> pairs;
    for (pugi::xml_node product : document.child("products").children("product"))
        for (pugi::xml_node algorithm : product.children("algorithm"))
            pairs.emplace_back(product, algorithm);
    ASSERT_EQ(pairs.size(), 5u);
    const int32_t numbers[] = {412, 443, 490, 495, 496, 560, 701, 480, 1, -1, 412, 0, 492};
    for (const auto &[product, algorithm] : pairs) {
        catalogue::PairReader reader;
        for (int32_t number : numbers) {
            SCOPED_TRACE(std::string(algorithm.attribute("name").value()) + " of " +
                         product.attribute("name").value() + " with " + std::to_string(number));
            Record freshProduct, freshPair;
            catalogue::readPair(*freshProduct, *freshPair, product, algorithm, number);
            EXPECT_TRUE(reader.read(product, algorithm, number).empty());
            EXPECT_EQ(testsupport::recordText(reader.record()), testsupport::recordText(*freshPair));
            EXPECT_EQ(testsupport::recordText(reader.productRecord()), testsupport::recordText(*freshProduct));
        }
    }
    catalogue::PairReader reader;
    reader.read(pairs[0].first, pairs[0].second, 443);
    reader.read(pairs[0].first, pairs[0].second, 492);
    EXPECT_STREQ(reader.record().description, "100% at [492  ]%") << "the cases read what they mean to";
    EXPECT_EQ(reader.record().validMin, -1);
    EXPECT_EQ(reader.record().validMax, 9);
    EXPECT_EQ(reader.record().prod_ix, 492);
}
