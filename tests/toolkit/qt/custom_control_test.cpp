// The custom control on a real widget: paint through the canvas, drawing
// outside paint, mouse, wheel, scroll bar, focus, capture and keys.
#include <gtest/gtest.h>

#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "toolkit/qt/qt_canvas.h"
#include "toolkit/qt/qt_custom_control.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_toolkit.h"
#include "qt_test_support.h"

namespace zaro::tk::qt::test {
namespace {

// Paints a light background with a dark 20 by 18 block at (10,10). Mouse, focus and resize calls
// are logged as "what button x,y keys". Every message is kept. WM_GETDLGCODE is answered with
// dlgCode, which is empty until a test sets it. Keys, characters, vertical scrolls and wheel turns
// are answered with 1.
class RecordingControl : public CustomControlHandler {
public:
    void onPaint(Canvas& c, const RECT& r) override {
        ++paints;
        lastPaintRect = r;
        c.fillRect(RECT{0, 0, 1000, 1000}, Brush{rgb(239, 241, 239)});
        c.fillRect(RECT{10, 10, 30, 28}, Brush{rgb(28, 12, 12)});
    }
    void onMouseDown(int b, POINT at, std::uint32_t keys) override { log("down", b, at, keys); }
    void onMouseUp(int b, POINT at, std::uint32_t keys) override { log("up", b, at, keys); }
    void onDoubleClick(int b, POINT at, std::uint32_t keys) override { log("double", b, at, keys); }
    void onMouseMove(POINT at, std::uint32_t keys) override { log("move", 0, at, keys); }
    void onFocusChange(bool gained) override { events.push_back(gained ? "focus in" : "focus out"); }
    void onResize(int w, int h) override { events.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); }
    std::optional<std::int64_t> onMessage(const Message& m) override {
        messages.push_back(m);
        if (m.msg == WM_GETDLGCODE) return dlgCode;
        if (m.msg == WM_VSCROLL && onScroll) onScroll(m);
        if (m.msg == WM_KEYDOWN || m.msg == WM_CHAR || m.msg == WM_VSCROLL || m.msg == WM_MOUSEWHEEL) return 1;
        return std::nullopt;
    }

    void log(const char* what, int b, POINT at, std::uint32_t keys) {
        // The keys field is the MK_ flag word the control passes, so tests can compare it as a
        // number.
        events.push_back(std::string(what) + " " + std::to_string(b) + " " + std::to_string(at.x) + "," +
                         std::to_string(at.y) + " " + std::to_string(keys));
    }

    int paints = 0;
    RECT lastPaintRect;
    std::vector<std::string> events;
    std::vector<Message> messages;
    std::optional<std::int64_t> dlgCode;
    std::function<void(const Message&)> onScroll;
};

// The fixture makes a dialog from testTemplate, routes its kGrid custom control to control_, shows
// and activates the dialog, and waits for activation. It then clears the events and messages that
// showing produced, so each test sees only its own.
class QtCustomControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        dialog_ = toolkit_.createDialog(testTemplate(), handler_);
        // The handler is attached before show, so the first paint already goes through control_.
        control().setHandler(&control_);
        dialog().show();
        QApplication::setActiveWindow(dialog().widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog().widget()));
        control_.events.clear();
        control_.messages.clear();
    }
    QtDialog& dialog() { return static_cast<QtDialog&>(*dialog_); }
    QtCustomControl& control() { return static_cast<QtCustomControl&>(*dialog().custom(kGrid)); }
    CustomSurface* surface() { return control().frame()->surface(); }
    // Grabs what the surface widget renders, including drawing done outside onPaint.
    QImage shot() { return surface()->grab().toImage(); }

    QtToolkit toolkit_;
    RecordingHandler handler_;
    RecordingControl control_;
    // Declared last, so it is destroyed first, while the handlers it refers to and the toolkit
    // still exist.
    std::unique_ptr<Dialog> dialog_;
};

