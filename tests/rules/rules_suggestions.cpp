// The closest names to an unknown one: which candidates look like a slip,
// in what order they come, and the numbered siblings of a name.
#include "rules/suggestions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zoracat::closestNames;

// The Kd and Rrs names of a sensor with MODIS Aqua's visible bands.
const std::vector<std::string> bandNames = {
    "Kd_412", "Kd_443", "Kd_469", "Kd_488", "Kd_531", "Kd_547", "Kd_555", "Kd_645", "Kd_667", "Kd_678",
    "Rrs_412", "Rrs_443", "Rrs_469", "Rrs_488", "Rrs_531", "Rrs_547", "Rrs_555", "Rrs_645", "Rrs_667", "Rrs_678",
    "Kd_412_lee", "Kd_443_lee", "chlor_a", "chl_ocx", "chl_oc2", "chl_oc3", "chl_oc4", "Chlor_A",
};

TEST(Suggestions, ClosestNamesComeInTheirOrder) {
    struct Case {
        const char *name;
        std::vector<std::string> closest;
    };
    const Case cases[] = {
        // Numbered siblings: the nearest number first, whatever its edits.
        {"Kd_490", {"Kd_488", "Kd_469", "Kd_443"}},
        {"Rrs_444", {"Rrs_443", "Rrs_469", "Rrs_412"}},
        {"Rrs_0443", {"Rrs_443"}}, // the same number written otherwise: one edit away
        {"Kd_490_lee", {"Kd_443_lee", "Kd_412_lee"}},
        // A match but for letter case first (and the asked name itself never).
        {"CHLOR_A", {"Chlor_A", "chlor_a"}}, // the nearer with case first
        {"Chlor_A", {"chlor_a"}},
        {"rrs_443", {"Rrs_443", "Rrs_469", "Rrs_412"}},
        // Siblings before names that are nearer by their edits.
        {"chl_oc5", {"chl_oc4", "chl_oc3", "chl_oc2"}},
        {"chl_ocy", {"chl_ocx", "chl_oc2", "chl_oc3"}},
        // Nothing more than a third of the name's length away.
        {"Kd_4", {}},
        {"Kd_4900", {}},
        {"", {}},
        {"zzzzzzzzzzzz", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(closestNames(c.name, bandNames), c.closest);
    }
    EXPECT_EQ(closestNames("Kd_490", bandNames, 1), std::vector<std::string>{"Kd_488"});
    EXPECT_EQ(closestNames("Kd_490", bandNames, 0), std::vector<std::string>{});
}

TEST(Suggestions, ATextStandsOnceAndNeverForItself) {
    const std::vector<std::string> repeated = {"chlor_a", "chlor_a", "chlor_b", "chlor_b", "chlor_c"};
    EXPECT_EQ(closestNames("chlor_a", repeated), (std::vector<std::string>{"chlor_b", "chlor_c"}));
    EXPECT_EQ(closestNames("chlor_x", repeated), (std::vector<std::string>{"chlor_a", "chlor_b", "chlor_c"}));
}

TEST(Suggestions, NumberedSiblings) {
    struct Case {
        const char *a, *b;
        bool siblings;
        std::size_t distance;
    };
    const Case cases[] = {
        {"Kd_490", "Kd_488", true, 2},
        {"Rrs_443_unc", "Rrs_412_unc", true, 31},
        {"rrs_443", "Rrs_412", true, 31},      // letter case aside
        {"Rrs_443", "Rrs_43", true, 400},      // the whole run of digits on each side
        {"Rrs_443", "Rrs_443_unc", false, 0},  // more than the number differs
        {"Rrs_443", "Rrs_0443", false, 0},     // the same number
        {"Rrs_443", "Lt_443", false, 0},
        {"Rrs_44x", "Rrs_412", false, 0},
        {"BT_11", "BT_1234567890", false, 0},  // more than 9 digits: no number
        {"chlor_a", "chlor_b", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        std::size_t distance = 0;
        EXPECT_EQ(zoracat::isNumberedSibling(c.a, c.b, &distance), c.siblings);
        EXPECT_EQ(zoracat::isNumberedSibling(c.b, c.a, nullptr), c.siblings);
        if (c.siblings) {
            EXPECT_EQ(distance, c.distance);
        }
    }
}

// The count of bytes a candidate shares with the name stops once too many
// are unmatched: it must not stop a candidate within reach, nor leave its
// count wrong for the next candidate.
TEST(Suggestions, TheSharedBytesCutKeepsWhatIsWithinReach) {
    struct Case {
        const char *label;
        std::vector<std::string> candidates;
        std::vector<std::string> closest;
    };
    const Case cases[] = {
        // Two shorter: one unmatched byte allowed, and it comes first.
        {"an unmatched byte first, as many as allowed", {"xbcdefg"}, {"xbcdefg"}},
        {"one more than allowed", {"xycdefg"}, {}},
        // A candidate cut off early (its a matched once, then none), and
        // one three edits away whose a must still count.
        {"after a candidate cut off", {"aaaaaaaaa", "abcdefxyz"}, {"abcdefxyz"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(closestNames("abcdefghi", c.candidates), c.closest);
    }
}

TEST(Suggestions, EditDistanceWithinItsBound) {
    EXPECT_EQ(zoracat::editDistance("kitten", "sitting", 3), 3u);
    EXPECT_EQ(zoracat::editDistance("kitten", "sitting", 2), 3u); // bound + 1: too far
    EXPECT_EQ(zoracat::editDistance("Chlor_A", "chlor_a", 3, true), 0u);
    EXPECT_EQ(zoracat::editDistance("Chlor_A", "chlor_a", 3, false), 2u);
    EXPECT_EQ(zoracat::editDistance(std::string(100000, 'a'), "a", 3), 4u);
    // Lengths apart by exactly the bound are still within it.
    EXPECT_EQ(zoracat::editDistance("chl", "chla", 1), 1u);
    EXPECT_EQ(zoracat::editDistance("Kd_49", "Kd_490_x", 3), 3u);
    EXPECT_EQ(zoracat::slipDistance("ab"), 1u);
    EXPECT_EQ(zoracat::slipDistance("Kd_490"), 2u);
    EXPECT_EQ(zoracat::slipDistance("a_very_long_name"), 3u);
}

} // namespace
