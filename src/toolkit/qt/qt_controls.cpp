#include "toolkit/qt/qt_controls.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QValidator>
#include <algorithm>
#include <limits>
#include <QMetaObject>
#include <QPainter>
#include <QPalette>
#include <QStyle>

#include "toolkit/child_controls.h"
#include "toolkit/qt/qt_canvas.h"
#include "toolkit/qt/qt_font.h"
#include "toolkit/qt/qt_text.h"
#include "toolkit/toolkit.h"
#include "util/text.h"

namespace zaro::tk::qt {
namespace {

bool isDialogKey(int vk) { return vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB; }

bool shiftHeld() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

// The edit's upper-case style and text check, on every change of its text.
class EditValidator : public QValidator {
public:
    explicit EditValidator(EditWidget* edit) : QValidator(edit), edit_(edit) {}

    State validate(QString& input, int&) const override {
        if (edit_->upperCase) {
            // What arrives is turned to upper case; text already there stays
            // as it is, as in an edit whose style changed after it was filled.
            const qsizetype shorter = std::min(previous_.size(), input.size());
            qsizetype head = 0, tail = 0;
            while (head < shorter && previous_[head] == input[head]) ++head;
            while (tail < shorter - head && previous_[previous_.size() - 1 - tail] == input[input.size() - 1 - tail])
                ++tail;
            const QString arrived = input.mid(head, input.size() - head - tail);
            const QString upper = toQString(util::upper(toAnsi(arrived)));
            if (upper != arrived) input = input.left(head) + upper + input.right(tail);
        }
        if (edit_->textCheck) {
            const std::string text = toAnsi(input);
            const std::optional<std::string> answer = edit_->textCheck(text);
            if (!answer) return Invalid;
            if (*answer != text) input = toQString(*answer);
        }
        previous_ = input;
        return Acceptable;
    }

private:
    EditWidget* edit_;
    mutable QString previous_;  // the text last accepted
};

Qt::FocusPolicy focusPolicyOf(const ControlTemplate& t) {
    return (t.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus;
}

}  // namespace

KeyRoute routeKeyPress(const KeyStroke& key, const Deliver& deliver, std::int64_t ownCode) {
    const auto vk = static_cast<std::uint64_t>(key.virtualKey);
    const std::int64_t code = deliver(Message{WM_GETDLGCODE, vk, 0}).value_or(ownCode);
    if (isDialogKey(key.virtualKey)) {
        const bool wanted = (code & DLGC_WANTALLKEYS) || (key.virtualKey == VK_TAB && (code & DLGC_WANTTAB));
        if (!wanted) return KeyRoute::Dialog;
    }
    if (key.virtualKey != 0 && deliver(Message{WM_KEYDOWN, vk, 1})) return KeyRoute::Consumed;
    if (key.character != 0 && deliver(Message{WM_CHAR, static_cast<unsigned char>(key.character), 1})) {
        return KeyRoute::Consumed;
    }
    return KeyRoute::Default;
}

bool handleKeyPress(QEvent* e, const Deliver& deliver, std::int64_t ownCode, DialogKeys& keys,
                    const std::function<void(QKeyEvent*)>& own) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    const KeyStroke key = keyStroke(*ke);
    switch (routeKeyPress(key, deliver, ownCode)) {
    case KeyRoute::Dialog: keys.dialogKey(key.virtualKey, (ke->modifiers() & Qt::ShiftModifier) != 0); break;
    case KeyRoute::Consumed: break;
    case KeyRoute::Default: own(ke); break;
    }
    e->accept();  // key messages never travel on to the parent, as on Windows
    return true;
}

void postCall(QObject* context, std::function<void()> call) {
    QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
}

void PostedMessages::post(const Message& m) {
    queue_.push_back(m);
    postCall(context_, [this] { deliverNext(); });
}

void PostedMessages::deliverNext() {
    if (queue_.empty()) return;  // taken already by deliverUpTo
    const Message m = queue_.front();
    queue_.pop_front();
    deliver_(m);
}

void PostedMessages::deliverUpTo(std::uint32_t lastMessage) {
    for (;;) {
        const auto it = std::find_if(queue_.begin(), queue_.end(),
                                     [lastMessage](const Message& m) { return m.msg <= lastMessage; });
        if (it == queue_.end()) return;
        const Message m = *it;
        queue_.erase(it);
        deliver_(m);
    }
}

template <class Base>
void QtControl<Base>::setFont(FontHandle font) {
    widget_->setFont(toQFont(font, dialogFont_));
}

template class QtControl<Control>;
template class QtControl<EditControl>;
template class QtControl<ComboBox>;
template class QtControl<CustomControl>;

void drawOutline(QPainter& painter, const QRect& r, const QColor& colour) {
    if (r.isEmpty()) return;
    painter.fillRect(r.left(), r.top(), r.width(), 1, colour);
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, colour);
    painter.fillRect(r.left(), r.top(), 1, r.height(), colour);
    painter.fillRect(r.right(), r.top(), 1, r.height(), colour);
}

