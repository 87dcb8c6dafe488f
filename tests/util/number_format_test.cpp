/*
 * Tests of number formatting and parsing: formatNumber writes a number right-aligned in a width
 * with a decimal comma and rounds halves away from zero; roundHalfAway rounds as the text would;
 * textToNumber reads a leading number from text.
 */
#include "util/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using zaro::util::formatNumber;
using zaro::util::roundHalfAway;
using zaro::util::textToNumber;

TEST(FormatNumber, RightAlignsRoundsHalvesAwayAndMarksOverflow) {
    struct Case {
        double x;
        int width, decimals;
        const char* expected;
    } cases[] = {
        {2.675, 8, 2, "    2,68"},  // shortest form 2.675, not the binary 2.67499...
        {0.005, 5, 2, " 0,01"},
        {-0.005, 5, 2, "-0,01"},
        {-0.004, 5, 2, " 0,00"},  // no "-0,00"
        {19, 4, 0, "  19"},
        {2.5, 2, 0, " 3"},
        {-2.5, 2, 0, "-3"},
        {9.999, 5, 2, "10,00"},
        {123456, 5, 0, "*****"},
        {1.0 / 3.0, 16, 12, "  0,333333333333"},
        {1e20, 28, 12, "*****************************"},
        {std::numeric_limits<double>::infinity(), 4, 0, "****"},
        {std::nan(""), 3, 1, "***"},
    };
    for (const auto& c : cases) {
        std::string expected = c.expected;
        // A width full of asterisks marks overflow, so an expected text starting with * stands for
        // the whole width.
        if (expected.front() == '*') expected.assign(static_cast<std::size_t>(c.width), '*');
        EXPECT_EQ(formatNumber(c.x, c.width, c.decimals), expected) << c.x;
    }
}

TEST(FormatNumber, RoundsToSameValueAsText) {
    EXPECT_DOUBLE_EQ(roundHalfAway(2.346, 2), 2.35);
    // Rounded as the shortest text -1.005 reads, giving -1.01.
    EXPECT_DOUBLE_EQ(roundHalfAway(-1.005, 2), -1.01);
    EXPECT_DOUBLE_EQ(roundHalfAway(7.0, 0), 7.0);
}

TEST(TextToNumber, ReadsCommaAndPointAndStopsAtOtherCharacters) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {"  -3,25", -3.25}, {"", 0},       {"abc", 0},
        {"-", 0},       {",", 0},       {"7x9", 7},         {"1,2,3", 1.2}, {"+4", 4},
        {"1.000,5", 1.0}, {"-0", 0},    {",5", 0.5},        {"1e5", 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(textToNumber(c.text), c.expected) << c.text;
    // "-0" must give positive zero.
    EXPECT_FALSE(std::signbit(textToNumber("-0")));
    // 400 nines are beyond double and give 0.
    EXPECT_EQ(textToNumber(std::string(400, '9')), 0.0);  // beyond double: no number
}
