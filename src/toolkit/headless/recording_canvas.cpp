/*
 * Implements a canvas that paints nothing: every call appends a DrawCall to a DrawLog with a copy
 * of the device-context state. State setters change that state first, so their record shows the
 * value after the change. Canvases built with the second constructor can share one log. Text
 * metrics are fixed per character, and PATINVERT bands are counted so a test can tell which
 * inverted feedback is still on screen.
 */
#include "toolkit/headless/recording_canvas.h"

#include <algorithm>
#include <utility>

namespace zaro::tk::headless {

// Relies on the enum order: every state-change op comes before ExtTextOut and every drawing op
// from it on.
bool isDrawing(DrawOp op) { return op >= DrawOp::ExtTextOut; }

std::vector<DrawCall> DrawLog::drawing() const {
    std::vector<DrawCall> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [](const DrawCall& c) { return isDrawing(c.op); });
    return out;
}

std::vector<DrawCall> DrawLog::of(DrawOp op) const {
    std::vector<DrawCall> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [op](const DrawCall& c) { return c.op == op; });
    return out;
}

std::vector<std::tuple<int, int, int, int>> DrawLog::invertedBands() const {
    std::vector<std::tuple<int, int, int, int>> out;
    // A band drawn twice has cancelled out and is left out, one drawn three times is listed;
    // results come in tuple order, not drawing order.
    for (const auto& [band, count] : inversions)
        if (count % 2 != 0) out.push_back(band);
    return out;
}

RecordingCanvas::RecordingCanvas() : log_(std::make_shared<DrawLog>()) {}
RecordingCanvas::RecordingCanvas(std::shared_ptr<DrawLog> log) : log_(std::move(log)) {}

// The returned reference points into calls and is valid only until the next record, so callers
// fill its fields at once.
DrawCall& RecordingCanvas::record(DrawOp op) {
    DrawCall& c = log_->calls.emplace_back();
    c.op = op;
    c.state = state_;
    return c;
}

FontHandle RecordingCanvas::selectFont(FontHandle font) {
    // The state changes before record so the logged state already holds the new font; the old one
    // is returned for restoring, as with the other setters.
    FontHandle old = std::exchange(state_.font, std::move(font));
    record(DrawOp::SelectFont);
    return old;
}

Pen RecordingCanvas::selectPen(Pen pen) {
    const Pen old = std::exchange(state_.pen, pen);
    record(DrawOp::SelectPen);
    return old;
}

Brush RecordingCanvas::selectBrush(Brush brush) {
    const Brush old = std::exchange(state_.brush, brush);
    record(DrawOp::SelectBrush).brush = brush;
    return old;
}

COLORREF RecordingCanvas::setTextColor(COLORREF color) {
    const COLORREF old = std::exchange(state_.textColor, color);
    record(DrawOp::SetTextColor).color = color;
    return old;
}

COLORREF RecordingCanvas::setBkColor(COLORREF color) {
    const COLORREF old = std::exchange(state_.bkColor, color);
    record(DrawOp::SetBkColor).color = color;
    return old;
}

int RecordingCanvas::setBkMode(int mode) {
    const int old = std::exchange(state_.bkMode, mode);
    record(DrawOp::SetBkMode).value = mode;
    return old;
}

std::uint32_t RecordingCanvas::setTextAlign(std::uint32_t align) {
    const std::uint32_t old = std::exchange(state_.textAlign, align);
    record(DrawOp::SetTextAlign).value = static_cast<int>(align);
    return old;
}

void RecordingCanvas::extTextOut(int x, int y, std::uint32_t options, const RECT* rect, std::string_view text) {
    DrawCall& c = record(DrawOp::ExtTextOut);
    c.x = x;
    c.y = y;
    c.flags = options;
    if (rect) {
        c.rect = *rect;
        c.hasRect = true;
    }
    c.text = std::string(text);
}

int RecordingCanvas::drawText(std::string_view text, const RECT& rect, std::uint32_t format) {
    DrawCall& c = record(DrawOp::DrawText);
    c.rect = rect;
    c.hasRect = true;
    c.flags = format;
    c.text = std::string(text);
    // Always reports one line's height whatever the text or rectangle.
    return lineHeight;
}

SIZE RecordingCanvas::textExtent(std::string_view text) {
    // With the defaults, "abc" measures 21 by 16 pixels; the height never depends on the text.
    return SIZE{static_cast<int>(text.size()) * charWidth, lineHeight};
}

void RecordingCanvas::fillRect(const RECT& rect, const Brush& brush) {
    DrawCall& c = record(DrawOp::FillRect);
    c.rect = rect;
    c.hasRect = true;
    c.brush = brush;
}

void RecordingCanvas::frameRect(const RECT& rect, const Brush& brush) {
    DrawCall& c = record(DrawOp::FrameRect);
    c.rect = rect;
    c.hasRect = true;
    c.brush = brush;
}

void RecordingCanvas::roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    DrawCall& c = record(DrawOp::RoundRect);
    c.x = left;
    c.y = top;
    c.x2 = right;
    c.y2 = bottom;
    c.ex = ellipseWidth;
    c.ey = ellipseHeight;
}

void RecordingCanvas::moveTo(int x, int y) {
    DrawCall& c = record(DrawOp::MoveTo);
    c.x = x;
    c.y = y;
    state_.position = POINT{x, y};
}

void RecordingCanvas::lineTo(int x, int y) {
    DrawCall& c = record(DrawOp::LineTo);
    // The start point is the position left by the previous moveTo or lineTo, so a chain of lineTo
    // calls records connected segments.
    c.x2 = state_.position.x;
    c.y2 = state_.position.y;
    c.x = x;
    c.y = y;
    state_.position = POINT{x, y};
}

void RecordingCanvas::patBlt(int x, int y, int width, int height, std::uint32_t rop) {
    DrawCall& c = record(DrawOp::PatBlt);
    c.x = x;
    c.y = y;
    // For patBlt, x2 and y2 hold width and height, not a corner.
    c.x2 = width;
    c.y2 = height;
    c.flags = rop;
    // Bands are keyed by their exact rectangle, so the same band drawn at an offset counts
    // separately and does not cancel.
    if (rop == PATINVERT) ++log_->inversions[{x, y, width, height}];
}

void RecordingCanvas::drawFrameControl(const RECT& rect, std::uint32_t type, std::uint32_t state) {
    DrawCall& c = record(DrawOp::DrawFrameControl);
    c.rect = rect;
    c.hasRect = true;
    c.flags = type;
    c.flags2 = state;
}

COLORREF RecordingCanvas::sysColor(int index) const {
    // Overrides in sysColors win; any index not listed below falls back to black.
    if (const auto it = sysColors.find(index); it != sysColors.end()) return it->second;
    switch (index) {
    case COLOR_WINDOW: return rgb(255, 255, 255);
    case COLOR_WINDOWTEXT: return rgb(0, 0, 0);
    case COLOR_HIGHLIGHT: return rgb(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return rgb(255, 255, 255);
    case COLOR_BTNFACE: return rgb(240, 240, 240);
    case COLOR_BTNSHADOW: return rgb(160, 160, 160);
    case COLOR_BTNTEXT: return rgb(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return rgb(255, 255, 255);
    default: return rgb(0, 0, 0);
    }
}

}  // namespace zaro::tk::headless
