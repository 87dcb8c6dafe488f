/*
 * Checks that grConDatos reports whether the shared result reached through grResultado holds data,
 * after grLimpia resets it to a one-element list.
 */
#include "util/pick_result.h"

#include <gtest/gtest.h>

namespace zaro::util {
namespace {

using Value = util::Value;

TEST(PickResult, ConDatosByContent) {
    // This only passes if nothing earlier in the process has set the shared result.
    EXPECT_FALSE(grConDatos()) << "nil before the first clear";
    const Value cleared = grLimpia();
    ASSERT_TRUE(cleared.isList());
    EXPECT_EQ(cleared.list()->size(), 1u);
    EXPECT_FALSE(grConDatos());

    struct Case {
        Value content;
        bool hasData;
    };
    const Case cases[] = {
        {Value::makeList({Value(0), Value(5)}), true},
        {Value::makeList({Value(7)}), true},
        {Value::makeList({}), false},
        {Value::makeList({Value(0.0, 2)}), false},
        {Value::makeList({Value("0")}), true},  // a text is not the number 0
        {Value(5), false},                       // not a list
    };
    // Each case overwrites the same shared result through the reference grResultado returns.
    for (const Case& c : cases) {
        grResultado() = c.content;
        EXPECT_EQ(grConDatos(), c.hasData);
    }
}

}  // namespace
}  // namespace zaro::util
