// The names a sensor can ask for: the listing that makes a pair's names
// from its items gives what looking each name up gives, on catalogues made
// to have pairs whose names meet (shared prefixes and suffixes, digits next
// to the number, unnumbered names and aliases of a numbered name's text,
// repeated bands).
#include "rules/nameListing.h"

#include "rules/catalogueReading.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Flattens one run of the listing into plain strings and numbers, so that two runs compare with
// EXPECT_EQ and a mismatch prints as readable text. The failure has no initial value; list() sets
// it from the listing's result.
struct Listed {
    std::vector<std::string> entries;
    std::vector<std::string> names; // the entries' names alone
    catalogue::ListingFailure::Kind failure;
    std::size_t textBytes = 0; // what the listing gave, each text with its NUL
};

// Runs the listing once, in the given way, and records what the callback receives. A null bands
// pointer passes through the lambda as it stands, which is how the tests ask for a listing without
// a sensor's bands. An entry's alias is an index into aliases.names unless it is noAlias, so the
// text must come from the same aliases the listing was given.
Listed list(const catalogue::PairIndex &index, const catalogue::AliasNames &aliases,
            const catalogue::SensorWavelengths *bands, catalogue::ListingWay way) {
    Listed listed;
    auto add = [&](const catalogue::ListedEntry &entry) {
        // Joins what has to agree between two runs into one text: name, pair position, number,
        // template mark and alias name. Band 725 of the pair at position 0 with prefix y_ shows as
        // "y_725 @0 #725". The expected lists further down are written in this form, so a change
        // here means changing them.
        std::ostringstream shown;
        shown << entry.name << " @" << entry.position << " #" << entry.number << (entry.isTemplate ? " template" : "")
              << (entry.alias != catalogue::noAlias ? " alias " + std::string(aliases.names[entry.alias]) : "");
        listed.entries.push_back(shown.str());
        listed.names.emplace_back(entry.name);
        listed.textBytes += entry.name.size() + 1;
    };
    listed.failure = catalogue::listProductNames(index, aliases, [&] { return bands; }, add, way).kind;
    return listed;
}

// The texts go into the XML unescaped, so a prefix or suffix with angle brackets must come with
// them already written as entities, as the template cases do. An empty designator leaves out the
// paramDesignator element, while "uv visible" goes into one element as a single text.
std::string pairXml(const std::string &designator, const std::string &prefix, const std::string &suffix,
                    bool withCategory = true) {
    return "<product name='p'>" + std::string(withCategory ? "<category>c</category>" : "") +
           (designator.empty() ? "" : "<paramDesignator>" + designator + "</paramDesignator>") +
           "<algorithm><prefix>" + prefix + "</prefix><suffix>" + suffix +
           "</suffix><description>d %d</description></algorithm></product>";
}

// The listing that looks up each name is the reference: the shortest way must give the same
// entries in the same order and the same failure. aliasTargets[i] belongs to aliasNames[i], so it
// needs at least as many items. The ASSERT on loading returns from this helper alone, not from the
// test that called it.
void expectSameListing(const std::string &xml, const std::vector<std::string> &aliasNames,
                       const std::vector<std::string> &aliasTargets, const std::vector<int32_t> &wavelengths) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml.c_str()));
    catalogue::PairIndex index(document.child("products"));
    std::map<std::string_view, std::string_view> byName; // the names ascending, as the listing takes them
    for (size_t i = 0; i < aliasNames.size(); i++)
        byName.emplace(aliasNames[i], aliasTargets[i]);
    catalogue::AliasNames aliases;
    for (const auto &[name, target] : byName) {
        aliases.names.push_back(name);
        aliases.targets.push_back(target);
    }
    const catalogue::SensorWavelengths bands{wavelengths.data(), wavelengths.size()};
    for (const catalogue::SensorWavelengths *given : {&bands, static_cast<const catalogue::SensorWavelengths *>(nullptr)}) {
        Listed looked = list(index, aliases, given, catalogue::ListingWay::lookupEach);
        Listed made = list(index, aliases, given, catalogue::ListingWay::shortest);
        EXPECT_EQ(made.entries, looked.entries) << xml;
        EXPECT_EQ(made.failure, looked.failure) << xml;
        // A listing of the names alone (what skips the entries' own work)
        // gives the same names and failure, either way.
        for (catalogue::ListingWay way : {catalogue::ListingWay::shortest, catalogue::ListingWay::lookupEach}) {
            // Here the NameList takes the place of the callback. With ListingKeeps::texts it holds
            // the names' texts but no entries, hence the check that entries stays empty.
            catalogue::NameList alone;
            const catalogue::ListingFailure failure = catalogue::listProductNames(
                index, aliases, [&] { return given; }, alone, catalogue::ListingKeeps::texts, way);
            std::vector<std::string> names;
            alone.forEachText([&](const char *text, std::size_t length) { names.emplace_back(text, length); });
            EXPECT_EQ(names, made.names) << xml;
            EXPECT_TRUE(alone.entries.empty()) << xml;
            EXPECT_EQ(failure.kind, made.failure) << xml;
        }
    }
    // The room made for the names holds them.
    const catalogue::ListingRoom room = catalogue::listingRoom(index, bands);
    const Listed listed = list(index, aliases, &bands, catalogue::ListingWay::shortest);
    // The check is one-sided: listingRoom sees neither the aliases nor which names were listed
    // before, so it may ask for more than the listing fills, but not for less.
    EXPECT_GE(room.names, listed.names.size()) << xml;
    EXPECT_GE(room.textBytes, listed.textBytes) << xml;
}

} // namespace

