// Text to value under a picture: every conversion as a table.
#include <gtest/gtest.h>

#include "edit/national_texts.h"
#include "edit/picture.h"
#include "edit/text_to_value.h"
#include "edit_fixture.h"
#include "util/settings.h"

namespace zaro::edit::test {
namespace {

using util::Value;

struct Case {
    const char* text;
    const char* picture;
    const char* type;
    Value expected;
    int decimals = -1;  // checked for floats when not -1
};

Value date(int y, int m, int d) { return *util::Date::fromYmd(y, m, d); }

class TextToValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        util::setSeparators({'.', ','});
        util::setDateFormat("DD/MM/YYYY");
        resetNationalStrings();
    }
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const Value got = textToValue(c.text, c.picture, c.type);
            EXPECT_EQ(got, c.expected) << "text \"" << c.text << "\" picture \"" << c.picture << "\" type " << c.type;
            if (c.decimals >= 0) {
                EXPECT_EQ(got.decimals(), c.decimals) << "text \"" << c.text << "\"";
            }
        }
    }
};

TEST_F(TextToValueTest, NumbersAlignAtTheDecimalPointAndTakeTheirSign) {
    check({
        {"  1.234,56", "999,999.99", "N", Value(1234.56, 2), 2},
        {"    -12,50", "999,999.99", "N", Value(-12.5, 2), 2},
        {"    12", "999999", "N", Value(12)},
        {"", "999,999.99", "N", Value(0)},
        {"", "999,999.99", "N0", Value()},
        {"   ,5", "99.99", "N", Value(0.5, 1), 1},
        {",", "99.99", "N0", Value()},  // an empty integer part of a nullable number
        {"12,345", "99.99", "N", Value(12.345, 3), 3},  // digits beyond the template are kept
        {"1a2", "999", "N", Value(12)},                 // only digits at digit positions count
        {" 7", "", "N", Value(7)},
        {"-7,25", "", "N", Value(-7.25, 2), 2},
        {"", "", "N0", Value()},
    });
}

TEST_F(TextToValueTest, FunctionLettersMarkNegativeNumbers) {
    util::setSeparators({',', '.'});
    check({
        {"12.50DB", "@X 9999.99", "N", Value(-12.5, 2)},
        {"12.50CR", "@C 9999.99", "N", Value(12.5, 2)},
        {"(12.50)", "@( 9999.99", "N", Value(-12.5, 2)},
        {"(12.50)", "@) 9999.99", "N", Value(-12.5, 2)},
        {"12.50DB", "9999.99", "N", Value(12.5, 2)},  // without "@X" the letters are ignored
    });
}

TEST_F(TextToValueTest, DateShapedNumbersJoinDayMonthAndYear) {
    check({
        {"15/03/2026", "@D 99/99/9999", "N", Value(15032026)},
        {"1/3", "@D 99/99/9999", "N", Value(1)},  // a short text: what stands where the format has digits
    });
    util::setDateFormat("MM/DD/YYYY");
    check({{"03/15/2026", "@D 99/99/9999", "N", Value(3152026)}});
}

TEST_F(TextToValueTest, TextsKeepTheirLiteralsUnlessR) {
    check({
        {"(555) 123-4567", "@R (999) 999-9999", "C", Value("5551234567")},
        {"(555) 123-4567", "(999) 999-9999", "C", Value("(555) 123-4567")},
        {"ab-cdEXTRA", "@R XX-XX", "C", Value("abcdEXTRA")},
        {"   ", "XXX", "C0", Value("")},
        {"   ", "XXX", "C", Value("   ")},
        {"", "XXX", "C0", Value("")},
    });
}

