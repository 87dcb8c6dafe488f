#include "toolkit/qt/qt_toolkit.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <cmath>

#include "toolkit/qt/qt_child_controls.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_keys.h"
#include "toolkit/qt/qt_text.h"

namespace zaro::tk::qt {
namespace {

struct BoxButton {
    QMessageBox::StandardButton button;
    int id;
};

std::vector<BoxButton> buttonsOf(std::uint32_t type) {
    using B = QMessageBox;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}};
    case MB_YESNO: return {{B::Yes, IDYES}, {B::No, IDNO}};
    case MB_RETRYCANCEL: return {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}};
    default: return {{B::Ok, IDOK}};
    }
}

QMessageBox::Icon iconOf(std::uint32_t type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace

void QtClipboard::setText(std::string_view ansi) { QGuiApplication::clipboard()->setText(toQString(ansi)); }
std::string QtClipboard::text() const { return toAnsi(QGuiApplication::clipboard()->text()); }

QtToolkit::QtToolkit() { QCoreApplication::instance()->installEventFilter(this); }

QtToolkit::~QtToolkit() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool QtToolkit::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->isAutoRepeat()) return false;
        if (const int vk = keyStroke(*ke).virtualKey) {
            if (event->type() == QEvent::KeyPress) {
                // A press travelling up to parents passes here again: only a
                // fresh press of Insert flips its toggle.
                const bool fresh = keysDown_.insert(vk).second;
                if (vk == VK_INSERT && fresh) insertToggled_ = !insertToggled_;
            } else {
                keysDown_.erase(vk);
            }
        }
    }
    return false;
}

std::unique_ptr<Dialog> QtToolkit::createDialog(const DialogTemplate& tmpl, DialogHandler& handler) {
    return createOwnedDialog(tmpl, handler, nullptr);
}

std::unique_ptr<Dialog> QtToolkit::createOwnedDialog(const DialogTemplate& tmpl, DialogHandler& handler,
                                                     const Dialog* owner) {
    const auto* qtOwner = dynamic_cast<const QtDialog*>(owner);
    return std::make_unique<QtDialog>(tmpl, handler, logPixelsY(), iconFolder_, qtOwner ? qtOwner->widget() : nullptr);
}

int QtToolkit::messageBox(std::string_view caption, std::string_view text, std::uint32_t type) {
    return messageBox(nullptr, caption, text, type);
}

int QtToolkit::messageBox(const Dialog* owner, std::string_view caption, std::string_view text,
                          std::uint32_t type) {
    const auto* qtOwner = dynamic_cast<const QtDialog*>(owner);
    QMessageBox box(iconOf(type), toQString(caption), toQString(text), QMessageBox::NoButton,
                    qtOwner ? qtOwner->widget() : nullptr);
    const std::vector<BoxButton> buttons = buttonsOf(type);
    for (const BoxButton& b : buttons) box.addButton(b.button);
    const std::size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    box.setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0].button);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const BoxButton& b : buttons) {
        if (b.button == clicked) return b.id;
    }
    // Closed without a button: Cancel where there is one, else the only answer.
    for (const BoxButton& b : buttons) {
        if (b.id == IDCANCEL || b.id == IDNO) return b.id;
    }
    return buttons.front().id;
}

int QtToolkit::systemMetric(int index) const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect all = screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
    const QRect work = screen ? screen->availableGeometry() : all;
    const QStyle* style = QApplication::style();
    const int caption = style->pixelMetric(QStyle::PM_TitleBarHeight);
    switch (index) {
    case SM_CXSCREEN: return all.width();
    case SM_CYSCREEN: return all.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL: return style->pixelMetric(QStyle::PM_ScrollBarExtent);  // square arrows
    case SM_CXSIZE: {
        const int button = style->pixelMetric(QStyle::PM_TitleBarButtonSize);
        return button > 0 ? button : caption;
    }
    case SM_CYCAPTION: return caption;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CYMENU: return QFontMetrics(QApplication::font()).height() + 6;
    case SM_CXFULLSCREEN: return work.width();
    case SM_CYFULLSCREEN: return work.height() - caption;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    default: return 0;
    }
}

POINT QtToolkit::cursorPos() const {
    const QPoint p = QCursor::pos();
    return POINT{p.x(), p.y()};
}

void QtToolkit::setCursorPos(POINT at) { QCursor::setPos(at.x, at.y); }

bool QtToolkit::isKeyDown(int vk) const {
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    switch (vk) {
    case VK_SHIFT: return mods & Qt::ShiftModifier;
    case VK_CONTROL: return mods & Qt::ControlModifier;
    case VK_MENU: return mods & Qt::AltModifier;
    case VK_LBUTTON: return QGuiApplication::mouseButtons() & Qt::LeftButton;
    case VK_RBUTTON: return QGuiApplication::mouseButtons() & Qt::RightButton;
    default: return keysDown_.count(vk) != 0;
    }
}

int QtToolkit::logPixelsY() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

std::unique_ptr<EditControl> QtToolkit::createChildEdit(CustomControl& parent, int id, const RECT& rect,
                                                        std::uint32_t style) {
    QWidget* surface = childParentOf(parent);
    if (!surface) return nullptr;
    return std::make_unique<QtChildEdit>(surface, id, rect, style);
}

std::unique_ptr<ComboBox> QtToolkit::createChildComboBox(CustomControl& parent, int id, const RECT& rect,
                                                         std::uint32_t style) {
    QWidget* surface = childParentOf(parent);
    if (!surface) return nullptr;
    return std::make_unique<QtChildComboBox>(surface, id, rect, style);
}

void QtToolkit::beep() { QApplication::beep(); }

void QtToolkit::processPendingMessages() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

}  // namespace zaro::tk::qt
