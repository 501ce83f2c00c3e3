// How much of a number text its conversion takes (numberReading.h): what the
// checker reports as a number the reader does not take whole.
#include "rules/numberReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using zoracat::NumberForm;
using zoracat::NumberReading;
using zoracat::readNumberText;
using Fault = NumberReading::Fault;

TEST(NumberReading, TellsWhatTheConversionLeavesOut) {
    struct Case {
        const char *text;
        NumberForm form;
        Fault fault;
        double value;
    } cases[] = {
        // Taken whole, blanks and line ends around it included.
        {"0.1", NumberForm::real, Fault::none, 0.1},
        {" \r\n\t 1.0e-3 \r\n", NumberForm::real, Fault::none, 1.0e-3},
        {"2.55E2", NumberForm::real, Fault::none, 255},
        {"0x10", NumberForm::real, Fault::none, 16},
        {"-2147483648", NumberForm::integer32, Fault::none, -2147483648.0},
        {"0x190", NumberForm::xmlInteger, Fault::none, 400},
        {" -400 ", NumberForm::xmlInteger, Fault::none, -400},
        // Empty or no number: 0.
        {"", NumberForm::real, Fault::empty, 0},
        {" \n ", NumberForm::integer32, Fault::empty, 0},
        {"abc", NumberForm::real, Fault::noNumber, 0},
        {"-", NumberForm::xmlInteger, Fault::noNumber, 0},
        // A leading number and text after it.
        {"0,1", NumberForm::real, Fault::trailingText, 0},
        {"3x", NumberForm::integer32, Fault::trailingText, 3},
        {"1.5", NumberForm::integer32, Fault::trailingText, 1},
        {"0x10", NumberForm::integer32, Fault::trailingText, 0},
        {"4OO", NumberForm::xmlInteger, Fault::trailingText, 4},
        // Too large or not finite.
        {"99999999999", NumberForm::integer32, Fault::outOfRange, 1215752191},
        {"2147483648", NumberForm::integer32, Fault::outOfRange, -2147483648.0},
        {"99999999999", NumberForm::xmlInteger, Fault::outOfRange, 2147483647},
        {"-2147483649", NumberForm::xmlInteger, Fault::outOfRange, -2147483648.0},
        {"1e999", NumberForm::real, Fault::notFinite, HUGE_VAL},
        {"nan", NumberForm::real, Fault::notFinite, NAN},
        {"1e39", NumberForm::real, Fault::none, 1e39},
        {"1e39", NumberForm::real32, Fault::notFinite, HUGE_VAL},
    };
    for (const Case &c : cases) {
        NumberReading reading = readNumberText(c.text, c.form);
        EXPECT_EQ(reading.fault, c.fault) << c.text;
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(reading.value)) << c.text;
        else
            EXPECT_EQ(reading.value, c.value) << c.text;
    }
    EXPECT_EQ(readNumberText("0,1", NumberForm::real).stop, 1u);
    EXPECT_EQ(readNumberText(" 4OO", NumberForm::xmlInteger).stop, 2u);
}

} // namespace
