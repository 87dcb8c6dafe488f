// A device context: what a custom-drawn control paints with.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/font.h"
#include "toolkit/types.h"

namespace zaro::tk {

struct Pen {
    int style = PS_SOLID;
    int width = 0;  // 0: one pixel
    COLORREF color = rgb(0, 0, 0);
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
    COLORREF color = rgb(255, 255, 255);
    bool hollow = false;
    friend bool operator==(const Brush&, const Brush&) = default;
};

// Coordinates are client pixels, y downwards. Texts are Windows-1252. A new
// canvas has a black one-pixel pen, a white brush, black text on a white
// opaque background, left/top alignment and no font (the system font).
class Canvas {
public:
    virtual ~Canvas() = default;

    // Each Set/Select returns what was in effect before.
    virtual FontHandle selectFont(FontHandle font) = 0;
    virtual Pen selectPen(Pen pen) = 0;
    virtual Brush selectBrush(Brush brush) = 0;
    virtual COLORREF setTextColor(COLORREF color) = 0;
    virtual COLORREF setBkColor(COLORREF color) = 0;
    virtual int setBkMode(int mode) = 0;                      // TRANSPARENT or OPAQUE
    virtual std::uint32_t setTextAlign(std::uint32_t align) = 0;  // TA_LEFT, TA_RIGHT, TA_CENTER

    // ExtTextOut: text at (x, y) aligned by the text alignment; ETO_OPAQUE
    // fills *rect with the background colour first, ETO_CLIPPED clips to it.
    virtual void extTextOut(int x, int y, std::uint32_t options, const RECT* rect, std::string_view text) = 0;
    // DrawText: text laid out in rect by DT_ flags; returns the text height.
    virtual int drawText(std::string_view text, const RECT& rect, std::uint32_t format) = 0;
    virtual SIZE textExtent(std::string_view text) = 0;

    virtual void fillRect(const RECT& rect, const Brush& brush) = 0;
    virtual void frameRect(const RECT& rect, const Brush& brush) = 0;  // one-pixel frame
    // Outline with the current pen, inside with the current brush.
    virtual void roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) = 0;
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;  // with the current pen; the end point is not drawn
    virtual void patBlt(int x, int y, int width, int height, std::uint32_t rop) = 0;  // PATINVERT
    virtual void drawFrameControl(const RECT& rect, std::uint32_t type, std::uint32_t state) = 0;

    virtual COLORREF sysColor(int index) const = 0;
    virtual int logPixelsY() const = 0;
};

}  // namespace zaro::tk
