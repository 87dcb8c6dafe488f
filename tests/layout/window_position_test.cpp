#include "layout/window_position.h"

#include <gtest/gtest.h>

#include "layout/layout_fixture.h"

namespace zaro::layout {
namespace {

using WindowPosition = LayoutFixture;

TEST_F(WindowPosition, MiraPosWindowGivesLeftTopWidthHeight) {
    EXPECT_EQ(miraPosWindow(window_), (WindowRect{100, 50, 400, 300}));
}

TEST_F(WindowPosition, PonPosWindowMovesNegativeCornerToZeroInTheCallersRectToo) {
    WindowRect rect{-5, -1, 200, 100};
    EXPECT_TRUE(ponPosWindow(window_, rect));
    EXPECT_EQ(rect, (WindowRect{0, 0, 200, 100}));
    EXPECT_EQ(window_.windowRect(), (tk::RECT{0, 0, 200, 100}));

    WindowRect beyond{5000, 10, 200, 100};  // the right edge is not checked here
    ponPosWindow(window_, beyond);
    EXPECT_EQ(miraPosWindow(window_), beyond);
}

TEST_F(WindowPosition, CompruebaPosWindowMovesOnlyAWindowWithANegativeCorner) {
    EXPECT_FALSE(compruebaPosWindow(window_));
    EXPECT_EQ(miraPosWindow(window_), (WindowRect{100, 50, 400, 300}));

    place(window_, {-30, 20, 400, 300});
    EXPECT_TRUE(compruebaPosWindow(window_));
    EXPECT_EQ(miraPosWindow(window_), (WindowRect{0, 20, 400, 300}));
}

}  // namespace
}  // namespace zaro::layout