// Pairs whose names meet, one case each.
TEST(NameListing, PairsWhoseNamesMeet) {
    // The bands are out of order, hold 412 twice and include 150, which lies outside the visible
    // region of 400 to 725 nm. A visible pair has to pass over it and meets 412 a second time.
    const std::vector<int32_t> bands = {412, 443, 412, 555, 150};
    // Several cases rest on a text that splits in two ways. With prefixes a and a1, a1412 is a
    // with 1412 or a1 with 412; with suffixes 25 and 5 after prefix a, a4125 is 41 before 25 or
    // 412 before 5. The pairs stand in catalogue order, which matters where two of them claim the
    // same name.
    struct Case {
        const char *label;
        std::vector<std::string> pairs;
        std::vector<std::string> aliases = {}, targets = {};
    } cases[] = {
        {"a band-numbered pair before one of the same items", {pairXml("band", "x_", ""), pairXml("visible", "x_", "")}},
        {"two of the same items, regions overlapping",
         {pairXml("uv", "x_", ""), pairXml("visible", "x_", ""), pairXml("uv visible", "x_", "")}},
        {"an unnumbered pair of a numbered name, before and after",
         {pairXml("", "x_443", ""), pairXml("visible", "x_", ""), pairXml("", "x_412", "")}},
        {"a shorter prefix whose number takes a digit of this one", {pairXml("int", "a", ""), pairXml("visible", "a1", "")}},
        {"a longer prefix that takes the number's first digits", {pairXml("int", "a4", ""), pairXml("visible", "a", "")}},
        {"a suffix that starts with a digit", {pairXml("int", "a", "25"), pairXml("visible", "a", "5")}},
        {"a shorter suffix whose number takes a digit of this one", {pairXml("int", "a", ""), pairXml("visible", "a", "9")}},
        {"a longer suffix after a digit", {pairXml("int", "a", "2_x"), pairXml("visible", "a", "_x")}},
        {"a longer suffix after a digit, after another pair's tail",
         {pairXml("int", "b", "5"), pairXml("int", "a", "2_x"), pairXml("visible", "a", "_x")}},
        {"a sign", {pairXml("int", "a", ""), pairXml("visible", "a-", "")}},
        {"an alias of a numbered name's text", {pairXml("visible", "x_", ""), pairXml("", "z", "")}, {"x_443"}, {"z"}},
        {"an alias of a numbered name's text without a target", {pairXml("visible", "x_", "")}, {"x_412"}, {"none"}},
        {"an alias that fits none", {pairXml("visible", "x_", ""), pairXml("", "z", "")}, {"x_", "y_443"}, {"z", "z"}},
        {"an unnumbered pair of a numbered name and shorter unnumbered names of its start",
         {pairXml("", "x_412", ""), pairXml("", "x", ""), pairXml("", "x_", ""), pairXml("visible", "x_", "")}},
        {"a pair without a category", {pairXml("visible", "x_", ""), pairXml("", "z", "", false)}},
        {"two plain pairs of the same items before", {pairXml("band", "x_", ""), pairXml("int", "x_", ""), pairXml("visible", "x_", "")}},
        {"a template that an unnumbered pair names", {pairXml("", "x_&lt;band&gt;", ""), pairXml("band", "x_", "")}},
        {"a template whose end a numbered pair's number fits",
         {pairXml("int", "x_&lt;band&gt;_", ""), pairXml("band", "x_", "_5"), pairXml("band", "y_", "_5")}},
        {"a template whose start a numbered pair's number fits",
         {pairXml("band", "a1", ""), pairXml("int", "a", "&lt;band&gt;"), pairXml("band", "a1", "")}},
        {"a template that an alias takes", {pairXml("band", "x_", ""), pairXml("", "z", "")}, {"x_<band>"}, {"z"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        std::string xml = "<products>";
        for (const std::string &pair : c.pairs)
            xml += pair;
        expectSameListing(xml + "</products>", c.aliases, c.targets, bands);
        // The added product has no algorithm. Both ways must then agree on the failure as well as
        // on whatever entries they gave.
        expectSameListing(xml + "<product name='bad'/></products>", c.aliases, c.targets, bands); // ends on a fault
    }
}

// Many small catalogues of prefixes and suffixes with digits, signs and
// shared parts.
TEST(NameListing, MadeAndLookedUpAgreeOnGeneratedCatalogues) {
    // The parts join into the same text by different routes: a_ with 41 and suffix 2 gives a_412,
    // as does a_ with 412 and no suffix, and a_4 with 412 reads like a_ with 4412. With the empty
    // prefix a name starts with its number.
    const char *const prefixes[] = {"", "a", "a_", "a1", "a_4", "a4", "b", "-", "a-", "a_41"};
    const char *const suffixes[] = {"", "_x", "2", "12", "_2", "x2", "2_x", "_", "x"};
    const char *const designators[] = {"", "band", "int", "visible", "uv", "uv visible"};
    const char *const aliasPool[] = {"a_443", "a412", "a_4412", "b150", "a_412_x", "z"};
    std::mt19937 random(2024);
    auto pick = [&](auto &pool) { return std::string(pool[random() % std::size(pool)]); };
    for (int catalogue = 0; catalogue < 1500; catalogue++) {
        std::string xml = "<products>";
        const int pairs = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < pairs; i++) {
            std::string designators_ = pick(designators);
            std::string body;
            // Unlike pairXml, this gives each word of the designators its own element: "uv
            // visible" makes two, and the empty choice makes none.
            std::istringstream words(designators_);
            for (std::string word; words >> word;)
                body += "<paramDesignator>" + word + "</paramDesignator>";
            xml += "<product name='p'><category>c</category>" + body + "<algorithm><prefix>" + pick(prefixes) +
                   "</prefix><suffix>" + pick(suffixes) + "</suffix><description>d</description></algorithm></product>";
        }
        xml += "</products>";
        std::vector<std::string> aliases, targets;
        for (const char *alias : aliasPool)
            if (random() % 4 == 0) {
                // About one alias in four is taken. Half of those point at a_443, which this
                // catalogue may or may not have as a name, and half at "none". As a_443 is in the
                // alias pool too, an alias can have its own text as its target.
                aliases.push_back(alias);
                targets.push_back(random() % 2 ? "a_443" : "none");
            }
        std::vector<int32_t> bands;
        for (int32_t wavelength : {412, 443, 150, 412, 41, 4})
            if (random() % 3 != 0)
                bands.push_back(wavelength);
        SCOPED_TRACE(catalogue);
        expectSameListing(xml, aliases, targets, bands);
        // expectSameListing returns normally after a failed EXPECT, so the loop has to ask.
        // Stopping at the first failing catalogue keeps the rest of the 1500 from burying its
        // output.
        if (HasFailure())
            return;
    }
}

// The listing checks a pair for the problems of a full read without making
// one: the same problems, in the same order, with the same texts and nodes.
TEST(NameListing, RequiredItemsAreAFullReadsProblems) {
    // Besides what a pair lacks, the products vary blanks around the names, text between the
    // elements, elements that are there but empty, and a second algorithm holding what the first
    // does not.
    for (const char *pair : {"<product name=' p '><category>c</category><algorithm name=' a '><description>d</description></algorithm></product>",
                             "<product name=' p '><algorithm name=' a '><description>d</description></algorithm></product>",
                             "<product name=' p '><category>c</category><algorithm name=' a '/></product>",
                             "<product name=' p '><algorithm name=' a '><prefix>x</prefix></algorithm></product>",
                             "<product><algorithm/></product>",
                             "<product name='p'>t<algorithm name='a'>t<description/></algorithm>t<category/></product>",
                             "<product name='p'><algorithm name='a'/><category/><algorithm><description/></algorithm></product>"}) {
        SCOPED_TRACE(pair);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string((std::string("<products>") + pair + "</products>").c_str()));
        pugi::xml_node productNode = document.child("products").child("product");
        pugi::xml_node algorithmNode = productNode.child("algorithm");
        // The index notes whether the pair has them as its walk passes.
        const catalogue::PairIndex index(document.child("products"));
        ASSERT_FALSE(index.pairs().empty());
        catalogue::PairReader reader;
        const catalogue::Problems read = reader.read(productNode, algorithmNode, -1);
        const catalogue::Problems checked = catalogue::requiredItemProblems(productNode, algorithmNode);
        // The index keeps a plain yes or no, which must be true exactly when the full read reports
        // at least one problem.
        EXPECT_EQ(index.pairs()[0].lacksRequiredItems, !read.empty());
        ASSERT_EQ(checked.size(), read.size());
        for (size_t i = 0; i < read.size(); i++) {
            EXPECT_EQ(checked[i].kind, read[i].kind);
            EXPECT_EQ(checked[i].value, read[i].value);
            EXPECT_EQ(checked[i].algorithmName, read[i].algorithmName);
            EXPECT_EQ(checked[i].node, read[i].node);
        }
    }
}