void applyTemplateLook(QWidget* w, const ControlTemplate& t, const QFont& dialogFont, int dpi) {
    const FontSpec& f = t.font;
    if (!f.face.empty() || f.pointSize > 0 || f.bold || f.italic) {
        FontSpec full = f;
        if (full.face.empty()) full.face = dialogFont.family().toStdString();
        LogFont lf = toLogFont(full, dpi);
        if (f.pointSize <= 0) lf.height = -dialogFont.pixelSize();
        w->setFont(toQFont(lf));
    }
    if (t.textColor == kSystemColor && t.backgroundColor == kSystemColor) return;  // the dialog's, inherited
    QPalette palette = w->palette();
    if (t.textColor != kSystemColor) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(role, toQColor(t.textColor));
        }
    }
    if (t.backgroundColor != kSystemColor) {
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            palette.setColor(role, toQColor(t.backgroundColor));
        }
        w->setAutoFillBackground(true);
    }
    w->setPalette(palette);
}

void applyTemplateState(QWidget* w, const ControlTemplate& t) {
    w->setVisible((t.style & WS_VISIBLE) != 0);
    w->setEnabled((t.style & WS_DISABLED) == 0);
}

// --- Push button

bool ButtonWidget::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const KeyStroke key = keyStroke(*ke);
        if (key.virtualKey == VK_RETURN) {
            click();  // a focused push button is the default one
            return true;
        }
        if (isDialogKey(key.virtualKey)) {
            keys_.dialogKey(key.virtualKey, (ke->modifiers() & Qt::ShiftModifier) != 0);
            return true;
        }
    }
    return QPushButton::event(e);
}

void ButtonWidget::paintEvent(QPaintEvent* e) {
    if (!flatFrame_) return QPushButton::paintEvent(e);
    // The palette's active colours in every state: a disabled button differs
    // only by its caption.
    const QPalette& colours = palette();
    const auto colour = [&colours](QPalette::ColorRole role) { return colours.color(QPalette::Active, role); };
    QPainter painter(this);
    const QRect frame = rect();
    painter.fillRect(frame, colour(isDown() ? QPalette::Mid : QPalette::Button));
    if (hasFocus()) {
        // Dots along the edges' lines, anti-aliased, as a dotted CSS border.
        const qreal right = frame.width() - 1, bottom = frame.height() - 1;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour(QPalette::Shadow), 1, Qt::DotLine, Qt::FlatCap));
        painter.drawLine(QLineF(0, bottom, right, bottom));
        painter.drawLine(QLineF(right, 0, right, bottom));
        painter.drawLine(QLineF(0, 0, 0, bottom));
        painter.drawLine(QLineF(0, 0, right, 0));
        painter.restore();
    } else {
        drawOutline(painter, frame, colour(QPalette::Shadow));
    }
    // The caption as the style draws a push button's label; mid-coloured when disabled.
    QPalette label = colours;
    if (!isEnabled()) label.setColor(QPalette::ButtonText, colour(QPalette::Mid));
    int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this)) flags |= Qt::TextHideMnemonic;
    style()->drawItemText(&painter, frame.adjusted(1, 1, -1, -1), flags, label, isEnabled(), text(),
                          QPalette::ButtonText);
}

