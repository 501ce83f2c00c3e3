// The reads into borrowed records against the reads into owned ones: a
// pair read in one pass (PairReader) gives the record, the problems and the
// order of the problems of readProduct then readAlgorithm, read afresh or
// again with another number; the moves with
// borrowed records, and those that only check, meet the same faults and
// read the same headers as the moves with owned records.
#include "rules/catalogueRules.h"
#include "recordSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <string>
#include <vector>

using testsupport::Record;

namespace {

std::string dump(const catalogue::Problems &problems) {
    std::string text;
    for (const catalogue::Problem &problem : problems)
        text += std::to_string(static_cast<int>(problem.kind)) + ":" + problem.value + "/" + problem.algorithmName +
                "@" + std::to_string(problem.node.offset_debug()) + " ";
    return text;
}

// The header items a move reads into the algorithm record.
std::string dumpHeader(const productInfo_str &algorithm) {
    auto text = [](const char *value) { return value ? std::string(value) : std::string("NULL"); };
    return text(algorithm.productName) + "|" + text(algorithm.algorithmName) + "|" + text(algorithm.prefix) + "|" +
           text(algorithm.suffix) + "|" + text(algorithm.paramDesignator) + "|" +
           std::to_string(algorithm.paramWaveMin) + ".." + std::to_string(algorithm.paramWaveMax);
}

std::string dump(const catalogue::CursorMove &move) {
    if (move.outcome == catalogue::CursorMove::Outcome::atPair)
        return "at pair";
    if (move.outcome == catalogue::CursorMove::Outcome::pastLastPair)
        return "past the last pair";
    const catalogue::CursorFault &fault = *move.fault;
    return "fault " + std::to_string(static_cast<int>(fault.kind)) + " " + fault.name + " " +
           std::to_string(fault.firstProduct) + " " + dump(catalogue::Problems{fault.problem});
}

// Products and algorithms with every item, the items in other orders and
// twice, blanks, CDATA and comments, every designator and region, every
// description form, the fill-value cases, ranges of each kind, long names,
// and the problems of a full read.
const char *const catalogueXml = R"(<products>
  <product name=" Rrs ">
    <paramDesignator> visible </paramDesignator><paramDesignator>nir</paramDesignator>
    <standardName> surface_ratio </standardName><standardName>second</standardName>
    <units>sr^-1</units><palette>rainbow</palette><category>Optics</category>
    <displayScale>log</displayScale><type>ubyte</type>
    <flag_values>1 2</flag_values><flag_meanings>a b</flag_meanings>
    <reference><![CDATA[ ref <1> ]]></reference><!-- a comment --><comment>note</comment>
    <range><scaleFactor>2</scaleFactor><addOffset>0.5</addOffset><scaleFactor>3</scaleFactor></range>
    <range min="400" max="500"><validMin>-1</validMin><displayMax>4</displayMax></range>
    <range min="450" max="900"><validMin>-2</validMin></range>
    <range min="400"><validMax>77</validMax></range>
    <range><displayMin>1e-3</displayMin></range>
    <algorithm>
      <description>  Reflectance at %d nm  </description>
      <range min="440" max="450"><validMax>9</validMax></range>
      <range><addOffset>7</addOffset></range>
    </algorithm>
    <algorithm name="flat">
      <paramDesignator>none</paramDesignator><prod_ix>12</prod_ix><cat_ix> 4x</cat_ix><rank>1</rank>
      <units>1</units><fillValue>0</fillValue><type>ushort</type><description>Flat %d</description>
      <flag_values>3</flag_values><prod_ix>13</prod_ix>
    </algorithm>
    <algorithm name=" typed "><prefix> X </prefix><suffix> Y </suffix><type>ushort</type>
      <description>Typed %5d|%-4i|%+d|% 05d|%%</description></algorithm>
    <algorithm name="plain"><paramDesignator>band</paramDesignator><paramDesignator>bogus</paramDesignator>
      <description>Band %d and %s</description><comment>c</comment><reference>r</reference></algorithm>
    <algorithm name="int"><paramDesignator>int</paramDesignator><description>%d%%</description>
      <fillValue>-32767</fillValue><type>uint</type><range min="0" max="10"><validMin>5</validMin></range></algorithm>
  </product>
  <product>
    <category>none</category><type>byte</type>
    <algorithm><description>Nameless</description><prod_ix>3</prod_ix></algorithm>
    <algorithm name="w"><paramDesignator>uv</paramDesignator><paramDesignator>emissive</paramDesignator>
      <description>%d</description></algorithm>
  </product>
  <product name="nocategory">
    <paramDesignator>swir</paramDesignator>
    <algorithm name="a"><description>No category</description></algorithm>
    <algorithm name="b"><paramDesignator>red</paramDesignator></algorithm>
  </product>
  <product name="LONGNAME"><paramDesignator>visible</paramDesignator><category>c</category>
    <algorithm><description>Long</description></algorithm>
    <algorithm name="n"><paramDesignator>none</paramDesignator><description></description></algorithm>
  </product>
  <product name="P"><category>c</category><paramDesignator>int</paramDesignator><paramDesignator>bad</paramDesignator>
    <algorithm><paramDesignator>bad</paramDesignator><paramDesignator>visible</paramDesignator>
      <description>LONGDESCRIPTION %d</description></algorithm>
  </product>
</products>)";

