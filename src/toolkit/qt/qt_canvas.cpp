#include "toolkit/qt/qt_canvas.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <cstdlib>

#include "toolkit/qt/qt_font.h"
#include "toolkit/qt/qt_text.h"

namespace zaro::tk::qt {
namespace {

QRect toQRect(const RECT& r) { return QRect(r.left, r.top, r.width(), r.height()); }

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

QColor toQColor(COLORREF c) { return QColor(getRValue(c), getGValue(c), getBValue(c)); }
COLORREF toColorRef(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

COLORREF systemColor(int index) {
    const QPalette palette = QApplication::palette();
    switch (index) {
    case COLOR_WINDOW: return toColorRef(palette.color(QPalette::Base));
    case COLOR_WINDOWTEXT: return toColorRef(palette.color(QPalette::Text));
    case COLOR_HIGHLIGHT: return toColorRef(palette.color(QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return toColorRef(palette.color(QPalette::HighlightedText));
    case COLOR_BTNFACE: return toColorRef(palette.color(QPalette::Button));
    case COLOR_BTNSHADOW: return toColorRef(palette.color(QPalette::Dark));
    case COLOR_BTNTEXT: return toColorRef(palette.color(QPalette::ButtonText));
    case COLOR_BTNHIGHLIGHT: return toColorRef(palette.color(QPalette::Light));
    case COLOR_3DDKSHADOW: return toColorRef(palette.color(QPalette::Shadow));
    case COLOR_3DLIGHT: return toColorRef(palette.color(QPalette::Midlight));
    case COLOR_GRAYTEXT: return toColorRef(palette.color(QPalette::Disabled, QPalette::Text));
    case COLOR_SCROLLBAR: return rgb(200, 200, 200);
    case COLOR_BACKGROUND: return rgb(0, 128, 128);
    case COLOR_WINDOWFRAME: return rgb(0, 0, 0);
    default: return rgb(0, 0, 0);
    }
}

QtCanvas::QtCanvas(QPainter& painter, int dpi, QFont defaultFont)
    : painter_(painter), dpi_(dpi), defaultFont_(std::move(defaultFont)), qfont_(defaultFont_) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

QtCanvas::QtCanvas(std::unique_ptr<QPainter> painter, int dpi, QFont defaultFont)
    : owned_(std::move(painter)), painter_(*owned_), dpi_(dpi), defaultFont_(std::move(defaultFont)),
      qfont_(defaultFont_) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

FontHandle QtCanvas::selectFont(FontHandle font) {
    FontHandle old = std::move(font_);
    font_ = std::move(font);
    qfont_ = toQFont(font_, defaultFont_);
    return old;
}

Pen QtCanvas::selectPen(Pen pen) { return std::exchange(pen_, pen); }
Brush QtCanvas::selectBrush(Brush brush) { return std::exchange(brush_, brush); }
COLORREF QtCanvas::setTextColor(COLORREF color) { return std::exchange(textColor_, color); }
COLORREF QtCanvas::setBkColor(COLORREF color) { return std::exchange(bkColor_, color); }
int QtCanvas::setBkMode(int mode) { return std::exchange(bkMode_, mode); }
std::uint32_t QtCanvas::setTextAlign(std::uint32_t align) { return std::exchange(textAlign_, align); }

const QFont& QtCanvas::currentFont() { return qfont_; }

void QtCanvas::applyPen() {
    if (pen_.style == PS_NULL) {
        painter_.setPen(Qt::NoPen);
        return;
    }
    QPen pen(toQColor(pen_.color));
    pen.setWidth(pen_.width <= 1 ? 0 : pen_.width);  // 0: Qt's cosmetic one-pixel pen
    painter_.setPen(pen);
}

void QtCanvas::extTextOut(int x, int y, std::uint32_t options, const RECT* rect, std::string_view text) {
    const QString s = toQString(text);
    const QFontMetrics metrics(currentFont());
    const int width = metrics.horizontalAdvance(s);
    int left = x;
    if ((textAlign_ & TA_CENTER) == TA_CENTER) {
        left = x - width / 2;
    } else if (textAlign_ & TA_RIGHT) {
        left = x - width;
    }
    int top = y;
    if ((textAlign_ & TA_BASELINE) == TA_BASELINE) {
        top = y - metrics.ascent();
    } else if (textAlign_ & TA_BOTTOM) {
        top = y - metrics.height();
    }

    painter_.save();
    if (rect && (options & ETO_OPAQUE)) painter_.fillRect(toQRect(*rect), toQColor(bkColor_));
    if (rect && (options & ETO_CLIPPED)) painter_.setClipRect(toQRect(*rect), Qt::IntersectClip);
    if (bkMode_ == OPAQUE) painter_.fillRect(QRect(left, top, width, metrics.height()), toQColor(bkColor_));
    painter_.setFont(currentFont());
    painter_.setPen(toQColor(textColor_));
    painter_.drawText(QPoint(left, top + metrics.ascent()), s);
    painter_.restore();
}

int QtCanvas::drawText(std::string_view text, const RECT& rect, std::uint32_t format) {
    int flags = 0;
    if (format & DT_CENTER) {
        flags |= Qt::AlignHCenter;
    } else if (format & DT_RIGHT) {
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignLeft;
    }
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) {
        flags |= Qt::AlignVCenter;
    } else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) {
        flags |= Qt::AlignBottom;
    } else {
        flags |= Qt::AlignTop;
    }
    flags |= (format & DT_SINGLELINE) ? Qt::TextSingleLine : 0;
    flags |= (format & DT_WORDBREAK) ? Qt::TextWordWrap : 0;
    flags |= (format & DT_NOPREFIX) ? 0 : Qt::TextShowMnemonic;

    const QString s = toQString(text);
    painter_.save();
    painter_.setFont(currentFont());
    const QRect target = toQRect(rect);
    const QRect bounds = painter_.fontMetrics().boundingRect(target, flags, s);
    if (bkMode_ == OPAQUE) painter_.fillRect(bounds.intersected(target), toQColor(bkColor_));
    painter_.setPen(toQColor(textColor_));
    painter_.setClipRect(target, Qt::IntersectClip);
    painter_.drawText(target, flags, s);
    painter_.restore();
    return bounds.height();
}

SIZE QtCanvas::textExtent(std::string_view text) {
    const QFontMetrics metrics(currentFont());
    return SIZE{metrics.horizontalAdvance(toQString(text)), metrics.height()};
}

void QtCanvas::fillRect(const RECT& rect, const Brush& brush) {
    if (!brush.hollow && !rect.isEmpty()) painter_.fillRect(toQRect(rect), toQColor(brush.color));
}

void QtCanvas::frameRect(const RECT& r, const Brush& brush) {
    if (brush.hollow || r.isEmpty()) return;
    const QColor c = toQColor(brush.color);
    painter_.fillRect(QRect(r.left, r.top, r.width(), 1), c);
    painter_.fillRect(QRect(r.left, r.bottom - 1, r.width(), 1), c);
    painter_.fillRect(QRect(r.left, r.top, 1, r.height()), c);
    painter_.fillRect(QRect(r.right - 1, r.top, 1, r.height()), c);
}

void QtCanvas::roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    if (right <= left || bottom <= top) return;
    painter_.save();
    applyPen();
    painter_.setBrush(brush_.hollow ? QBrush(Qt::NoBrush) : QBrush(toQColor(brush_.color)));
    painter_.drawRoundedRect(QRect(left, top, right - left - 1, bottom - top - 1), ellipseWidth / 2.0,
                             ellipseHeight / 2.0, Qt::AbsoluteSize);
    painter_.restore();
}

void QtCanvas::moveTo(int x, int y) { position_ = POINT{x, y}; }

void QtCanvas::lineTo(int x, int y) {
    const POINT from = position_;
    position_ = POINT{x, y};
    const int dx = x - from.x, dy = y - from.y;
    if (dx == 0 && dy == 0) return;
    // The end point is not drawn: stop one pixel short along the major axis.
    QPoint end;
    if (std::abs(dx) >= std::abs(dy)) {
        const int ex = x - sign(dx);
        end = QPoint(ex, from.y + (dx ? static_cast<int>(std::lround(double(ex - from.x) * dy / dx)) : 0));
    } else {
        const int ey = y - sign(dy);
        end = QPoint(from.x + static_cast<int>(std::lround(double(ey - from.y) * dx / dy)), ey);
    }
    painter_.save();
    applyPen();
    painter_.drawLine(QPoint(from.x, from.y), end);
    painter_.restore();
}

void QtCanvas::patBlt(int x, int y, int width, int height, std::uint32_t rop) {
    if (width <= 0 || height <= 0) return;
    painter_.save();
    const QRect r(x, y, width, height);
    if (rop == PATINVERT) {
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter_.fillRect(r, toQColor(brush_.color));
    } else if (rop == DSTINVERT) {
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_.fillRect(r, Qt::black);
    } else if (!brush_.hollow) {  // PATCOPY and anything else: the brush
        painter_.fillRect(r, toQColor(brush_.color));
    }
    painter_.restore();
}

void QtCanvas::drawFrameControl(const RECT& rect, std::uint32_t type, std::uint32_t state) {
    if (type != DFC_BUTTON || rect.width() < 4 || rect.height() < 4) return;
    const bool pushed = (state & DFCS_PUSHED) != 0;
    const QRect r = toQRect(rect);
    painter_.fillRect(r, toQColor(sysColor(COLOR_BTNFACE)));
    // Two bevels: outer and inner, light above and left when raised.
    auto bevel = [this](QRect b, int topLeft, int bottomRight) {
        const QColor tl = toQColor(sysColor(topLeft)), br = toQColor(sysColor(bottomRight));
        painter_.fillRect(QRect(b.left(), b.top(), b.width(), 1), tl);
        painter_.fillRect(QRect(b.left(), b.top(), 1, b.height()), tl);
        painter_.fillRect(QRect(b.left(), b.bottom(), b.width(), 1), br);
        painter_.fillRect(QRect(b.right(), b.top(), 1, b.height()), br);
    };
    if (pushed) {
        bevel(r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
        bevel(r.adjusted(1, 1, -1, -1), COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    } else {
        bevel(r, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
        bevel(r.adjusted(1, 1, -1, -1), COLOR_3DLIGHT, COLOR_BTNSHADOW);
    }
}

COLORREF QtCanvas::sysColor(int index) const { return systemColor(index); }

}  // namespace zaro::tk::qt