QtButton::QtButton(const ControlTemplate& t, QWidget* parent, DialogKeys& keys, const QFont& dialogFont)
    : QtControl(t.id, new ButtonWidget(toQString(t.caption), parent, keys), nullptr, dialogFont) {
    focusTarget_ = widget_;
    auto* button = static_cast<ButtonWidget*>(widget_);
    button->setAutoDefault(false);
    button->setFocusPolicy(focusPolicyOf(t));
    button->setFlatFrame((t.style & BS_FLAT) != 0);
    const int id = t.id;
    QObject::connect(button, &QPushButton::clicked, button, [&keys, id] { keys.command(id); });
}

std::string QtButton::text() const { return toAnsi(static_cast<QPushButton*>(widget_)->text()); }
void QtButton::setText(std::string_view text) { static_cast<QPushButton*>(widget_)->setText(toQString(text)); }

// --- Static text

QtStatic::QtStatic(const ControlTemplate& t, QWidget* parent, const QFont& dialogFont)
    : QtControl(t.id, new QLabel(toQString(t.caption), parent), nullptr, dialogFont) {
    focusTarget_ = widget_;
    auto* label = static_cast<QLabel*>(widget_);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    Qt::Alignment align = Qt::AlignTop;
    if ((t.style & 0x3) == SS_CENTER) {
        align |= Qt::AlignHCenter;
    } else if ((t.style & 0x3) == SS_RIGHT) {
        align |= Qt::AlignRight;
    } else {
        align |= Qt::AlignLeft;
    }
    label->setAlignment(align);
    if (t.style & SS_SUNKEN) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
    } else if (t.style & WS_BORDER) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
    }
}

std::string QtStatic::text() const { return toAnsi(static_cast<QLabel*>(widget_)->text()); }
void QtStatic::setText(std::string_view text) { static_cast<QLabel*>(widget_)->setText(toQString(text)); }

// --- Group box

QtGroupBox::QtGroupBox(const ControlTemplate& t, QWidget* parent, const QFont& dialogFont)
    : QtControl(t.id, new QGroupBox(toQString(t.caption), parent), nullptr, dialogFont) {
    focusTarget_ = widget_;
}

std::string QtGroupBox::text() const { return toAnsi(static_cast<QGroupBox*>(widget_)->title()); }
void QtGroupBox::setText(std::string_view text) { static_cast<QGroupBox*>(widget_)->setTitle(toQString(text)); }

// --- Edit

EditWidget::EditWidget(QWidget* parent, DialogKeys& keys)
    : QLineEdit(parent),
      posted(this,
             [this](const Message& m) {
                 const auto consumed = deliver(m);
                 if (m.msg != WM_KEYDOWN || consumed) return;
                 // The character of the key, with the Shift state of this moment.
                 if (const char c = keyToChar(static_cast<int>(m.wParam), shiftHeld())) {
                     posted.post(Message{WM_CHAR, static_cast<unsigned char>(c), 1});
                 }
             }),
      keys_(keys) {
    setMaxLength(std::numeric_limits<int>::max());  // no limit of its own
    setValidator(new EditValidator(this));
}

void EditWidget::focusOutEvent(QFocusEvent* e) {
    deliver(Message{WM_KILLFOCUS, 0, 0});
    // A Windows edit keeps its selection when it loses the focus.
    const int start = selectionStart(), length = static_cast<int>(selectedText().size());
    const bool caretAtStart = length > 0 && cursorPosition() == start;
    QLineEdit::focusOutEvent(e);
    if (length > 0 && !hasSelectedText()) {
        if (caretAtStart)
            setSelection(start + length, -length);
        else
            setSelection(start, length);
    }
}

