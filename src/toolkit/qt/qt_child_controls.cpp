#include "toolkit/qt/qt_child_controls.h"

#include <QApplication>
#include <QKeyEvent>

#include "toolkit/qt/qt_custom_control.h"
#include "toolkit/qt/qt_keys.h"

namespace zaro::tk::qt {
namespace {

ControlTemplate childTemplate(int id, std::uint32_t style, ControlKind kind) {
    ControlTemplate t;
    t.id = id;
    t.kind = kind;
    t.style = style | WS_TABSTOP;  // it takes the focus from the keyboard too
    return t;
}

}  // namespace

void ParentKeys::dialogKey(int virtualKey, bool shift) {
    if (!parent_) return;
    QKeyEvent press(QEvent::KeyPress, qtKey(virtualKey), shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(parent_, &press);
}

QWidget* childParentOf(CustomControl& control) {
    auto* custom = dynamic_cast<QtCustomControl*>(&control);
    return custom ? custom->frame()->surface() : nullptr;
}

QtChildEdit::QtChildEdit(QWidget* parent, int id, const RECT& rect, std::uint32_t style)
    : ParentKeysHolder(parent),
      QtEdit(childTemplate(id, style, ControlKind::Edit), parent, *parentKeys, parent->font()),
      guard_(widget()),
      style_(style) {
    setRect(rect);
    applyStyles();
}

QtChildEdit::~QtChildEdit() {
    editWidget()->filter = nullptr;
    delete guard_.data();  // null when the parent took it along already
}

void QtChildEdit::setStyle(std::uint32_t style) {
    style_ = style;
    applyStyles();
}

void QtChildEdit::setExStyle(std::uint32_t exStyle) {
    exStyle_ = exStyle;
    applyStyles();
}

void QtChildEdit::applyStyles() {
    EditWidget* e = editWidget();
    e->setFrame((style_ & WS_BORDER) || (exStyle_ & WS_EX_CLIENTEDGE));
    e->setReadOnly((style_ & ES_READONLY) != 0);
    e->setVisible((style_ & WS_VISIBLE) != 0);
}

QtChildComboBox::QtChildComboBox(QWidget* parent, int id, const RECT& rect, std::uint32_t style)
    : ParentKeysHolder(parent),
      QtComboBox(childTemplate(id, style, ControlKind::ComboBox), parent, *parentKeys, parent->font()),
      guard_(widget()),
      style_(style) {
    setRect(rect);
    applyStyles();
}

QtChildComboBox::~QtChildComboBox() {
    if (guard_) static_cast<ComboWidget*>(guard_.data())->filter = nullptr;
    delete guard_.data();
}

void QtChildComboBox::setStyle(std::uint32_t style) {
    style_ = style;
    applyStyles();
}

void QtChildComboBox::setExStyle(std::uint32_t exStyle) {
    exStyle_ = exStyle;
    applyStyles();
}

void QtChildComboBox::applyStyles() {
    auto* combo = static_cast<QComboBox*>(widget());
    combo->setEditable(false);  // a drop-down list whatever the style: the only kind the system makes
    combo->setFrame((style_ & WS_BORDER) || (exStyle_ & WS_EX_CLIENTEDGE));
    combo->setVisible((style_ & WS_VISIBLE) != 0);
}

}  // namespace zaro::tk::qt
