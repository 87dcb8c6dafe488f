// The standard controls of a Qt dialog: push button, static text, edit,
// combo box, group box; and the key protocol they share with the custom
// control.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <deque>
#include <functional>
#include <optional>

#include "toolkit/qt/qt_keys.h"
#include "toolkit/control.h"
#include "toolkit/dialog_template.h"

namespace zaro::tk::qt {

// What a control hands to its dialog: the keys it does not want (Enter,
// Esc, Tab) and button clicks.
class DialogKeys {
public:
    virtual ~DialogKeys() = default;
    virtual void dialogKey(int virtualKey, bool shift) = 0;
    virtual void command(int controlId) = 0;
};

using Deliver = std::function<std::optional<std::int64_t>(const Message&)>;

enum class KeyRoute {
    Dialog,    // Enter, Esc or Tab that the control does not want
    Consumed,  // its WM_KEYDOWN or WM_CHAR was consumed
    Default,   // the control's own handling of the key
};

// A key press as Windows delivers it: WM_GETDLGCODE (answered by `deliver`,
// or `ownCode` when it passes), then WM_KEYDOWN, then WM_CHAR unless consumed.
KeyRoute routeKeyPress(const KeyStroke& key, const Deliver& deliver, std::int64_t ownCode);

// Runs a Qt key press (other events: returns false) through the protocol;
// `own` is the control's own handling of the key. The event is accepted:
// key messages never travel on to the parent widget.
bool handleKeyPress(QEvent* e, const Deliver& deliver, std::int64_t ownCode, DialogKeys& keys,
                    const std::function<void(QKeyEvent*)>& own);

// Queues `call` on `context`'s thread: it runs after the current handler
// returns, and not at all when `context` is gone by then.
void postCall(QObject* context, std::function<void()> call);

// The messages posted to one control, in order. Each waits for a turn of
// the event loop, unless deliverUpTo takes it first.
class PostedMessages {
public:
    using Delivery = std::function<void(const Message&)>;
    // `context` owns this queue; `deliver` hands a message to the control.
    PostedMessages(QObject* context, Delivery deliver) : context_(context), deliver_(std::move(deliver)) {}
    void post(const Message& m);
    void deliverUpTo(std::uint32_t lastMessage);

private:
    void deliverNext();

    QObject* context_;
    Delivery deliver_;
    std::deque<Message> queue_;
};

// The Control operations common to every Qt control.
template <class Base>
class QtControl : public Base {
public:
    QtControl(int id, QWidget* widget, QWidget* focusTarget, QFont dialogFont)
        : id_(id), widget_(widget), focusTarget_(focusTarget), dialogFont_(std::move(dialogFont)) {}

    int id() const override { return id_; }
    void setFont(FontHandle font) override;
    void show(bool visible) override { widget_->setVisible(visible); }
    bool isVisible() const override { return !widget_->isHidden(); }
    void enable(bool enabled) override { widget_->setEnabled(enabled); }
    bool isEnabled() const override { return widget_->isEnabled(); }
    void setFocus() override { focusTarget_->setFocus(Qt::OtherFocusReason); }
    bool hasFocus() const override { return focusTarget_->window()->focusWidget() == focusTarget_; }
    RECT rect() const override {
        const QRect g = widget_->geometry();
        return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    void setRect(const RECT& r) override { widget_->setGeometry(r.left, r.top, r.width(), r.height()); }
    RECT screenRect() const override {
        const QPoint at = widget_->mapToGlobal(QPoint(0, 0));
        return RECT{at.x(), at.y(), at.x() + widget_->width(), at.y() + widget_->height()};
    }

    QWidget* widget() const { return widget_; }

protected:
    int id_;
    QWidget* widget_;
    QWidget* focusTarget_;
    QFont dialogFont_;
};

// Push button: Enter on it clicks it, Esc and Tab go to the dialog.
class ButtonWidget : public QPushButton {
public:
    ButtonWidget(const QString& caption, QWidget* parent, DialogKeys& keys) : QPushButton(caption, parent), keys_(keys) {}
    bool event(QEvent* e) override;
    // BS_FLAT: a one-pixel frame in the palette's shadow colour (dotted
    // while focused) on the button colour (mid while pressed), no bevel.
    // Painted here rather than by a style sheet, which would cost every
    // button a style of its own at start-up.
    void setFlatFrame(bool flat) { flatFrame_ = flat; }
    bool flatFrame() const { return flatFrame_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    DialogKeys& keys_;
    bool flatFrame_ = false;
};

class QtButton : public QtControl<Control> {
public:
    QtButton(const ControlTemplate& t, QWidget* parent, DialogKeys& keys, const QFont& dialogFont);
    std::string text() const override;
    void setText(std::string_view text) override;
};

class QtStatic : public QtControl<Control> {
public:
    QtStatic(const ControlTemplate& t, QWidget* parent, const QFont& dialogFont);
    std::string text() const override;
    void setText(std::string_view text) override;
};

class QtGroupBox : public QtControl<Control> {
public:
    QtGroupBox(const ControlTemplate& t, QWidget* parent, const QFont& dialogFont);
    std::string text() const override;
    void setText(std::string_view text) override;
};

// The edit's widget keeps the edit's state, so that it never points back to
// a wrapper that may be gone. Every change of its text, however it comes
// (typed, pasted, dropped, middle-clicked, set), passes its validator, which
// applies the upper-case style and the text check.
class EditWidget : public QLineEdit {
public:
    EditWidget(QWidget* parent, DialogKeys& keys);