// Where no name repeats, the room counts each name and its text with a NUL
// (a template's with its designator whole, an unnumbered pair's "none" too).
TEST(NameListing, RoomForTheNamesWithoutRepeats) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(("<products>" + pairXml("band", "x_", "a") + pairXml("visible", "y_", "") +
                                      pairXml("", "z", "") + pairXml("nir", "w", "_b") + "</products>")
                                         .c_str()));
    catalogue::PairIndex index(document.child("products"));
    const std::vector<int32_t> wavelengths = {412, 865, 1240, 555};
    const catalogue::ListingRoom room = catalogue::listingRoom(index, {wavelengths.data(), wavelengths.size()});
    // x_<band>a; y_412, y_555 (visible); z<none>; w865_b, w1240_b (nir).
    EXPECT_EQ(room.names, 6u);
    // The terms are text lengths plus the NUL: 9 + 1 for the template, 5 + 1 for y_412 and again
    // for y_555, 7 + 1 for z with its bracketed "none", 6 + 1 for w865_b and 7 + 1 for w1240_b, 45
    // bytes together.
    EXPECT_EQ(room.textBytes, 10u + 6 + 6 + 8 + 7 + 8);
}

// A band on either bound of a region is inside it, for the room as for the
// names: visible is 400 to 725 nm, nir 725 to 1400 nm.
TEST(NameListing, RoomForTheBandsOnARegionsBounds) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        ("<products>" + pairXml("visible", "y_", "") + pairXml("nir", "w", "") + "</products>").c_str()));
    catalogue::PairIndex index(document.child("products"));
    const std::vector<int32_t> wavelengths = {1400, 725, 399, 400, 1401};
    const catalogue::SensorWavelengths bands{wavelengths.data(), wavelengths.size()};
    const Listed listed = list(index, {}, &bands, catalogue::ListingWay::shortest);
    // 725 lies in both regions and so gives a name to both pairs. The entries follow the pairs in
    // catalogue order and, within a pair, the bands in the order given, not sorted: 725 comes
    // before 400.
    const std::vector<std::string> expected = {"y_725 @0 #725", "y_400 @0 #400", "w1400 @1 #1400", "w725 @1 #725"};
    EXPECT_EQ(listed.entries, expected);
    const catalogue::ListingRoom room = catalogue::listingRoom(index, bands);
    EXPECT_EQ(room.names, 4u);
    EXPECT_EQ(room.textBytes, 6u + 6 + 6 + 5);
}

