// Numbers read as in the "C" locale, whatever the locale: the same value,
// end pointer and errno as strtod, strtol and strtoll give in the "C"
// locale, also once the process has switched to a decimal-comma locale.
#include "rules/numberText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *const texts[] = {
    "2e-06", "0.1", "  \t0.5", "-1.5e3", "+3", "1,5", "0,1", ".5", "5.", ".", "", "abc", "12abc", "0x1.8p1",
    "-0X10", "0x", "inf", "-Infinity", "nan", "NAN(123)", "1e400", "-1e400", "1e-400", "4.9e-324", "1e",
    "1e+", "2147483647", "2147483648", "-2147483649", "9223372036854775808", "007", "1 2", "\xa0" "1",
};

// What a conversion gives: the value's bits, where it stopped, and errno.
struct Outcome {
    uint64_t bits;
    std::ptrdiff_t consumed;
    int error;
    bool operator==(const Outcome &other) const {
        return bits == other.bits && consumed == other.consumed && error == other.error;
    }
};

template <typename Convert> Outcome outcomeOf(const char *text, Convert convert) {
    char *end = nullptr;
    errno = 0;
    auto value = convert(text, &end);
    int error = errno;
    uint64_t bits = 0;
    static_assert(sizeof value <= sizeof bits, "a value fits 64 bits");
    std::memcpy(&bits, &value, sizeof value);
    return {bits, end - text, error};
}

std::vector<Outcome> outcomes(bool cLocale) {
    std::vector<Outcome> all;
    for (const char *text : texts) {
        if (cLocale) {
            all.push_back(outcomeOf(text, [](const char *t, char **e) { return zoracat::cLocaleStrtod(t, e); }));
            for (int base : {10, 0, 16})
                all.push_back(outcomeOf(text, [base](const char *t, char **e) {
                    return zoracat::cLocaleStrtol(t, e, base);
                }));
            all.push_back(
                outcomeOf(text, [](const char *t, char **e) { return zoracat::cLocaleStrtoll(t, e, 10); }));
        } else {
            all.push_back(outcomeOf(text, [](const char *t, char **e) { return std::strtod(t, e); }));
            for (int base : {10, 0, 16})
                all.push_back(outcomeOf(text, [base](const char *t, char **e) { return std::strtol(t, e, base); }));
            all.push_back(outcomeOf(text, [](const char *t, char **e) { return std::strtoll(t, e, 10); }));
        }
    }
    return all;
}

} // namespace

TEST(NumberText, GivesTheCLocaleResultsInADecimalCommaLocale) {
    ASSERT_STREQ(setlocale(LC_ALL, nullptr), "C");
    const std::vector<Outcome> standard = outcomes(false);
    EXPECT_EQ(outcomes(true), standard) << "in the C locale itself";

    // The tests make the locale in their own LOCPATH before this runs: it must be there.
    setenv("LOCPATH", ZORACAT_TEST_LOCPATH, 1);
    ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "LOCPATH=" ZORACAT_TEST_LOCPATH;
    ASSERT_STREQ(localeconv()->decimal_point, ",");
    EXPECT_NE(outcomes(false), standard) << "the locale changes what the standard calls read";
    EXPECT_EQ(outcomes(true), standard);
    setlocale(LC_ALL, "C");
}