std::string catalogueText() {
    std::string xml = catalogueXml;
    xml.replace(xml.find("LONGNAME"), 8, std::string(520, 'L'));
    xml.replace(xml.find("LONGDESCRIPTION"), 15, std::string(505, 'D'));
    return xml;
}

struct Pair {
    pugi::xml_node product, algorithm;
};

// Every product/algorithm element pair, whatever the cursor would make of it.
std::vector<Pair> everyPair(pugi::xml_node products) {
    std::vector<Pair> pairs;
    for (pugi::xml_node product = products.child("product"); product; product = product.next_sibling("product"))
        for (pugi::xml_node algorithm = product.child("algorithm"); algorithm;
             algorithm = algorithm.next_sibling("algorithm"))
            pairs.push_back({product, algorithm});
    return pairs;
}

} // namespace

TEST(CatalogueBorrowedRead, APairReadInOnePassEqualsTheReadOfProductThenAlgorithm) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(catalogueText().c_str()));
    std::vector<Pair> pairs = everyPair(document.child("products"));
    ASSERT_EQ(pairs.size(), 12u);
    catalogue::PairReader reader;
    auto compare = [&](const Pair &pair, int32_t number) {
        SCOPED_TRACE("number " + std::to_string(number) + ", algorithm at " +
                     std::to_string(pair.algorithm.offset_debug()));
        // The reading steps, as the process-wide readProduct and
        // readAlgorithm take them.
        Record product, algorithm;
        catalogue::Problems owned = catalogue::readProduct(*product, pair.product, number);
        catalogue::Problems more = catalogue::readAlgorithm(*algorithm, *product, pair.algorithm, number);
        owned.insert(owned.end(), more.begin(), more.end());
        catalogue::Problems borrowed = reader.read(pair.product, pair.algorithm, number);
        EXPECT_EQ(dump(borrowed), dump(owned));
        EXPECT_EQ(testsupport::recordText(reader.productRecord()), testsupport::recordText(*product));
        EXPECT_EQ(testsupport::recordText(reader.record()), testsupport::recordText(*algorithm));

        // readPair delivers the same records to owned ones.
        Record pairProduct, pairAlgorithm;
        EXPECT_EQ(dump(catalogue::readPair(*pairProduct, *pairAlgorithm, pair.product, pair.algorithm, number)),
                  dump(owned));
        EXPECT_EQ(testsupport::recordText(*pairProduct), testsupport::recordText(*product));
        EXPECT_EQ(testsupport::recordText(*pairAlgorithm), testsupport::recordText(*algorithm));

        // Delivered with one deep copy, the record is the owned read's.
        Record delivered;
        copyProductInfo(delivered.info, &reader.record());
        EXPECT_EQ(testsupport::recordText(*delivered), testsupport::recordText(*algorithm));
    };
    // Each pair with several numbers, in orders that read a product's
    // algorithms in a row with one number, and one pair with one number after
    // another: the product's part is kept only where it may be, and the
    // pair read again with another number reads again only what it changes
    // (numbers inside one range, two, none, then back).
    const int32_t numbers[] = {-1, 443, 443, 7, 600, 0, 445, 460, 950, 445, -1};
    for (int32_t number : numbers)
        for (const Pair &pair : pairs)
            compare(pair, number);
    for (const Pair &pair : pairs)
        for (int32_t number : numbers)
            compare(pair, number);
    Record product, algorithm;
    catalogue::readPair(*product, *algorithm, pairs[0].product, pairs[0].algorithm, 443);
    EXPECT_STREQ(algorithm->description, "Reflectance at 443 nm") << "the cases read what they mean to";
    EXPECT_EQ(algorithm->validMax, 9);
}

