// The custom-drawn control: a frame widget holding the client surface and a
// real vertical scroll bar. The surface paints into a backing image through
// a QtCanvas, so that drawing outside paint requests (drag feedback with
// PATINVERT) works as on Windows.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QScrollBar>
#include <QWidget>

#include "toolkit/qt/qt_controls.h"

namespace zaro::tk::qt {

class CustomSurface : public QWidget {
public:
    CustomSurface(QWidget* parent, DialogKeys& keys);

    void setHandler(CustomControlHandler* handler) { handler_ = handler; }
    CustomControlHandler* handler() const { return handler_; }
    std::optional<std::int64_t> deliver(const Message& m);
    PostedMessages& posted() { return posted_; }
    void invalidate(const QRect& r);
    void invalidateAll() { invalidate(rect()); }
    // Paints what is invalid into the backing image, now.
    void paintInvalid();
    QImage& backing() { return backing_; }
    // The painter of a canvas taken outside paint requests, if one is held;
    // painting then goes through it (an image takes one painter at a time).
    void setExternalPainter(QPainter* painter) { external_ = painter; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    DialogKeys& keys_;
    CustomControlHandler* handler_ = nullptr;
    PostedMessages posted_;
    QImage backing_;
    QRegion invalid_;
    QPainter* external_ = nullptr;
};

// The outer widget: the border (WS_BORDER), the surface and the scroll bar.
class CustomFrame : public QWidget {
public:
    CustomFrame(QWidget* parent, DialogKeys& keys, bool border);

    CustomSurface* surface() const { return surface_; }
    QScrollBar* scrollBar() const { return bar_; }
    void showScrollBar(bool visible);
    void setScrollPos(int pos);
    int scrollPos() const { return pos_; }
    // Places the surface and the scroll bar (also while hidden, when Qt
    // holds resize events back).
    void layoutChildren();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void sendScroll(int code, int pos);

    CustomSurface* surface_;
    QScrollBar* bar_;
    bool border_;
    int pos_ = 0;
};

class QtCustomControl : public QtControl<CustomControl> {
public:
    QtCustomControl(const ControlTemplate& t, QWidget* parent, DialogKeys& keys, const QFont& dialogFont);

    std::string text() const override { return text_; }
    void setText(std::string_view text) override { text_ = std::string(text); }
    void setRect(const RECT& rect) override;
    void setHandler(CustomControlHandler* handler) override;
    RECT clientRect() const override;
    void invalidate(const RECT* rect = nullptr) override;
    void updateNow() override;
    std::unique_ptr<Canvas> getCanvas() override;
    void captureMouse() override { frame_->surface()->grabMouse(); }
    void releaseMouse() override { frame_->surface()->releaseMouse(); }
    bool hasMouseCapture() const override { return QWidget::mouseGrabber() == frame_->surface(); }
    void showScrollBar(bool visible) override { frame_->showScrollBar(visible); }
    void setScrollRange(int min, int max) override { frame_->scrollBar()->setRange(min, max); }
    void setScrollPos(int pos) override { frame_->setScrollPos(pos); }
    int scrollPos() const override { return frame_->scrollPos(); }
    std::int64_t sendMessage(const Message& message) override;
    void postMessage(const Message& message) override { frame_->surface()->posted().post(message); }
    void deliverPosted(std::uint32_t lastMessage) override { frame_->surface()->posted().deliverUpTo(lastMessage); }

    CustomFrame* frame() const { return frame_; }

private:
    CustomFrame* frame_;
    std::string text_;
};

// Paints `handler` into a new image of `width` x `height` (RGB32, white
// before painting) through a QtCanvas, as a control of that client size
// would be painted. For timing painting without a window; needs a
// QGuiApplication for the fonts.
QImage paintToImage(CustomControlHandler& handler, int width, int height, int dpi = 96);

}  // namespace zaro::tk::qt
