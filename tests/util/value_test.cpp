/*
 * Tests the utility layer: interned case-folded symbols, values that carry a type letter and share
 * their lists, dates converted to and from text and DTOS form, and Windows-1252 to UTF-8
 * conversion.
 */
#include "util/ansi.h"
#include "util/date.h"
#include "util/symbol.h"
#include "util/value.h"

#include <gtest/gtest.h>

using namespace zaro::util;

TEST(Symbol, IsInternedUpperCaseAndComparedByIdentity) {
    EXPECT_EQ(Symbol("cero"), Symbol("CERO"));
    EXPECT_NE(Symbol("CERO"), Symbol("UNO"));
    // Upper-casing covers Windows-1252 letters beyond ASCII, not only A to Z.
    EXPECT_EQ(Symbol("a\xF1o").name(), "A\xD1O");  // año, in Windows-1252
    EXPECT_TRUE(Symbol().empty());
}

TEST(Value, ListsAreSharedBetweenHolders) {
    Value a = Value::makeList({Value(1), Value("x")});
    // Copying a Value copies the list handle, so a push through b is seen through a.
    Value b = a;
    b.list()->push_back(Value(true));
    EXPECT_EQ(a.list()->size(), 3u);
    EXPECT_EQ(a.typeLetter(), 'A');
}

TEST(Value, TypeLettersAndNeutralAccessors) {
    EXPECT_EQ(Value().typeLetter(), 'U');
    EXPECT_EQ(Value("a").typeLetter(), 'C');
    EXPECT_EQ(Value(3).typeLetter(), 'N');
    EXPECT_EQ(Value(2.5, 1).typeLetter(), 'N');
    EXPECT_EQ(Value(Date(2451545)).typeLetter(), 'D');
    EXPECT_EQ(Value(false).typeLetter(), 'L');
    // An accessor used on the wrong type returns a neutral value rather than failing.
    EXPECT_EQ(Value("a").number(), 0.0);
    EXPECT_EQ(Value(3).text(), "");
    EXPECT_EQ(Value(3), Value(3.0, 0));
    EXPECT_EQ(Value::fromNumber(2.5).decimals(), 1);
    EXPECT_EQ(Value::fromNumber(3.0).decimals(), 0);
}

TEST(Date, RoundTripsThroughTextAndDtos) {
    const Date d = *Date::fromYmd(2024, 2, 29);
    EXPECT_EQ(d.toDtos(), "20240229");
    EXPECT_EQ(d.toText(), "29/02/2024");
    EXPECT_EQ(Date::fromText("29/02/2024"), d);
    EXPECT_EQ(Date::fromDtos("20240229"), d);
    // The Date constructor takes a day count, and 1 January 2000 is day 2451545.
    EXPECT_EQ(*Date::fromYmd(2000, 1, 1), Date(2451545));
    EXPECT_FALSE(Date::fromYmd(2023, 2, 29).has_value());
    EXPECT_TRUE(Date::fromText("31/02/2024").isEmpty());
    // An empty date keeps the slashes and fills the digit positions with spaces.
    EXPECT_EQ(Date().toText(), "  /  /    ");
    EXPECT_EQ(d.dayOfWeek(), 5);  // a Thursday
}

TEST(Ansi, ConvertsWindows1252BothWays) {
    const std::string ansi = "A\xB7\xF1\x80";  // A · ñ €
    EXPECT_EQ(ansiToUtf8(ansi), "A\xC2\xB7\xC3\xB1\xE2\x82\xAC");
    // The round trip gives back the same four bytes, so the two conversions invert each other on
    // this text.
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8(ansi)), ansi);
    EXPECT_EQ(utf8ToAnsi("\xE4\xB8\xAD"), "?");  // no Windows-1252 form
    EXPECT_EQ(utf8ToAnsi("\xC3"), "?");          // cut sequence
}