TEST_F(QtCustomControlTest, PaintsThroughTheCanvas) {
    const QImage image = shot();
    EXPECT_GE(control_.paints, 1);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(28, 12, 12));
    // (29,27) is the block's last pixel, since the right and bottom edges are excluded; (30,27) is
    // already background.
    EXPECT_EQ(image.pixelColor(29, 27), QColor(28, 12, 12));
    EXPECT_EQ(image.pixelColor(30, 27), QColor(239, 241, 239));
    // The surface's far corner, showing that the background fill covers all of it.
    EXPECT_EQ(image.pixelColor(309, 168), QColor(239, 241, 239));

    // An invalidated rectangle is painted again, with its bounds given.
    const int before = control_.paints;
    const RECT r{0, 18, 310, 36};
    control().invalidate(&r);
    // updateNow paints at once, exactly one more time. onPaint receives the invalidated rectangle
    // as given.
    control().updateNow();
    EXPECT_EQ(control_.paints, before + 1);
    EXPECT_EQ(control_.lastPaintRect, r);
}

TEST_F(QtCustomControlTest, DrawingOutsidePaintWithPatInvertTwiceRestores) {
    const QImage before = shot();
    {
        // getCanvas draws outside onPaint. The block scope releases the canvas before the next
        // shot.
        auto canvas = control().getCanvas();
        canvas->selectBrush(Brush{rgb(255, 255, 255)});
        canvas->patBlt(20, 0, 2, 169, PATINVERT);
    }
    const QImage drawn = shot();
    // (20,15) lies over the dark block, (21,100) over the background; both are xored with white.
    // Column 22 is just past the 2-pixel band.
    EXPECT_EQ(drawn.pixelColor(20, 15), QColor(255 - 28, 255 - 12, 255 - 12));
    EXPECT_EQ(drawn.pixelColor(21, 100), QColor(255 - 239, 255 - 241, 255 - 239));
    EXPECT_EQ(drawn.pixelColor(22, 100), QColor(239, 241, 239));
    {
        auto canvas = control().getCanvas();
        canvas->selectBrush(Brush{rgb(255, 255, 255)});
        canvas->patBlt(20, 0, 2, 169, PATINVERT);
    }
    // Inverting the same band a second time restores the surface pixel for pixel.
    EXPECT_EQ(shot(), before);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Returning false lets every event still reach the widget; paints are only counted.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

TEST_F(QtCustomControlTest, DrawingOnAHeldCanvasReachesTheScreenWhileItIsHeld) {
    // Paints left over from showing are handled first, so they are not counted.
    QApplication::processEvents();
    PaintCounter counter(surface());
    auto canvas = control().getCanvas();
    canvas->selectBrush(Brush{rgb(255, 255, 255)});
    canvas->patBlt(20, 0, 2, 169, PATINVERT);
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1) << "the band is shown before the canvas is released";
    QWidget* window = dialog().widget();
    const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
    // The screen pixel is checked only when the window grab returns an image.
    if (!screen.isNull()) {
        const QPoint at = surface()->mapTo(window, QPoint(20, 15));
        EXPECT_EQ(screen.pixelColor(at), QColor(255 - 28, 255 - 12, 255 - 12));
    }
    // The band is inverted back before the canvas is released, leaving the control as it was.
    canvas->patBlt(20, 0, 2, 169, PATINVERT);
    canvas.reset();
}

// A full repaint runs while a canvas is held. Drawing on the held canvas afterwards still shows
// once the canvas is released.
TEST_F(QtCustomControlTest, PaintWhileACanvasIsHeldStillWorks) {
    auto canvas = control().getCanvas();
    const int before = control_.paints;
    control().invalidate();
    control().updateNow();
    EXPECT_EQ(control_.paints, before + 1);
    canvas->fillRect(RECT{0, 0, 5, 5}, Brush{rgb(1, 2, 3)});
    canvas.reset();
    EXPECT_EQ(shot().pixelColor(2, 2), QColor(1, 2, 3));
}

TEST_F(QtCustomControlTest, MouseButtonsPositionsAndDoubleClick) {
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(15, 40));
    QTest::mouseClick(surface(), Qt::RightButton, Qt::ShiftModifier, QPoint(100, 0));
    // Keys are MK_ flags after each event. Left down gives 1 and its release 0. Right with Shift
    // gives 2 + 4 = 6 on the press and only Shift, 4, on the release.
    std::vector<std::string> expected = {"down 1 15,40 1", "up 1 15,40 0", "down 2 100,0 6", "up 2 100,0 4"};
    std::vector<std::string> buttons;
    for (const auto& e : control_.events) {
        // Move and focus entries are filtered out, since the clicks can also produce them.
        if (e.rfind("move", 0) != 0 && e.rfind("focus", 0) != 0) buttons.push_back(e);
    }
    EXPECT_EQ(buttons, expected);

    // A double click as the system delivers it: press, release, double click, release.
    control_.events.clear();
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 50));
    QTest::mouseDClick(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 50));  // sends no release
    QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 50));
    buttons.clear();
    for (const auto& e : control_.events) {
        if (e.rfind("move", 0) != 0 && e.rfind("focus", 0) != 0) buttons.push_back(e);
    }
    // The double click is reported as its own event, with the left button flag set.
    EXPECT_EQ(buttons, (std::vector<std::string>{"down 1 20,50 1", "up 1 20,50 0", "double 1 20,50 1", "up 1 20,50 0"}));
}

