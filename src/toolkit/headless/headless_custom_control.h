// An in-memory custom-drawn control: it keeps what its logic asked of it
// (invalidated rectangles, scroll bar, mouse capture, focus) and lets tests
// paint it on a recording canvas and send it mouse, key and focus events.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "toolkit/headless/headless_controls.h"
#include "toolkit/headless/recording_canvas.h"

namespace zaro::tk::headless {

class HeadlessCustomControl : public ControlState<CustomControl> {
public:
    // `rect` is in the parent's client pixels.
    HeadlessCustomControl(HeadlessDialog& owner, int id, RECT rect);

    void setHandler(CustomControlHandler* handler) override { handler_ = handler; }
    RECT clientRect() const override { return RECT{0, 0, rect_.width(), rect_.height()}; }
    void invalidate(const RECT* rect = nullptr) override;
    void updateNow() override;
    std::unique_ptr<Canvas> getCanvas() override;
    void captureMouse() override { capture_ = true; }
    void releaseMouse() override { capture_ = false; }
    bool hasMouseCapture() const override { return capture_; }
    void showScrollBar(bool visible) override { scrollBarVisible_ = visible; }
    void setScrollRange(int min, int max) override;
    void setScrollPos(int pos) override;
    int scrollPos() const override { return scrollPos_; }
    // Taking the focus tells the handler when the control did not have it.
    void setFocus() override;
    // Messages go to the handler's onMessage; posted ones wait in the
    // process's post queue.
    std::int64_t sendMessage(const Message& message) override { return send(message).value_or(0); }
    void postMessage(const Message& message) override;
    void deliverPosted(std::uint32_t lastMessage) override;

    // Test drivers.
    // Paints what is invalid (nothing when nothing is): the handler's onPaint
    // on a fresh recording canvas with the bounding box of the invalid area.
    // Returns the canvas of that paint, or null when nothing was painted.
    RecordingCanvas* paintInvalid();
    // Paints `rect` (the whole control when null), invalid or not.
    RecordingCanvas& paint(const RECT* rect = nullptr);
    RecordingCanvas* lastPaint() { return lastPaint_.get(); }
    void loseFocus();  // the focus goes elsewhere
    void resize(int width, int height);
    void mouseDown(int button, POINT at, std::uint32_t keys = 0);
    void mouseUp(int button, POINT at, std::uint32_t keys = 0);
    void doubleClick(int button, POINT at, std::uint32_t keys = 0);
    void mouseMove(POINT at, std::uint32_t keys = 0);
    std::optional<std::int64_t> send(const Message& m);
    // A key as Windows delivers it: WM_GETDLGCODE, WM_KEYDOWN, then WM_CHAR
    // with `ch` when the key-down was not consumed and ch is not 0.
    void pressKey(int virtualKey, char ch = 0);
    void typeChar(char ch);  // WM_CHAR alone

    // What the logic asked for.
    std::vector<std::optional<RECT>> invalidations;  // in order; nullopt = whole control
    std::optional<RECT> invalidArea() const { return invalid_; }
    bool scrollBarVisible() const { return scrollBarVisible_; }
    int scrollMin() const { return scrollMin_; }
    int scrollMax() const { return scrollMax_; }
    int scrollRangeSets = 0;
    int scrollPosSets = 0;
    // Everything drawn outside paint requests (getCanvas), in order.
    DrawLog& screenLog() { return *screenLog_; }
    int paintCount = 0;

private:
    CustomControlHandler* handler_ = nullptr;
    std::optional<RECT> invalid_;
    bool capture_ = false;
    bool scrollBarVisible_ = false;
    int scrollMin_ = 0, scrollMax_ = 0, scrollPos_ = 0;
    std::shared_ptr<DrawLog> screenLog_ = std::make_shared<DrawLog>();
    std::unique_ptr<RecordingCanvas> lastPaint_;
};

}  // namespace zaro::tk::headless
