// A canvas that draws nothing and records every call, with the device-context
// state in effect at the time, so that tests can read what was painted.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "toolkit/canvas.h"

namespace zaro::tk::headless {

enum class DrawOp {
    // State changes.
    SelectFont, SelectPen, SelectBrush, SetTextColor, SetBkColor, SetBkMode, SetTextAlign,
    // Drawing.
    ExtTextOut, DrawText, FillRect, FrameRect, RoundRect, MoveTo, LineTo, PatBlt, DrawFrameControl,
};

bool isDrawing(DrawOp op);

// The device context's state.
struct DrawState {
    FontHandle font;
    Pen pen;
    Brush brush;
    COLORREF textColor = rgb(0, 0, 0);
    COLORREF bkColor = rgb(255, 255, 255);
    int bkMode = OPAQUE;
    std::uint32_t textAlign = TA_LEFT;
    POINT position;  // the current position for lineTo
};

// One call. Fields that the call has no use for stay at their defaults.
struct DrawCall {
    DrawOp op = DrawOp::ExtTextOut;
    int x = 0, y = 0;            // point; roundRect/patBlt left and top
    int x2 = 0, y2 = 0;          // lineTo's start point; roundRect right and bottom; patBlt width and height
    int ex = 0, ey = 0;          // roundRect ellipse
    RECT rect;                   // extTextOut (when given), drawText, fill, frame, frame control
    bool hasRect = false;
    std::uint32_t flags = 0;     // ETO_/DT_ flags, raster operation, frame-control type
    std::uint32_t flags2 = 0;    // frame-control state
    std::string text;
    Brush brush;                 // fillRect, frameRect
    COLORREF color = 0;          // setTextColor / setBkColor argument
    int value = 0;               // setBkMode / setTextAlign argument
    DrawState state;             // in effect when the call was made (after it, for state changes)
};

// What a canvas writes to: shared by the canvases of one control so that
// drawing outside paint requests (the drag feedback) lands in one log.
struct DrawLog {
    std::vector<DrawCall> calls;
    // PATINVERT bands {x, y, width, height} and how many times each was
    // drawn; a band drawn an even number of times has left the screen as it was.
    std::map<std::tuple<int, int, int, int>, int> inversions;

    std::vector<DrawCall> drawing() const;  // the drawing calls only
    std::vector<DrawCall> of(DrawOp op) const;
    std::vector<std::tuple<int, int, int, int>> invertedBands() const;  // drawn an odd number of times
};

class RecordingCanvas : public Canvas {
public:
    RecordingCanvas();
    explicit RecordingCanvas(std::shared_ptr<DrawLog> log);

    FontHandle selectFont(FontHandle font) override;
    Pen selectPen(Pen pen) override;
    Brush selectBrush(Brush brush) override;
    COLORREF setTextColor(COLORREF color) override;
    COLORREF setBkColor(COLORREF color) override;
    int setBkMode(int mode) override;
    std::uint32_t setTextAlign(std::uint32_t align) override;

    void extTextOut(int x, int y, std::uint32_t options, const RECT* rect, std::string_view text) override;
    int drawText(std::string_view text, const RECT& rect, std::uint32_t format) override;
    SIZE textExtent(std::string_view text) override;

    void fillRect(const RECT& rect, const Brush& brush) override;
    void frameRect(const RECT& rect, const Brush& brush) override;
    void roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void patBlt(int x, int y, int width, int height, std::uint32_t rop) override;
    void drawFrameControl(const RECT& rect, std::uint32_t type, std::uint32_t state) override;

    COLORREF sysColor(int index) const override;
    int logPixelsY() const override { return dpi; }

    const DrawState& state() const { return state_; }
    DrawLog& log() { return *log_; }
    const std::vector<DrawCall>& calls() const { return log_->calls; }

    // Text metrics: every character is charWidth pixels wide; a line is
    // lineHeight pixels high.
    int charWidth = 7;
    int lineHeight = 16;
    int dpi = 96;
    std::map<int, COLORREF> sysColors;  // overrides of the standard system colours

private:
    DrawCall& record(DrawOp op);
    std::shared_ptr<DrawLog> log_;
    DrawState state_;
};

}  // namespace zaro::tk::headless