std::optional<std::int64_t> EditWidget::deliver(const Message& m) {
    if (filter) {
        if (auto answer = filter(m)) return answer;
    }
    if (m.msg == WM_GETDLGCODE) return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    if (m.msg == EM_GETSEL) {
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
        return start | (static_cast<std::int64_t>(end) << 16);
    }
    ownHandling(m);
    return std::nullopt;
}

void EditWidget::focusInEvent(QFocusEvent* e) {
    deliver(Message{WM_SETFOCUS, 0, 0});
    QLineEdit::focusInEvent(e);
}

void EditWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        noContextMenu_ = filter && filter(Message{WM_RBUTTONDOWN, MK_RBUTTON, 0});
        if (noContextMenu_) return;
    }
    QLineEdit::mousePressEvent(e);
}

void EditWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && filter && filter(Message{WM_LBUTTONDBLCLK, MK_LBUTTON, 0})) return;
    QLineEdit::mouseDoubleClickEvent(e);
}

void EditWidget::contextMenuEvent(QContextMenuEvent* e) {
    if (noContextMenu_ || (filter && filter(Message{WM_RBUTTONDOWN, MK_RBUTTON, 0}))) {
        noContextMenu_ = false;
        e->accept();
        return;
    }
    QLineEdit::contextMenuEvent(e);
}

std::optional<std::int64_t> EditWidget::replaceAt(QPoint at, const QString& text) {
    if (!filter || isReadOnly()) return std::nullopt;
    const std::string ansi = toAnsi(text);
    const int caret = cursorPositionAt(at);
    deselect();
    setCursorPosition(caret);
    return filter(Message{EM_REPLACESEL, 0, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(&ansi))});
}

void EditWidget::mouseReleaseEvent(QMouseEvent* e) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (e->button() == Qt::MiddleButton && clipboard->supportsSelection() &&
        replaceAt(e->position().toPoint(), clipboard->text(QClipboard::Selection))) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void EditWidget::dropEvent(QDropEvent* e) {
    if (e->mimeData()->hasText()) {
        if (const auto taken = replaceAt(e->position().toPoint(), e->mimeData()->text())) {
            if (*taken) {
                e->setDropAction(Qt::CopyAction);  // the source keeps its text
                e->accept();
            } else {
                e->ignore();
            }
            return;
        }
    }
    QLineEdit::dropEvent(e);
}

void EditWidget::insertCharacter(char c) {
    if (upperCase) c = util::upperChar(c);
    if (overwrite && !hasSelectedText() && cursorPosition() < text().size()) setSelection(cursorPosition(), 1);
    insert(toQString(std::string_view(&c, 1)));
}

// The edit's handling of messages that come as messages (sent or posted):
// characters are typed, keys move the caret or delete.
void EditWidget::ownHandling(const Message& m) {
    if (m.msg == WM_CHAR) {
        const auto c = static_cast<char>(m.wParam);
        if (c == '\b') {
            backspace();
        } else if (static_cast<unsigned char>(c) >= 32) {
            insertCharacter(c);
        }
    } else if (m.msg == EM_SETSEL) {
        const int n = static_cast<int>(text().size());
        auto clamp = [n](int v) { return v < 0 || v > n ? n : v; };  // -1 means the end
        const int start = clamp(static_cast<int>(m.wParam)), end = clamp(static_cast<int>(m.lParam));
        if (start == end) {
            setCursorPosition(start);
        } else {
            setSelection(start, end - start);
        }
    } else if (m.msg == WM_LBUTTONDBLCLK) {
        selectAll();
    } else if (m.msg == WM_KEYDOWN) {
        const int key = qtKey(static_cast<int>(m.wParam));
        if (key == Qt::Key_unknown || keyToChar(static_cast<int>(m.wParam), false) != 0) return;
        QKeyEvent synthetic(QEvent::KeyPress, key, Qt::NoModifier);
        QLineEdit::keyPressEvent(&synthetic);
    }
}