TEST_F(TextToValueTest, LogicalsReadTheirLetterAgainstTheTrueWords) {
    check({
        {"Y", "L", "L", Value(true)},
        {"T", "L", "L", Value(true)},
        {"N", "L", "L", Value(false)},
        {"S", "L", "L", Value(false)},  // the English words under "L"
        {"", "L", "L", Value(false)},
        {"", "L", "L0", Value()},
        {"S", "Y", "L", Value(true)},  // the national words otherwise: Spanish "S" for yes
        {"V", "Y", "L", Value(true)},
        {"N", "Y", "L", Value(false)},
        {"xT", "@R XL", "L", Value(true)},
        {"Tx", "@R XL", "L", Value(false)},
        {"x", "@R XL", "L", Value(false)},  // the text ends before the letter
        {"verdadero", "", "L", Value(true)},
        {"s\xED", "", "L", Value(true)},  // "sí" in lower case, accent included
    });
}

TEST_F(TextToValueTest, DatesReadInTheDateFormatOrDayMonthYearWithE) {
    check({
        {"15/03/2026", "@D", "D", date(2026, 3, 15)},
        {"31/02/2026", "@D", "D", Value(util::Date())},  // no such day
        {"31/02/2026", "@D", "D0", Value()},
        {"  /  /    ", "@D", "D0", Value()},
        {"", "@D", "D", Value(util::Date())},
    });
    util::setDateFormat("MM/DD/YYYY");
    check({
        {"03/15/2026", "@D", "D", date(2026, 3, 15)},
        {"15/03/2026", "@E", "D", date(2026, 3, 15)},
    });
    EXPECT_EQ(util::dateFormat(), "MM/DD/YYYY");  // restored after "@E"
}

TEST_F(TextToValueTest, UnknownTypesGiveNil) {
    check({{"x", "", "M", Value()}, {"x", "", "", Value()}, {"1", "9", "n", Value(1)}});
}

TEST(Picture, DefaultPicturesFollowTheFieldSpecification) {
    EXPECT_EQ(defaultPicture('C', 4, 0), "XXXX");
    EXPECT_EQ(defaultPicture('D', 8, 0), "@D");
    EXPECT_EQ(defaultPicture('L', 1, 0), "L");
    EXPECT_EQ(defaultPicture('N', 5, 0), "#####");
    EXPECT_EQ(defaultPicture('N', 10, 2), "#######.##");
    EXPECT_EQ(defaultPicture('N', 0, 0), "");  // no length: no picture
    EXPECT_EQ(defaultPicture('M', 10, 0), "");
}

TEST(Picture, FirstNumberPositionFindsSignDigitOrPoint) {
    EXPECT_EQ(firstNumberPosition("    -12,50", "999,999.99"), 5);
    EXPECT_EQ(firstNumberPosition("       ,00", "999,999.99"), 8);
    EXPECT_EQ(firstNumberPosition("          ", "999,999.99"), 10);
    // A whole number's template holding nothing: where its digits enter.
    EXPECT_EQ(firstNumberPosition("     ", "#####"), 6);
    EXPECT_EQ(firstNumberPosition("    0", "#####"), 5);
    EXPECT_EQ(firstNumberPosition("    -", "#####"), 5);
    EXPECT_FALSE(isEditTemplChar(std::string_view()));
    EXPECT_TRUE(isEditTemplChar("#"));
}

TEST(NationalTexts, SetLiteralCachesAndFollowsChanges) {
    resetNationalStrings();
    EXPECT_EQ(setLiteral(kNatTrueWord), "VERDADERO");
    EXPECT_EQ(setLiteral(8300), "");
    EXPECT_EQ(setLiteral(kNatYesNoLetters), "");  // not filled from the national texts
    EXPECT_EQ(setLiteral(kNatYesLetter, "J"), "S");  // the old text is the answer
    EXPECT_EQ(setLiteral(kNatYesLetter), "J");
    setNationalString(kNatYesLetter, "Y");  // a change of language reads the texts again
    EXPECT_EQ(setLiteral(kNatYesLetter), "Y");
    EXPECT_EQ(setLiteral(kNatYesLetter, std::nullopt, true), "Y");  // forced: emptied
    EXPECT_EQ(setLiteral(kNatYesLetter), "");
    resetNationalStrings();
    EXPECT_EQ(setLiteral(kNatYesLetter), "S");
}

}  // namespace
}  // namespace zaro::edit::test