// A move with no button pressed is reported as button 0 with keys 0. Capture is then taken and
// released, and hasMouseCapture follows each step.
TEST_F(QtCustomControlTest, MovesWithoutAButtonAndCapture) {
    QMouseEvent move(QEvent::MouseMove, QPointF(33, 44), surface()->mapToGlobal(QPointF(33, 44)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(surface(), &move);
    ASSERT_FALSE(control_.events.empty());
    EXPECT_EQ(control_.events.back(), "move 0 33,44 0");
    control().captureMouse();
    EXPECT_TRUE(control().hasMouseCapture());
    control().releaseMouse();
    EXPECT_FALSE(control().hasMouseCapture());
}

TEST_F(QtCustomControlTest, OnlyAVerticalWheelTurnGivesWmMouseWheel) {
    struct Turn {
        QPoint angle;  // (sideways, vertical)
        Qt::KeyboardModifiers modifiers;
        bool message;
    };
    const Turn turns[] = {{QPoint(0, 120), Qt::ControlModifier, true},
                          {QPoint(0, -120), Qt::NoModifier, true},
                          {QPoint(120, 0), Qt::NoModifier, false},
                          {QPoint(0, 0), Qt::NoModifier, false}};
    // Only a nonzero vertical angle produces exactly one WM_MOUSEWHEEL; sideways or zero turns
    // produce no message.
    for (const Turn& t : turns) {
        control_.messages.clear();
        QWheelEvent wheel(QPointF(10, 10), surface()->mapToGlobal(QPointF(10, 10)), QPoint(), t.angle, Qt::NoButton,
                          t.modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface(), &wheel);
        SCOPED_TRACE(std::to_string(t.angle.x()) + "," + std::to_string(t.angle.y()));
        if (!t.message) {
            EXPECT_TRUE(control_.messages.empty());
            continue;
        }
        ASSERT_EQ(control_.messages.size(), 1u);
        EXPECT_EQ(control_.messages[0].msg, WM_MOUSEWHEEL);
        // The delta sits in the high word of wParam. Reading it as int16 brings -120 back as
        // negative.
        EXPECT_EQ(static_cast<std::int16_t>(control_.messages[0].wParam >> 16), t.angle.y());
        // The low word carries MK_CONTROL only when Control was held.
        EXPECT_EQ(control_.messages[0].wParam & 0xFFFF, t.modifiers == Qt::ControlModifier ? MK_CONTROL : 0u);
    }
}

TEST_F(QtCustomControlTest, ScrollBarReportsActionsAndMovesOnlyWhereTheProgramSaysSo) {
    control().showScrollBar(true);
    control().setScrollRange(1, 100);
    control().setScrollPos(50);
    // Showing the bar narrows the client area of the 310-pixel-wide control by the style's scroll
    // bar width.
    EXPECT_EQ(control().clientRect().right, 310 - QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    QScrollBar* bar = control().frame()->scrollBar();
    ASSERT_TRUE(bar->isVisible());

    auto codes = [this] {
        std::vector<std::pair<int, int>> out;
        for (const Message& m : control_.messages) {
            // Low word is the SB_ code, high word the position. Reading the codes also clears the
            // message list for the next check.
            if (m.msg == WM_VSCROLL) out.push_back({int(m.wParam & 0xFFFF), int(m.wParam >> 16)});
        }
        control_.messages.clear();
        return out;
    };
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(codes(), (std::vector<std::pair<int, int>>{{SB_LINEDOWN, 0}, {SB_PAGEUP, 0}}));
    // Actions are only reported; the bar keeps its value until the handler calls setScrollPos.
    EXPECT_EQ(bar->value(), 50);  // nobody moved it
    EXPECT_EQ(control().scrollPos(), 50);

    control_.onScroll = [this](const Message& m) {
        // Now the handler advances one step on SB_LINEDOWN. The click 3 pixels above the bar's
        // bottom lands on the down arrow, moving 50 to 51.
        if ((m.wParam & 0xFFFF) == SB_LINEDOWN) control().setScrollPos(control().scrollPos() + 1);
    };
    // A real click on the down arrow at the bottom of the bar.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() - 3));
    EXPECT_EQ(codes(), (std::vector<std::pair<int, int>>{{SB_LINEDOWN, 0}}));
    EXPECT_EQ(bar->value(), 51);

    // Dragging the thumb: tracking, then the position on release.
    bar->setSliderDown(true);
    bar->setSliderPosition(70);
    bar->setSliderDown(false);
    // The drag reports tracking at 70, then the position on release, then the end. The value stays
    // 51 because the handler ignores these codes.
    EXPECT_EQ(codes(), (std::vector<std::pair<int, int>>{{SB_THUMBTRACK, 70}, {SB_THUMBPOSITION, 70}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(bar->value(), 51);
}

TEST_F(QtCustomControlTest, FocusAndKeysFollowItsDlgCode) {
    dialog().control(kEntry)->setFocus();
    control_.events.clear();
    control().setFocus();
    EXPECT_TRUE(control().hasFocus());
    // Moving focus from the entry to the control yields exactly one "focus in".
    EXPECT_EQ(control_.events, (std::vector<std::string>{"focus in"}));

    // With no dlgCode the control does not claim Return, so the dialog handles it as its default
    // action.
    QTest::keyClick(surface(), Qt::Key_Return);  // not wanted: the dialog's
    EXPECT_EQ(handler_.events.back(), "default");
    control_.dlgCode = DLGC_WANTALLKEYS;
    handler_.events.clear();
    control_.messages.clear();
    // With DLGC_WANTALLKEYS each key is first offered through WM_GETDLGCODE, with its virtual key
    // in wParam, and then delivered to the control.
    QTest::keyClick(surface(), Qt::Key_Return);
    QTest::keyClick(surface(), Qt::Key_F2);
    QTest::keyClick(surface(), Qt::Key_7);
    std::vector<std::pair<std::uint32_t, std::uint64_t>> seen;
    for (const Message& m : control_.messages) seen.push_back({m.msg, m.wParam});
    // The handler consumes every WM_KEYDOWN, so no WM_CHAR follows.
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint64_t>>{
                        {WM_GETDLGCODE, VK_RETURN}, {WM_KEYDOWN, VK_RETURN}, {WM_GETDLGCODE, VK_F2},
                        {WM_KEYDOWN, VK_F2}, {WM_GETDLGCODE, '7'}, {WM_KEYDOWN, '7'}}));
    EXPECT_TRUE(handler_.events.empty());

    dialog().control(kEntry)->setFocus();
    // Moving focus back to the entry gives the control "focus out".
    EXPECT_EQ(control_.events.back(), "focus out");
}

TEST_F(QtCustomControlTest, PostedMessagesReachTheHandlerLater) {
    control().postMessage(Message{WM_USER + 222, 1, 3});
    EXPECT_TRUE(control_.messages.empty());
    // The send is delivered at once and returns the handler's 1, while the earlier post still
    // waits.
    EXPECT_EQ(control().sendMessage(Message{WM_VSCROLL, SB_LINEUP, 0}), 1);
    ASSERT_EQ(control_.messages.size(), 1u);
    toolkit_.processPendingMessages();
    ASSERT_EQ(control_.messages.size(), 2u);
    EXPECT_EQ(control_.messages[1].msg, WM_USER + 222);
    // The posted message arrives only on processPendingMessages, after the sent one, with its
    // lParam intact.
    EXPECT_EQ(control_.messages[1].lParam, 3);
}

TEST_F(QtCustomControlTest, PaintToImageRendersAHandlerWithoutAWindow) {
    RecordingControl offscreen;
    // Without a window, onPaint gets the full image rectangle, and the light background covers up
    // to the last pixel.
    const QImage image = paintToImage(offscreen, 300, 162);
    EXPECT_EQ(image.size(), QSize(300, 162));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(28, 12, 12));
    EXPECT_EQ(image.pixelColor(299, 161), QColor(239, 241, 239));
    EXPECT_EQ(offscreen.lastPaintRect, (RECT{0, 0, 300, 162}));
}

}  // namespace
}  // namespace zaro::tk::qt::test