// A template, which no lookup gives, stands for its first pair each time it
// is listed, also where templates meet at their start.
TEST(NameListing, ATemplateStandsForItsFirstPair) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(("<products>" + pairXml("band", "x_", "a") + pairXml("band", "x_", "") +
                                      pairXml("int", "x_", "a") + pairXml("band", "x_", "a") +
                                      pairXml("band", "x_", "") + "</products>")
                                         .c_str()));
    catalogue::PairIndex index(document.child("products"));
    // The fourth and fifth pairs have the template names of the first two. They are listed again,
    // but with positions 0 and 1 instead of 3 and 4.
    const std::vector<std::string> expected = {"x_<band>a @0 #-1 template", "x_<band> @1 #-1 template",
                                               "x_<int>a @2 #-1 template", "x_<band>a @0 #-1 template",
                                               "x_<band> @1 #-1 template"};
    for (catalogue::ListingWay way : {catalogue::ListingWay::shortest, catalogue::ListingWay::lookupEach}) {
        Listed listed = list(index, {}, nullptr, way);
        EXPECT_EQ(listed.entries, expected);
        EXPECT_EQ(listed.failure, catalogue::ListingFailure::Kind::none);
    }
}

// A template name that a numbered pair's number fits is that pair's name,
// with the number, whichever way the listing goes.
TEST(NameListing, ATemplateANumberFitsIsThatPairsName) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        ("<products>" + pairXml("int", "x_&lt;band&gt;_", "") + pairXml("band", "x_", "_5") + "</products>").c_str()));
    catalogue::PairIndex index(document.child("products"));
    // The second pair's template text is also the first pair's prefix followed by 5. It is
    // therefore entered at position 0 with number 5 and without the template mark, and position 1
    // does not appear.
    const std::vector<std::string> expected = {"x_<band>_<int> @0 #-1 template", "x_<band>_5 @0 #5"};
    for (catalogue::ListingWay way : {catalogue::ListingWay::shortest, catalogue::ListingWay::lookupEach}) {
        Listed listed = list(index, {}, nullptr, way);
        EXPECT_EQ(listed.entries, expected);
        EXPECT_EQ(listed.failure, catalogue::ListingFailure::Kind::none);
    }
}
