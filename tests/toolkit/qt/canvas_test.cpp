// The canvas over QPainter, painted offscreen through paintToImage.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "toolkit/qt/qt_canvas.h"
#include "toolkit/qt/qt_custom_control.h"
#include "toolkit/qt/qt_font.h"
#include "qt_test_support.h"

namespace zaro::tk::qt::test {
namespace {

// Wraps a lambda as a control handler so each test can state its painting inline. The paint
// rectangle is ignored.
class LambdaPainter : public CustomControlHandler {
public:
    explicit LambdaPainter(std::function<void(Canvas&)> paint) : paint_(std::move(paint)) {}
    void onPaint(Canvas& canvas, const RECT&) override { paint_(canvas); }

private:
    std::function<void(Canvas&)> paint_;
};

// Renders the lambda through paintToImage with no window. The assertions show that untouched
// pixels come out white.
QImage paint(int w, int h, std::function<void(Canvas&)> f) {
    LambdaPainter p(std::move(f));
    return paintToImage(p, w, h);
}

// Converts a pixel to COLORREF so it can be compared directly with rgb() values.
COLORREF at(const QImage& image, int x, int y) { return toColorRef(image.pixelColor(x, y)); }

// Rectangles exclude their right and bottom edges. frameRect paints only a one-pixel border, and a
// hollow brush paints nothing.
TEST(QtCanvas, FillAndFrameCoverExactlyTheirRectangle) {
    const QImage image = paint(20, 20, [](Canvas& c) {
        c.fillRect(RECT{2, 3, 8, 9}, Brush{rgb(200, 10, 20)});
        c.frameRect(RECT{10, 10, 15, 15}, Brush{rgb(0, 0, 255)});
        c.fillRect(RECT{0, 15, 5, 20}, Brush{rgb(0, 0, 0), true});  // hollow: nothing
    });
    EXPECT_EQ(at(image, 2, 3), rgb(200, 10, 20));
    EXPECT_EQ(at(image, 7, 8), rgb(200, 10, 20));
    EXPECT_EQ(at(image, 8, 8), rgb(255, 255, 255));  // right edge excluded
    EXPECT_EQ(at(image, 7, 9), rgb(255, 255, 255));  // bottom edge excluded
    EXPECT_EQ(at(image, 10, 10), rgb(0, 0, 255));
    EXPECT_EQ(at(image, 14, 14), rgb(0, 0, 255));
    EXPECT_EQ(at(image, 12, 12), rgb(255, 255, 255));  // inside the frame
    EXPECT_EQ(at(image, 15, 15), rgb(255, 255, 255));
    EXPECT_EQ(at(image, 2, 17), rgb(255, 255, 255));
}

TEST(QtCanvas, PatInvertIsXorSoTwiceRestores) {
    auto band = [](int times) {
        return paint(20, 20, [times](Canvas& c) {
            c.fillRect(RECT{0, 0, 20, 10}, Brush{rgb(10, 200, 30)});
            c.selectBrush(Brush{rgb(255, 255, 255)});
            for (int i = 0; i < times; ++i) c.patBlt(5, 0, 2, 20, PATINVERT);
        });
    };
    const QImage none = band(0), once = band(1), twice = band(2);
    // The band covers x = 5 and 6. Each channel is xored with 255: 10 gives 245, 200 gives 55, 30
    // gives 225.
    EXPECT_EQ(at(once, 5, 2), rgb(245, 55, 225));   // 10,200,30 xor white
    // Rows 10 and below were never filled, so white xor white gives black there.
    EXPECT_EQ(at(once, 6, 15), rgb(0, 0, 0));       // white xor white
    EXPECT_EQ(at(once, 7, 2), rgb(10, 200, 30));    // outside the band
    // Xor applied twice cancels out, so the image matches one that was never inverted.
    EXPECT_EQ(twice, none);
}

// lineTo draws up to, but not including, its end point: (12,5) and (15,10) stay white. A PS_NULL
// pen draws nothing.
TEST(QtCanvas, LineLeavesItsEndPointAndUsesThePen) {
    const QImage image = paint(20, 20, [](Canvas& c) {
        c.selectPen(Pen{PS_SOLID, 1, rgb(255, 0, 0)});
        c.moveTo(2, 5);
        c.lineTo(12, 5);
        c.moveTo(15, 2);
        c.lineTo(15, 10);
        c.selectPen(Pen{PS_NULL, 1, rgb(0, 0, 0)});
        c.moveTo(0, 18);
        c.lineTo(19, 18);
    });
    EXPECT_EQ(at(image, 2, 5), rgb(255, 0, 0));
    EXPECT_EQ(at(image, 11, 5), rgb(255, 0, 0));
    EXPECT_EQ(at(image, 12, 5), rgb(255, 255, 255));
    EXPECT_EQ(at(image, 15, 9), rgb(255, 0, 0));
    EXPECT_EQ(at(image, 15, 10), rgb(255, 255, 255));
    EXPECT_EQ(at(image, 8, 18), rgb(255, 255, 255));
}

TEST(QtCanvas, OpaqueTextFillsTheBackgroundAndAlignmentMovesIt) {
    auto font = std::make_shared<Font>(Font{LogFont{-14, 0, 0, 0, FW_BOLD, 0, 0, 0, "MS Sans Serif"}});
    SIZE extent;
    const QImage image = paint(200, 40, [&](Canvas& c) {
        c.selectFont(font);
        extent = c.textExtent("12345");
        c.setBkColor(rgb(0, 255, 0));
        c.setTextColor(rgb(0, 0, 0));
        c.setTextAlign(TA_RIGHT);
        // With TA_RIGHT, x = 190 is the right end of the text. In the default opaque mode the
        // whole text cell is filled with the background colour.
        c.extTextOut(190, 2, 0, nullptr, "12345");
        c.setBkMode(TRANSPARENT);
        c.setTextAlign(TA_LEFT);
        // The second copy uses transparent mode and left alignment, starting at y = 20 below the
        // first.
        c.extTextOut(5, 20, 0, nullptr, "12345");
    });
    ASSERT_GT(extent.cx, 20);
    EXPECT_GE(extent.cy, 14);
    // Opaque: the text cell left of x = 190 has the background where no glyph is.
    EXPECT_EQ(at(image, 190 - extent.cx, 2), rgb(0, 255, 0));
    EXPECT_EQ(at(image, 191, 2), rgb(255, 255, 255));
    // One pixel further left than the cell's start, outside the opaque fill.
    EXPECT_EQ(at(image, 189 - extent.cx - 1, 2), rgb(255, 255, 255));
    // Some glyph pixels are dark in both texts; the transparent one has no green.
    int darkTop = 0, darkBottom = 0, green = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            const COLORREF c = at(image, x, y);
            // A pixel is dark when red and green are both under 100. Rows above 18 belong to the
            // first text, the rest to the second.
            if (getRValue(c) < 100 && getGValue(c) < 100) (y < 18 ? darkTop : darkBottom)++;
            if (y >= 20 && c == rgb(0, 255, 0)) ++green;
        }
    }
    EXPECT_GT(darkTop, 10);
    EXPECT_GT(darkBottom, 10);
    EXPECT_EQ(green, 0);
}

