/*
 * Tests of numeric helpers: comparisons within a tolerance, plain and thousand-grouped number
 * texts, a currency pair whose state monedas sets, evaluaCadena's result lists, splitting text on
 * a separator, and picture formatting. The fixture sets the separators before each test under a
 * SettingsGuard, and CurrencyPair puts its pair back when it is done, since that state outlives
 * the test.
 */
#include "util/number_helpers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "util/currency.h"
#include "util/picture_number.h"
#include "support/settings_guard.h"
#include "util/settings.h"

using namespace zaro::util;

namespace {

class NumberHelpers : public ::testing::Test {
protected:
    void SetUp() override { setSeparators({'.', ','}); }
    zaro::testsupport::SettingsGuard settings_;
};

std::string blanks(std::size_t n) { return std::string(n, ' '); }

}  // namespace

TEST_F(NumberHelpers, ZeroTestsAreStrictOnBothSides) {
    // Below 0.001 in magnitude counts as zero on either side; 0.001 itself does not.
    EXPECT_TRUE(esCero3(0.0009));
    EXPECT_TRUE(esCero3(-0.0009));
    EXPECT_FALSE(esCero3(0.001));
    // A difference of exactly 0.001 is neither equal nor different.
    EXPECT_FALSE(esIgual3(0.001, 0.0));
    EXPECT_FALSE(esDistinto3(0.001, 0.0));
    EXPECT_TRUE(esIgual3(5.0, 5.0009));
    EXPECT_TRUE(esDistinto3(5.0, 5.002));
    // |n| < 10^-decimals.
    EXPECT_TRUE(esCero(0.004, 2));
    EXPECT_FALSE(esCero(0.004, 3));
    EXPECT_TRUE(esCero(0.0009, 3));
    EXPECT_FALSE(esCero(0.01, 2));
    // 0.5 < 10^0 = 1, so it counts as zero.
    EXPECT_TRUE(esCero(0.5, 0));
}

TEST_F(NumberHelpers, IntegerAndPlainTexts) {
    // Zero gives empty text, not "0".
    EXPECT_EQ(cnTrim(0), "");
    EXPECT_EQ(cnTrim(-42), "-42");
    EXPECT_EQ(cnTrim(std::numeric_limits<std::int32_t>::min()), "-2147483648");
    // Each text must read back through from_chars to the same double and hold no blank, comma or
    // exponent, even for 1e20 and 5e-324.
    for (double n : {0.0, -0.0, 0.1, -2.5, 1.0 / 3.0, 1e20, 123456789.125, 5e-324}) {
        const std::string text = nTrimInterno(n);
        EXPECT_EQ(text.find_first_of(" ,e"), std::string::npos) << text;
        double back = -1;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, n) << text;
    }
    EXPECT_EQ(nTrimInterno(-2.5), "-2.5");
    EXPECT_EQ(nTrimInterno(-0.0), "0");
    // NaN gives empty text.
    EXPECT_EQ(nTrimInterno(std::nan("")), "");
}

TEST_F(NumberHelpers, CpNumeroGroupsThousands) {
    struct Case {
        double n;
        int length, decimals;
        std::string expected;
    } cases[] = {
        {1234567.891, 0, 2, "1.234.567,89"},
        {1234567.891, 15, 2, blanks(3) + "1.234.567,89"},
        {1234567.891, 5, 2, "1.234.567,89"},  // longer than length: not cut
        {-1234.5, 0, 1, "-1.234,5"},
        {999, 0, 0, "999"},
        {1000, 0, 0, "1.000"},
        {0.5, 0, 2, "0,50"},
        {0.005, 0, 2, "0,01"},                 // halves away from zero
        {0.004, 8, 2, blanks(4) + "0,00"},     // 0.004 is not below 10^-3
        {0.0004, 8, 2, blanks(8)},             // zero at three places: blanks
        {0.0, 0, 0, ""},
        {999999999999.0, 0, 0, "999.999.999.999"},
        {1e12, 0, 0, std::string(15, '*')},   // beyond the picture
        {-999999999999.0, 0, 0, std::string(15, '*')},  // no room for the sign
    };
    for (const auto& c : cases) EXPECT_EQ(cpNumero(c.n, c.length, c.decimals), c.expected) << c.n;
}

TEST_F(NumberHelpers, CpNumeroUsesCommaDecimalsWhateverTheSeparatorInForce) {
    setSeparators({'.', '.'});
    EXPECT_EQ(cpNumero(1234.5, 0, 1), "1.234,5");
    EXPECT_EQ(separators().decimal, '.');
}

TEST_F(NumberHelpers, CpNumero0ShowsZeroUnpadded) {
    // Zero is written as digits with no padding, where cpNumero gives blanks or empty text.
    EXPECT_EQ(cpNumero0(0, 10, 2), "0,00");
    EXPECT_EQ(cpNumero0(0.00001, 10, 0), "0");
    EXPECT_EQ(cpNumero0(1500, 10, 0), blanks(5) + "1.500");
}