bool EditWidget::event(QEvent* e) {
    const bool handled = handleKeyPress(
        e, [this](const Message& m) { return filter ? filter(m) : std::nullopt; },
        DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL, keys_, [this](QKeyEvent* ke) {
            const KeyStroke key = keyStroke(*ke);
            const bool typed = static_cast<unsigned char>(key.character) >= 32 &&
                               !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (typed) {
                insertCharacter(key.character);
            } else {
                QLineEdit::keyPressEvent(ke);
            }
        });
    return handled || QLineEdit::event(e);
}

void EditWidget::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    if (paintedHook) paintedHook();
}

QtEdit::QtEdit(const ControlTemplate& t, QWidget* parent, DialogKeys& keys, const QFont& dialogFont)
    : QtControl(t.id, new EditWidget(parent, keys), nullptr, dialogFont) {
    focusTarget_ = widget_;
    edit_ = static_cast<EditWidget*>(widget_);
    edit_->setFocusPolicy(focusPolicyOf(t));
    edit_->setAlignment((t.style & ES_RIGHT) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    edit_->setFrame((t.style & WS_BORDER) != 0 || (t.exStyle & WS_EX_CLIENTEDGE) != 0);
    edit_->upperCase = (t.style & ES_UPPERCASE) != 0;
    edit_->setReadOnly((t.style & ES_READONLY) != 0);
    setText(t.caption);
}

std::string QtEdit::text() const { return toAnsi(edit_->text()); }

void QtEdit::setText(std::string_view text) {
    edit_->setText(toQString(edit_->upperCase ? util::upper(text) : std::string(text)));
    edit_->setCursorPosition(0);
}

std::pair<int, int> QtEdit::selection() const {
    if (!edit_->hasSelectedText()) return {edit_->cursorPosition(), edit_->cursorPosition()};
    return {edit_->selectionStart(), edit_->selectionEnd()};
}

void QtEdit::setSelection(int start, int end) {
    const int n = static_cast<int>(edit_->text().size());
    auto clamp = [n](int v) { return v < 0 || v > n ? n : v; };  // -1 means the end, as EM_SETSEL
    start = clamp(start);
    end = clamp(end);
    if (start == end) {
        edit_->setCursorPosition(start);
    } else {
        edit_->setSelection(start, end - start);  // the caret ends at `end`
    }
}

// --- Combo box

bool ComboWidget::event(QEvent* e) {
    const bool handled = handleKeyPress(
        e, [this](const Message& m) { return deliver(m); }, DLGC_WANTCHARS | DLGC_WANTARROWS, keys_,
        [this](QKeyEvent* ke) { QComboBox::keyPressEvent(ke); });
    return handled || QComboBox::event(e);
}

void ComboWidget::focusInEvent(QFocusEvent* e) {
    if (e->reason() != Qt::PopupFocusReason) deliver(Message{WM_SETFOCUS, 0, 0});
    QComboBox::focusInEvent(e);
}

void ComboWidget::focusOutEvent(QFocusEvent* e) {
    if (e->reason() != Qt::PopupFocusReason) deliver(Message{WM_KILLFOCUS, 0, 0});
    QComboBox::focusOutEvent(e);
}

QtComboBox::QtComboBox(const ControlTemplate& t, QWidget* parent, DialogKeys& keys, const QFont& dialogFont)
    : QtControl(t.id, new ComboWidget(parent, keys), nullptr, dialogFont) {
    focusTarget_ = widget_;
    combo_ = static_cast<ComboWidget*>(widget_);
    combo_->setFocusPolicy(focusPolicyOf(t));
}

void QtComboBox::setRect(const RECT& r) {
    combo_->setGeometry(r.left, r.top, r.width(), std::min(r.height(), combo_->sizeHint().height()));
}

std::string QtComboBox::text() const { return toAnsi(combo_->currentText()); }

void QtComboBox::setText(std::string_view text) {
    const int i = combo_->findText(toQString(text));
    if (i >= 0) combo_->setCurrentIndex(i);
}

void QtComboBox::setChoices(const std::vector<std::string>& choices) {
    combo_->clear();
    for (const std::string& c : choices) combo_->addItem(toQString(c));
}

}  // namespace zaro::tk::qt