TEST(CatalogueBorrowedMoves, TheSameFaultsAndHeadersAsTheMovesWithOwnedRecords) {
    const std::string good = "<algorithm name='a'><description>d</description></algorithm>";
    const std::vector<std::string> catalogues = {
        catalogueText(),
        "<products><x/></products>",
        "<products><product name=' P '><category>c</category></product></products>",
        "<products><product name='P'><category>c</category>" + good + good +
            "</product><x/><product name=' Q '/></products>",
        "<products><product name='P'><category>c</category>" + good +
            "</product><product name='Q'><paramDesignator>red</paramDesignator>" + good + "</product></products>",
        "<products><product name='P'><paramDesignator>visible</paramDesignator>" + good +
            "<algorithm><paramDesignator>nir</paramDesignator><paramDesignator>red</paramDesignator></algorithm>"
            "</product></products>",
        // Stale bounds: an unnumbered product after a numbered one.
        "<products><product name='W'><paramDesignator>nir</paramDesignator>" + good +
            "</product><product name='U'>" + good + "<algorithm><prefix>p</prefix></algorithm></product></products>",
    };
    for (const std::string &xml : catalogues) {
        SCOPED_TRACE(xml.substr(0, 200));
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(xml.c_str()));
        pugi::xml_node products = document.child("products");
        Record product, algorithm;
        catalogue::BorrowedRecord borrowedProduct, borrowedAlgorithm;
        catalogue::PairCursor owned, borrowed, checked;
        catalogue::CursorMove ownedMove = catalogue::moveToFirstPair(owned, products, {product.info, algorithm.info});
        catalogue::CursorMove borrowedMove =
            catalogue::moveToFirstPair(borrowed, products, {borrowedProduct, borrowedAlgorithm});
        catalogue::CursorMove checkedMove = catalogue::moveToFirstPair(checked, products);
        for (int step = 0;; step++) {
            SCOPED_TRACE("step " + std::to_string(step));
            EXPECT_EQ(dump(borrowedMove), dump(ownedMove));
            EXPECT_EQ(dump(checkedMove), dump(ownedMove));
            EXPECT_TRUE(borrowed.productNode == owned.productNode && borrowed.algorithmNode == owned.algorithmNode);
            EXPECT_TRUE(checked.productNode == owned.productNode && checked.algorithmNode == owned.algorithmNode);
            EXPECT_EQ(borrowed.position, owned.position);
            EXPECT_EQ(checked.position, owned.position);
            if (ownedMove.outcome != catalogue::CursorMove::Outcome::atPair)
                break;
            EXPECT_EQ(dumpHeader(borrowedAlgorithm.record), dumpHeader(*algorithm));
            ownedMove = catalogue::moveToNextPair(owned, {product.info, algorithm.info});
            borrowedMove = catalogue::moveToNextPair(borrowed, {borrowedProduct, borrowedAlgorithm});
            checkedMove = catalogue::moveToNextPair(checked);
        }
    }
}