TEST_F(NumberHelpers, CurrencyPair) {
    monedas("Pesetas", "Euros", 166.386);
    EXPECT_EQ(nombreMoneda0(), "Pesetas");
    EXPECT_EQ(nombreMoneda2(), "Euros");
    EXPECT_DOUBLE_EQ(cambioMonedas(), 166.386);
    // 100 * 166.386 = 16638.6 rounds to 16639, and 1000 / 166.386 = 6.0101... rounds to 6.01.
    EXPECT_EQ(euroPts(1), 166);
    EXPECT_EQ(euroPts(100), 16639);  // 16638.6
    EXPECT_EQ(euroPts(0.5), 83);     // 83.193
    EXPECT_DOUBLE_EQ(ptsEuro(1000), 6.01);
    EXPECT_DOUBLE_EQ(ptsEuro(166.386), 1);
    EXPECT_DOUBLE_EQ(ptsEuro(-1000), -6.01);

    // With a rate below 0.001 in magnitude, ptsEuro returns its input unchanged and euroPts
    // returns 0.
    EXPECT_EQ(monedas("Pesetas", "Euros", 0), 0);
    EXPECT_EQ(ptsEuro(500), 500);  // no division by a rate below 0.001
    EXPECT_EQ(euroPts(500), 0);
    monedas("A", "B", -0.0005);
    EXPECT_EQ(ptsEuro(7.5), 7.5);
    // The pair is put back for later code.
    monedas("Pesetas", "Euros", 166.386);
}

TEST_F(NumberHelpers, EvaluaCadenaResultShapes) {
    // A success gives two elements, the type letter as text and the value; any failure, a logical
    // result included, gives only U.
    const ValueList number = evaluaCadena("2*(3+4)");
    ASSERT_EQ(number.size(), 2u);
    EXPECT_EQ(number[0], Value("N"));
    EXPECT_EQ(number[1], Value(14));

    const ValueList text = evaluaCadena("'a' + 'b'");
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0], Value("C"));
    EXPECT_EQ(text[1], Value("ab"));

    const ValueList date = evaluaCadena("{^2024-01-01} + 1");
    ASSERT_EQ(date.size(), 2u);
    EXPECT_EQ(date[0], Value("D"));

    // The formulas of the function keys as the calculator hands them over.
    EXPECT_EQ(evaluaCadena("100*1.16")[1].number(), 116);
    EXPECT_EQ(evaluaCadena("(100*1.16)-100")[1].number(), 16);
    EXPECT_EQ(evaluaCadena("MAX(100,12.5)")[1], Value(100));
    EXPECT_EQ(evaluaCadena("2.5+10")[1], Value(12.5, 1));

    for (const char* failure : {"2*", "X+1", "1/0", ".T.", "1 < 2", "", "(F2)", "NOSUCH(1)"}) {
        const ValueList r = evaluaCadena(failure);
        ASSERT_EQ(r.size(), 1u) << failure;
        EXPECT_EQ(r[0], Value("U")) << failure;
    }
}

TEST_F(NumberHelpers, AdivPalabrasKeepsEmptyPieces) {
    using Pieces = std::vector<std::string>;
    // Empty or blank-only input gives no pieces.
    EXPECT_EQ(adivPalabras("", "\xB7"), Pieces{});
    EXPECT_EQ(adivPalabras(" \t\r\n ", "\r\n"), Pieces{});
    EXPECT_EQ(adivPalabras("a\xB7\xB7" "b", "\xB7"), (Pieces{"a", "", "b"}));
    // A trailing separator leaves an empty last piece, and a separator of several characters is
    // matched as a whole.
    EXPECT_EQ(adivPalabras("x\r\n", "\r\n"), (Pieces{"x", ""}));
    EXPECT_EQ(adivPalabras("\xB7\xB7", "\xB7"), (Pieces{"", "", ""}));
    EXPECT_EQ(adivPalabras("K=V=W", "="), (Pieces{"K", "V", "W"}));
    EXPECT_EQ(adivPalabras("abc", "bc"), (Pieces{"a", ""}));
    // Without a separator the text is one piece, blanks kept.
    EXPECT_EQ(adivPalabras(" a ", ","), (Pieces{" a "}));
}

// In the picture, 9 and # are digit places and , and . mark the thousands and decimal places,
// written with the separators given. A number that does not fit fills every digit place with
// asterisks and keeps the separators, and other characters stay where they are.
TEST_F(NumberHelpers, PictureFormattingAlignsDigitsSignAndSeparators) {
    const NumberSeparators spanish{'.', ','};
    struct Case {
        double x;
        const char* picture;
        const char* expected;
    } cases[] = {
        {1234.5, "999,999.99", "  1.234,50"},
        {-1234.5, "999,999.99", " -1.234,50"},
        {-12.5, "999,999.99", "    -12,50"},
        {-123, "999,999", "   -123"},
        {0.5, "999.99", "  0,50"},
        {0.5, ".99", ",50"},
        {0, "999", "  0"},
        {-0.001, "999.99", "  0,00"},  // rounds to zero: no sign
        {2.675, "9.99", "2,68"},
        {999.995, "999.99", "***,**"},  // rounds up beyond the digits
        {-999, "999", "***"},
        {12, "##9", " 12"},
        {1234567, "9,999,999", "1.234.567"},
        {5, "$ 999", "$   5"},  // literals stay in place
        {std::numeric_limits<double>::infinity(), "99.9", "**,*"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatPictureNumber(c.x, c.picture, spanish), c.expected) << c.x;
    // Here the separators are swapped, giving 1,234.5.
    EXPECT_EQ(formatPictureNumber(1234.5, "9,999.9", {',', '.'}), "1,234.5");
    // Any double fits the digits worked out before the template is filled.
    const std::string many(320, '9');
    const std::string huge = formatPictureNumber(-1.7976931348623157e308, many + "." + std::string(100, '9'), spanish);
    // 320 digit places, the point and 100 decimals make 421 characters; the 309 digits of
    // -1.797e308 leave 11 places, and the sign takes the last of them at index 10.
    EXPECT_EQ(huge.size(), 421u);
    EXPECT_EQ(huge.substr(10, 12), "-17976931348");
    EXPECT_EQ(formatPictureNumber(1e-300, "9." + std::string(120, '9'), spanish).substr(0, 6), "0,0000");
}
