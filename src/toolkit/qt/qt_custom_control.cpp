#include "toolkit/qt/qt_custom_control.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>
#include <cstdlib>

#include "toolkit/qt/qt_canvas.h"

namespace zaro::tk::qt {
namespace {

RECT toRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

int buttonOf(Qt::MouseButton b) { return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : 0; }

POINT pointOf(const QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    return POINT{p.x(), p.y()};
}

// A device context taken outside paint requests: it paints into the backing
// image, and what it draws goes to the screen at once, as on Windows (drag
// feedback is drawn while the context is held).
class HeldCanvas : public QtCanvas {
public:
    HeldCanvas(CustomSurface* surface)
        : QtCanvas(std::make_unique<QPainter>(&surface->backing()), surface->logicalDpiY(), surface->font()),
          surface_(surface) {
        surface->setExternalPainter(&painter());
    }
    ~HeldCanvas() override {
        painter().end();
        if (surface_) {
            surface_->setExternalPainter(nullptr);
            surface_->update();
        }
    }

    void extTextOut(int x, int y, std::uint32_t options, const RECT* rect, std::string_view text) override {
        QtCanvas::extTextOut(x, y, options, rect, text);
        show();
    }
    int drawText(std::string_view text, const RECT& rect, std::uint32_t format) override {
        const int height = QtCanvas::drawText(text, rect, format);
        show();
        return height;
    }
    void fillRect(const RECT& rect, const Brush& brush) override {
        QtCanvas::fillRect(rect, brush);
        show();
    }
    void frameRect(const RECT& rect, const Brush& brush) override {
        QtCanvas::frameRect(rect, brush);
        show();
    }
    void roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) override {
        QtCanvas::roundRect(left, top, right, bottom, ellipseWidth, ellipseHeight);
        show();
    }
    void lineTo(int x, int y) override {
        QtCanvas::lineTo(x, y);
        show();
    }
    void patBlt(int x, int y, int width, int height, std::uint32_t rop) override {
        QtCanvas::patBlt(x, y, width, height, rop);
        show();
    }
    void drawFrameControl(const RECT& rect, std::uint32_t type, std::uint32_t state) override {
        QtCanvas::drawFrameControl(rect, type, state);
        show();
    }

private:
    // The surface repaints from the backing image at the next turn of the
    // event loop, while this canvas may still be held.
    void show() {
        if (surface_) surface_->update();
    }

    QPointer<CustomSurface> surface_;
};

}  // namespace

// --- Surface

CustomSurface::CustomSurface(QWidget* parent, DialogKeys& keys)
    : QWidget(parent), keys_(keys), posted_(this, [this](const Message& m) { deliver(m); }) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

std::optional<std::int64_t> CustomSurface::deliver(const Message& m) {
    return handler_ ? handler_->onMessage(m) : std::nullopt;
}

void CustomSurface::invalidate(const QRect& r) {
    const QRect clipped = r.intersected(rect());
    if (clipped.isEmpty()) return;
    invalid_ += clipped;
    update(clipped);
}

void CustomSurface::paintInvalid() {
    if (invalid_.isEmpty() || backing_.isNull()) return;
    const QRegion region = invalid_;
    invalid_ = QRegion();  // validated before painting, as BeginPaint does
    if (!handler_) return;
    std::unique_ptr<QPainter> own;
    QPainter* p = external_;
    if (p) {
        p->save();
    } else {
        own = std::make_unique<QPainter>(&backing_);
        p = own.get();
    }
    p->setClipRegion(region);
    {
        QtCanvas canvas(*p, logicalDpiY(), font());
        handler_->onPaint(canvas, toRect(region.boundingRect()));
    }
    if (external_) p->restore();
}

bool CustomSurface::event(QEvent* e) {
    const bool handled = handleKeyPress(
        e, [this](const Message& m) { return deliver(m); }, 0, keys_, [](QKeyEvent*) {});
    return handled || QWidget::event(e);
}

void CustomSurface::paintEvent(QPaintEvent* e) {
    paintInvalid();
    QPainter painter(this);
    painter.drawImage(e->rect(), backing_, e->rect());
}

void CustomSurface::resizeEvent(QResizeEvent*) {
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    backing_ = image;
    invalid_ = QRegion(rect());
    if (handler_) handler_->onResize(width(), height());
}

void CustomSurface::mousePressEvent(QMouseEvent* e) {
    if (const int b = buttonOf(e->button()); b && handler_) {
        handler_->onMouseDown(b, pointOf(e), mouseKeys(e->buttons(), e->modifiers()));
    }
}

void CustomSurface::mouseReleaseEvent(QMouseEvent* e) {
    if (const int b = buttonOf(e->button()); b && handler_) {
        handler_->onMouseUp(b, pointOf(e), mouseKeys(e->buttons(), e->modifiers()));
    }
}

void CustomSurface::mouseDoubleClickEvent(QMouseEvent* e) {
    if (const int b = buttonOf(e->button()); b && handler_) {
        handler_->onDoubleClick(b, pointOf(e), mouseKeys(e->buttons(), e->modifiers()));
    }
}

void CustomSurface::mouseMoveEvent(QMouseEvent* e) {
    if (handler_) handler_->onMouseMove(pointOf(e), mouseKeys(e->buttons(), e->modifiers()));
}