// ETO_OPAQUE fills the given rectangle with the background colour even where the text does not
// reach. ETO_CLIPPED keeps the long run of W's inside that rectangle, so column 35 past its right
// edge stays white.
TEST(QtCanvas, OpaqueRectangleOfExtTextOutIsFilledAndClipped) {
    const QImage image = paint(60, 20, [](Canvas& c) {
        c.setBkColor(rgb(255, 255, 0));
        const RECT r{10, 2, 30, 18};
        c.extTextOut(12, 3, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWWWWWWWWWWWW");
    });
    EXPECT_EQ(at(image, 10, 2), rgb(255, 255, 0));
    EXPECT_EQ(at(image, 29, 17), rgb(255, 255, 0));
    for (int y = 0; y < 20; ++y) EXPECT_EQ(at(image, 35, y), rgb(255, 255, 255)) << y;  // clipped
}

TEST(QtCanvas, PushButtonFrameIsRaisedAndPushedIsSunk) {
    const QImage image = paint(40, 20, [](Canvas& c) {
        // Unpressed, the button looks raised: highlight at top-left, dark shadow at bottom-right.
        c.drawFrameControl(RECT{0, 0, 20, 20}, DFC_BUTTON, DFCS_BUTTONPUSH);
        // Pressed, it looks sunk: shadow at top-left and highlight at bottom-right of the second
        // square.
        c.drawFrameControl(RECT{20, 0, 40, 20}, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    });
    const COLORREF face = systemColor(COLOR_BTNFACE);
    EXPECT_EQ(at(image, 10, 10), face);
    EXPECT_EQ(at(image, 0, 0), systemColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(image, 19, 19), systemColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(at(image, 20, 0), systemColor(COLOR_BTNSHADOW));
    EXPECT_EQ(at(image, 39, 19), systemColor(COLOR_BTNHIGHLIGHT));
}

// A negative height gives the em size in pixels. Any nonzero italic or underline byte, here 255,
// turns that style on.
TEST(QtFont, LogFontBecomesQFont) {
    LogFont lf;
    lf.height = -16;
    lf.weight = FW_BOLD;
    lf.italic = 255;
    lf.underline = 255;
    lf.faceName = "Arial";
    const QFont f = toQFont(lf);
    EXPECT_EQ(f.pixelSize(), 16);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_EQ(f.family().toStdString(), "Arial");

    lf.height = 20;  // a cell height: the em is smaller
    lf.weight = FW_NORMAL;
    const QFont cell = toQFont(lf);
    EXPECT_LT(cell.pixelSize(), 20);
    // A positive height picks a font whose line height is within one pixel of 20.
    EXPECT_NEAR(QFontMetrics(cell).height(), 20, 1);
    EXPECT_FALSE(cell.bold());
}

TEST(QtFont, MsSansSerifEightGivesSixByThirteenDialogUnits) {
    // With a 13-pixel base height a 105-unit control is MulDiv(105, 13, 8) =
    // 171 pixels: nine rows of 18 pixels fit (162 exactly would need 12.34).
    const struct {
        int points, dpi, baseWidth, baseHeight;
    } cases[] = {{8, 96, 6, 13}, {8, 120, 7, 15}, {12, 96, 9, 19}};
    // Each spec goes from points at the given dpi to a LogFont, then to its average-character
    // dialog units.
    for (const auto& c : cases) {
        const DialogUnits u = dialogUnitsOf(toLogFont(FontSpec{"MS Sans Serif", c.points}, c.dpi));
        EXPECT_EQ(u.baseWidth, c.baseWidth) << c.points << " pt at " << c.dpi;
        EXPECT_EQ(u.baseHeight, c.baseHeight) << c.points << " pt at " << c.dpi;
    }
}

}  // namespace
}  // namespace zaro::tk::qt::test