    // Through the filter, then the edit's own handling.
    std::optional<std::int64_t> deliver(const Message& m);
    void insertCharacter(char c);  // the edit's WM_CHAR: replaces the selection, overwrite, upper case
    // A posted message: delivered, and a WM_KEYDOWN that was not consumed
    // followed by the character its key types (the message loop's translation).
    PostedMessages posted;

    MessageFilter filter;
    TextCheck textCheck;
    std::function<void()> paintedHook;
    bool overwrite = false;
    bool upperCase = false;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // Focus changes, the right button and the double click go through the
    // filter first (WM_SETFOCUS, WM_KILLFOCUS, WM_RBUTTONDOWN,
    // WM_LBUTTONDBLCLK); a consumed right button opens no context menu. A
    // Windows edit keeps its selection when it loses the focus.
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // Text the mouse brings, a middle-click paste or a drop, goes to the
    // filter as EM_REPLACESEL at the point where it lands; a drop the
    // filter takes nothing of is refused.
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void ownHandling(const Message& m);
    // EM_REPLACESEL of `text` with the caret at `at` (widget pixels), when a
    // filter takes it; its answer, or nothing for the edit's own handling.
    std::optional<std::int64_t> replaceAt(QPoint at, const QString& text);
    DialogKeys& keys_;
    bool noContextMenu_ = false;
};

class QtEdit : public QtControl<EditControl> {
public:
    QtEdit(const ControlTemplate& t, QWidget* parent, DialogKeys& keys, const QFont& dialogFont);

    std::string text() const override;
    void setText(std::string_view text) override;
    std::pair<int, int> selection() const override;
    void setSelection(int start, int end) override;
    void setOverwrite(bool on) override { edit_->overwrite = on; }
    bool overwrite() const override { return edit_->overwrite; }
    void setUpperCase(bool on) override { edit_->upperCase = on; }
    void setReadOnly(bool on) override { edit_->setReadOnly(on); }
    bool isReadOnly() const override { return edit_->isReadOnly(); }
    void setMessageFilter(MessageFilter filter) override { edit_->filter = std::move(filter); }
    void setTextCheck(TextCheck check) override { edit_->textCheck = std::move(check); }
    void setPaintedHook(std::function<void()> hook) override { edit_->paintedHook = std::move(hook); }
    std::int64_t sendMessage(const Message& message) override { return edit_->deliver(message).value_or(0); }
    void postMessage(const Message& message) override { edit_->posted.post(message); }
    void deliverPosted(std::uint32_t lastMessage) override { edit_->posted.deliverUpTo(lastMessage); }

    EditWidget* editWidget() const { return edit_; }

private:
    EditWidget* edit_;
};

class ComboWidget : public QComboBox {
public:
    ComboWidget(QWidget* parent, DialogKeys& keys) : QComboBox(parent), keys_(keys) {}
    std::optional<std::int64_t> deliver(const Message& m) { return filter ? filter(m) : std::nullopt; }
    MessageFilter filter;

protected:
    bool event(QEvent* e) override;
    // WM_SETFOCUS and WM_KILLFOCUS through the filter; the list dropping
    // down is no loss of focus.
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    DialogKeys& keys_;
};

class QtComboBox : public QtControl<ComboBox> {
public:
    QtComboBox(const ControlTemplate& t, QWidget* parent, DialogKeys& keys, const QFont& dialogFont);
    std::string text() const override;
    void setText(std::string_view text) override;
    void setChoices(const std::vector<std::string>& choices) override;
    int currentIndex() const override { return combo_->currentIndex(); }
    void setCurrentIndex(int index) override { combo_->setCurrentIndex(index); }
    void setMessageFilter(MessageFilter filter) override { combo_->filter = std::move(filter); }
    std::int64_t sendMessage(const Message& message) override { return combo_->deliver(message).value_or(0); }
    // The height given includes the drop-down list, as on Windows: the box
    // itself is as tall as a combo box is, the list drops below it.
    void setRect(const RECT& r) override;

private:
    ComboWidget* combo_;
};

// The one-pixel line along the inside of `r`, as a pen of `colour` draws
// r.adjusted(0, 0, -1, -1): filled as four rectangles, without the stroker.
void drawOutline(QPainter& painter, const QRect& r, const QColor& colour);

// Colours and font of a template control.
void applyTemplateLook(QWidget* w, const ControlTemplate& t, const QFont& dialogFont, int dpi);
// Shown or hidden, enabled or disabled, as the template says. After the
// control has its place: a control shown before it is placed is first sized
// to its own liking, for nothing.
void applyTemplateState(QWidget* w, const ControlTemplate& t);

}  // namespace zaro::tk::qt