void CustomSurface::wheelEvent(QWheelEvent* e) {
    // Only a vertical turn is a WM_MOUSEWHEEL: a sideways swipe or tilt, or
    // an event that moves nothing, is left to the parent.
    const QPoint angle = e->angleDelta();
    if (angle.y() == 0 || std::abs(angle.x()) > std::abs(angle.y())) {
        e->ignore();
        return;
    }
    const int delta = angle.y();
    const QPoint at = e->globalPosition().toPoint();
    const std::uint64_t wParam = (static_cast<std::uint64_t>(static_cast<std::uint16_t>(delta)) << 16) |
                                 mouseKeys(e->buttons(), e->modifiers());
    const std::int64_t lParam = (static_cast<std::int64_t>(static_cast<std::uint16_t>(at.y())) << 16) |
                                static_cast<std::uint16_t>(at.x());
    deliver(Message{WM_MOUSEWHEEL, wParam, lParam});
    e->accept();
}

void CustomSurface::focusInEvent(QFocusEvent*) {
    if (handler_) handler_->onFocusChange(true);
}

void CustomSurface::focusOutEvent(QFocusEvent*) {
    if (handler_) handler_->onFocusChange(false);
}

// --- Frame and scroll bar

CustomFrame::CustomFrame(QWidget* parent, DialogKeys& keys, bool border)
    : QWidget(parent), surface_(new CustomSurface(this, keys)), bar_(new QScrollBar(Qt::Vertical, this)),
      border_(border) {
    bar_->hide();
    bar_->setFocusPolicy(Qt::NoFocus);
    bar_->setPageStep(1);
    bar_->setTracking(false);
    // Windows moves the thumb only when the program sets the position: each
    // action is reported, then the thumb goes back where the program left it.
    QObject::connect(bar_, &QScrollBar::actionTriggered, bar_, [this](int action) {
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        default: return;
        }
        sendScroll(code, 0);
        bar_->setSliderPosition(pos_);
    });
    // Without tracking the thumb follows the mouse and only this reports it.
    QObject::connect(bar_, &QScrollBar::sliderMoved, bar_, [this](int pos) { sendScroll(SB_THUMBTRACK, pos); });
    QObject::connect(bar_, &QScrollBar::sliderReleased, bar_, [this] {
        sendScroll(SB_THUMBPOSITION, bar_->sliderPosition());
        sendScroll(SB_ENDSCROLL, 0);
        bar_->setSliderPosition(pos_);
    });
}

void CustomFrame::sendScroll(int code, int pos) {
    const std::uint64_t wParam = (static_cast<std::uint64_t>(static_cast<std::uint16_t>(pos)) << 16) |
                                 static_cast<std::uint16_t>(code);
    surface_->deliver(Message{WM_VSCROLL, wParam, 0});
}

void CustomFrame::showScrollBar(bool visible) {
    bar_->setVisible(visible);
    layoutChildren();
}

void CustomFrame::setScrollPos(int pos) {
    pos_ = pos;
    const QSignalBlocker block(bar_);
    bar_->setValue(pos);
}

void CustomFrame::resizeEvent(QResizeEvent*) { layoutChildren(); }

void CustomFrame::layoutChildren() {
    const int b = border_ ? 1 : 0;
    const int barWidth = bar_->isHidden() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int w = std::max(0, width() - 2 * b - barWidth), h = std::max(0, height() - 2 * b);
    surface_->setGeometry(b, b, w, h);
    if (barWidth) bar_->setGeometry(b + w, b, barWidth, h);
}

void CustomFrame::paintEvent(QPaintEvent*) {
    if (!border_) return;
    QPainter p(this);
    drawOutline(p, rect(), Qt::black);
}

// --- Control

QtCustomControl::QtCustomControl(const ControlTemplate& t, QWidget* parent, DialogKeys& keys,
                                 const QFont& dialogFont)
    : QtControl(t.id, new CustomFrame(parent, keys, (t.style & WS_BORDER) != 0), nullptr, dialogFont),
      text_(t.caption) {
    frame_ = static_cast<CustomFrame*>(widget_);
    focusTarget_ = frame_->surface();
    frame_->surface()->setFocusPolicy((t.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    if (t.style & WS_VSCROLL) frame_->showScrollBar(true);
}

void QtCustomControl::setRect(const RECT& rect) {
    QtControl::setRect(rect);
    frame_->layoutChildren();
}

void QtCustomControl::setHandler(CustomControlHandler* handler) {
    frame_->surface()->setHandler(handler);
    frame_->surface()->invalidateAll();
}

RECT QtCustomControl::clientRect() const { return RECT{0, 0, frame_->surface()->width(), frame_->surface()->height()}; }

void QtCustomControl::invalidate(const RECT* r) {
    CustomSurface* s = frame_->surface();
    s->invalidate(r ? QRect(r->left, r->top, r->width(), r->height()) : s->rect());
}

void QtCustomControl::updateNow() {
    CustomSurface* s = frame_->surface();
    s->paintInvalid();
    if (s->isVisible()) s->repaint();
}

std::unique_ptr<Canvas> QtCustomControl::getCanvas() { return std::make_unique<HeldCanvas>(frame_->surface()); }

std::int64_t QtCustomControl::sendMessage(const Message& message) {
    return frame_->surface()->deliver(message).value_or(0);
}

QImage paintToImage(CustomControlHandler& handler, int width, int height, int dpi) {
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtCanvas canvas(painter, dpi, QApplication::font());
    handler.onPaint(canvas, RECT{0, 0, width, height});
    return image;
}

}  // namespace zaro::tk::qt
