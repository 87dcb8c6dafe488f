#include "app/command_target.h"

#include <gtest/gtest.h>

namespace zaro::app {
namespace {

TEST(CommandTarget, TheFieldsPlaceAndTextFromTheCommandLine) {
    const auto target = targetFrom({"calculadora", "--destino=10,20,30,40", "--texto=1.234,5 a\xC3\xB1o"});
    ASSERT_TRUE(target);
    EXPECT_EQ(target->rect, (tk::RECT{10, 20, 40, 60}));
    EXPECT_EQ(target->text, "1.234,5 a\xF1o");  // Windows-1252, as the entry line's text

    const auto withoutText = targetFrom({"calculadora", "--destino=-5,0,1,1"});
    ASSERT_TRUE(withoutText);
    EXPECT_EQ(withoutText->rect, (tk::RECT{-5, 0, -4, 1}));
    EXPECT_FALSE(withoutText->text);

    // The last of each counts; the program's own name is never an option.
    const auto last = targetFrom({"--destino=1,1,1,1", "--destino=9,9,9,9", "--destino=1,2,3,4"});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->rect, (tk::RECT{1, 2, 4, 6}));
}

TEST(CommandTarget, AnUnreadablePlaceIsNoTarget) {
    for (const char* place : {"", "1,2,3", "1,2,3,4,5", "1,2,0,4", "1,2,3,-4", "a,2,3,4", "1, 2,3,4", "1,2,3,4x",
                              "99999999999,2,3,4", "1,2,3,4,"}) {
        SCOPED_TRACE(place);
        EXPECT_FALSE(targetFrom({"calculadora", std::string("--destino=") + place, "--texto=7"}));
    }
    EXPECT_FALSE(targetFrom({"calculadora", "--texto=7"})) << "a text alone names no field";
    EXPECT_FALSE(targetFrom({"calculadora", "--destino", "1,2,3,4"})) << "the value goes after '='";
}

}  // namespace
}  // namespace zaro::app
