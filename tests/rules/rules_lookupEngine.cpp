// The lookup engine with a band question of the test's own: both candidate
// sources (the index and the walk) give the same outcome, the band question
// is asked only of wavelength candidates, in file order, and the loop stops
// at the first match, at an unanswerable question, or at the fault.
#include "rules/lookupEngine.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <set>
#include <string>
#include <vector>

namespace {

// Pairs, in file order: 0 W_%d (wave, visible), 1 W_%d (wave, nir), 2 B_%d
// (band), 3 W_443 (unnumbered), 4 W_%d (wave, visible: never reached by a
// name that pair 0 or 3 takes first).
const char *const catalogueText =
    "<products>"
    "<product name='W'><category>c</category><paramDesignator>visible</paramDesignator>"
    "<algorithm><description>d</description></algorithm>"
    "<algorithm><paramDesignator>nir</paramDesignator><description>d</description></algorithm></product>"
    "<product name='B'><category>c</category><paramDesignator>band</paramDesignator>"
    "<algorithm><description>d</description></algorithm></product>"
    "<product name='U'><category>c</category>"
    "<algorithm><prefix>W_443</prefix><description>d</description></algorithm></product>"
    "<product name='V'><category>c</category><paramDesignator>visible</paramDesignator>"
    "<algorithm><prefix>W_</prefix><description>d</description></algorithm></product>"
    "%FAULT%"
    "</products>";

std::string catalogueWith(bool withFault) {
    std::string text = catalogueText;
    text.replace(text.find("%FAULT%"), 7, withFault ? "<product name='X'><category>c</category></product>" : "");
    return text;
}

// A band question that answers from a set of band wavelengths (or cannot
// tell at one wavelength) and notes every wavelength it was asked.
struct FakeBands {
    std::set<int32_t> bands;
    int32_t cannotTellAt = -1;
    std::vector<int32_t> asked;

    catalogue::BandAnswer operator()(int32_t wavelength) {
        asked.push_back(wavelength);
        if (wavelength == cannotTellAt)
            return catalogue::BandAnswer::cannotTell;
        return bands.count(wavelength) != 0 ? catalogue::BandAnswer::hasBand : catalogue::BandAnswer::noBand;
    }
};

} // namespace

TEST(LookupEngine, BothSourcesAnswerAsTheLoopSays) {
    using Outcome = catalogue::LookupResult::Outcome;
    struct Case {
        const char *name;
        std::set<int32_t> bands;
        int32_t cannotTellAt;
        bool withFault;
        Outcome outcome;
        size_t position; // found, cannotTell: the pair; notFound, fault: the last pair reached
        int32_t number;
        std::vector<int32_t> asked;
    } cases[] = {
        {"W_443", {443}, -1, false, Outcome::found, 0, 443, {443}},
        {"W_443", {}, -1, false, Outcome::found, 3, -1, {443}},          // no band: the unnumbered pair after it
        {"W_865", {865}, -1, false, Outcome::found, 1, 865, {865}},      // outside pair 0's region: not asked there
        {"W_865", {}, -1, false, Outcome::notFound, 4, -1, {865}},       // asked once, then the pairs end
        {"W_500", {500}, 500, false, Outcome::cannotTell, 0, 500, {500}}, // the question stops the loop
        {"W_500", {}, -1, false, Outcome::notFound, 4, -1, {500, 500}},  // pairs 0 and 4 asked, in file order
        {"B_7", {}, -1, false, Outcome::found, 2, 7, {}},                // no band question for "band"
        {"nothing", {}, -1, false, Outcome::notFound, 4, -1, {}},
        {"nothing", {}, -1, true, Outcome::fault, 4, -1, {}},
        {"B_7", {}, -1, true, Outcome::found, 2, 7, {}}, // a match before the fault wins
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.withFault ? " with a fault" : ""));
        pugi::xml_document document;
        const std::string text = catalogueWith(c.withFault);
        ASSERT_TRUE(document.load_string(text.c_str()));
        pugi::xml_node products = document.child("products");
        catalogue::PairIndex index(products);
        auto check = [&](auto &&source) {
            FakeBands bands{c.bands, c.cannotTellAt, {}};
            catalogue::LookupResult result = catalogue::findFirstMatch(source, bands);
            EXPECT_EQ(result.outcome, c.outcome);
            EXPECT_EQ(result.pair.position, c.position);
            EXPECT_TRUE(result.pair.algorithmNode == index.pairs()[c.position].nodes.algorithmNode);
            EXPECT_EQ(result.number, c.number);
            EXPECT_EQ(bands.asked, c.asked);
            if (c.outcome == Outcome::fault) {
                ASSERT_NE(result.fault, nullptr);
                EXPECT_EQ(result.fault->kind, catalogue::CursorFault::Kind::noAlgorithm);
                EXPECT_EQ(result.fault->name, "X");
            } else {
                EXPECT_EQ(result.fault, nullptr);
            }
        };
        check(catalogue::IndexCandidates(index, c.name));
        check(catalogue::WalkCandidates(products, c.name));
    }
}

TEST(LookupEngine, AnEmptyWalkReachesNoPair) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<products><x/></products>"));
    catalogue::WalkCandidates walk(document.child("products"), "P");
    FakeBands bands;
    catalogue::LookupResult result = catalogue::findFirstMatch(walk, bands);
    EXPECT_EQ(result.outcome, catalogue::LookupResult::Outcome::fault);
    EXPECT_FALSE(result.pair.productNode);
    ASSERT_NE(result.fault, nullptr);
    EXPECT_EQ(result.fault->kind, catalogue::CursorFault::Kind::noProduct);
}
