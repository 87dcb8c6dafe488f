// A Canvas over a QPainter. Drawing goes to a QImage (the custom controls'
// backing image, or an offscreen image), so that PATINVERT can be the
// raster XOR it is on Windows: the same band drawn twice restores the pixels.
#pragma once

#include <QFont>
#include <QPainter>
#include <map>
#include <memory>

#include "toolkit/canvas.h"

namespace zaro::tk::qt {

class QtCanvas : public Canvas {
public:
    // `defaultFont` is what a null font handle stands for.
    QtCanvas(QPainter& painter, int dpi, QFont defaultFont);
    // A canvas that owns its painter (a device context taken outside paint).
    QtCanvas(std::unique_ptr<QPainter> painter, int dpi, QFont defaultFont);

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
    int logPixelsY() const override { return dpi_; }

protected:
    QPainter& painter() { return painter_; }

private:
    const QFont& currentFont();
    void applyPen();

    std::unique_ptr<QPainter> owned_;  // before painter_, which may refer to it
    QPainter& painter_;
    int dpi_;
    QFont defaultFont_;
    FontHandle font_;
    QFont qfont_;
    Pen pen_;
    Brush brush_;
    COLORREF textColor_ = rgb(0, 0, 0);
    COLORREF bkColor_ = rgb(255, 255, 255);
    int bkMode_ = OPAQUE;
    std::uint32_t textAlign_ = TA_LEFT | TA_TOP;
    POINT position_;
};

QColor toQColor(COLORREF color);
COLORREF toColorRef(const QColor& color);
// GetSysColor: from the application's palette where it has the role, else
// the classic Windows colour.
COLORREF systemColor(int index);

}  // namespace zaro::tk::qt
