#include "toolkit/qt/qt_dialog.h"

#include <QGuiApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QKeyEvent>

#include <cstdint>

#include "toolkit/qt/qt_canvas.h"
#include "toolkit/qt/qt_custom_control.h"
#include "toolkit/qt/qt_font.h"
#include "toolkit/qt/qt_text.h"

namespace zaro::tk::qt {
namespace {

// A line edit lays its empty text out as it is made, in the application's
// font, before it takes its parent's: with the dialog's font standing in
// for the application's while the controls are made, that layout loads no
// font the window does not use. Set through QGuiApplication, which tells
// no widget, and leaves the fonts the desktop gives classes of widgets
// (menus, message boxes) as they are; QApplication::setFont would drop them.
class ApplicationFontWhileBuilding {
public:
    explicit ApplicationFontWhileBuilding(const QFont& font) : saved_(QGuiApplication::font()) {
        QGuiApplication::setFont(font);
    }
    ~ApplicationFontWhileBuilding() { QGuiApplication::setFont(saved_); }
    ApplicationFontWhileBuilding(const ApplicationFontWhileBuilding&) = delete;
    ApplicationFontWhileBuilding& operator=(const ApplicationFontWhileBuilding&) = delete;

private:
    QFont saved_;
};

}  // namespace

void DialogWidget::keyPressEvent(QKeyEvent* e) {
    // Keys that reach the dialog itself (no control has the focus).
    const KeyStroke key = keyStroke(*e);
    if (key.virtualKey == VK_RETURN || key.virtualKey == VK_ESCAPE || key.virtualKey == VK_TAB) {
        owner_.dialogKey(key.virtualKey, (e->modifiers() & Qt::ShiftModifier) != 0);
        e->accept();
        return;
    }
    e->ignore();
}

void DialogWidget::closeEvent(QCloseEvent* e) {
    e->ignore();  // ending hides the dialog; the handler decides
    owner_.closeRequest();
}

void DialogWidget::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    owner_.painted();
}

void DialogWidget::reject() { owner_.closeRequest(); }

QtDialog::QtDialog(const DialogTemplate& tmpl, DialogHandler& handler, int dpi, std::string iconFolder,
                   QWidget* owner)
    : handler_(handler),
      widget_(std::make_unique<DialogWidget>(*this, owner)),
      alive_(widget_.get()),
      iconFolder_(std::move(iconFolder)) {
    const LogFont dialogLogFont = toLogFont(tmpl.font, dpi);
    const QFont dialogFont = toQFont(dialogLogFont);
    units_ = dialogUnitsOf(dialogLogFont);
    widget_->setFont(dialogFont);
    widget_->setWindowTitle(toQString(tmpl.caption));
    widget_->setFixedSize(units_.toPixelsX(tmpl.width), units_.toPixelsY(tmpl.height));
    // An owned dialog that is not placed is centred over its owner when shown.
    if (!owner) widget_->move(units_.toPixelsX(tmpl.x), units_.toPixelsY(tmpl.y));
    if (tmpl.backgroundColor != kSystemColor) setBackgroundColor(tmpl.backgroundColor);
    if (!tmpl.icon.empty()) addIcon(tmpl.icon);

    const ApplicationFontWhileBuilding applicationFont(dialogFont);
    for (const ControlTemplate& t : tmpl.controls) {
        std::unique_ptr<Control> c;
        QWidget* widget = nullptr;
        auto make = [&](auto control) {
            widget = control->widget();
            c = std::move(control);
        };
        QWidget* parent = widget_.get();
        switch (t.kind) {
        case ControlKind::PushButton: make(std::make_unique<QtButton>(t, parent, *this, dialogFont)); break;
        case ControlKind::StaticText: make(std::make_unique<QtStatic>(t, parent, dialogFont)); break;
        case ControlKind::Edit: make(std::make_unique<QtEdit>(t, parent, *this, dialogFont)); break;
        case ControlKind::ComboBox: make(std::make_unique<QtComboBox>(t, parent, *this, dialogFont)); break;
        case ControlKind::Custom: make(std::make_unique<QtCustomControl>(t, parent, *this, dialogFont)); break;
        case ControlKind::GroupBox: make(std::make_unique<QtGroupBox>(t, parent, dialogFont)); break;
        }
        if (!widget) continue;
        applyTemplateLook(widget, t, dialogFont, dpi);
        c->setRect(units_.toPixels(t.x, t.y, t.width, t.height));
        applyTemplateState(widget, t);
        controls_[t.id] = std::move(c);
    }
}

QtDialog::~QtDialog() {
    // Closing the window moves the focus and may paint: the custom controls'
    // handlers, which may be gone already, must not hear of it.
    for (auto& [id, c] : controls_) {
        auto* custom = dynamic_cast<QtCustomControl*>(c.get());
        if (custom && alive_) custom->frame()->surface()->setHandler(nullptr);
    }
    controls_.clear();
    if (!alive_) (void)widget_.release();  // deleted with its owner already
    widget_.reset();
}

Control* QtDialog::control(int id) {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second.get();
}

void QtDialog::setCaption(std::string_view caption) { widget_->setWindowTitle(toQString(caption)); }
std::string QtDialog::caption() const { return toAnsi(widget_->windowTitle()); }

void QtDialog::initialise() {
    if (initialised_) return;
    initialised_ = true;
    handler_.onInit(*this);
}

void QtDialog::show() {
    ended_ = false;
    initialise();
    widget_->show();
}

int QtDialog::runModal() {
    ended_ = false;
    initialise();
    if (!ended_) widget_->exec();  // a dialog ended by its own initialisation is not shown
    return result_;
}

void QtDialog::end(int result) {
    ended_ = true;
    result_ = result;
    widget_->done(result);
}

RECT QtDialog::windowRect() const {
    const QRect g = widget_->frameGeometry();
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void QtDialog::moveWindow(const RECT& rect) {
    const QRect frame = widget_->frameGeometry(), client = widget_->geometry();
    widget_->setFixedSize(std::max(0, rect.width() - (frame.width() - client.width())),
                          std::max(0, rect.height() - (frame.height() - client.height())));
    widget_->move(rect.left, rect.top);
}

void QtDialog::setBackgroundColor(COLORREF color) {
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(true);
}

void QtDialog::addIcon(std::string_view name) {
    // From the icon folder when there is one, else from the program's own
    // resources (":/icons/").
    const QString folder = iconFolder_.empty() ? QStringLiteral(":/icons") : QString::fromStdString(iconFolder_);
    const QPixmap image = pngPixmap(QDir(folder).filePath(toQString(name).toLower() + ".png"));
    if (image.isNull()) return;
    // The window's own icon (not the application's) gains this size.
    QIcon icon = widget_->testAttribute(Qt::WA_SetWindowIcon) ? widget_->windowIcon() : QIcon();
    icon.addPixmap(image);
    widget_->setWindowIcon(icon);
}

CustomControl* QtDialog::createCustomControl(int id, const RECT& rect) {
    if (controls_.count(id)) return nullptr;
    ControlTemplate t;
    t.id = id;
    t.kind = ControlKind::Custom;
    t.style = WS_VISIBLE | WS_VSCROLL;
    auto control = std::make_unique<QtCustomControl>(t, widget_.get(), *this, widget_->font());
    control->setRect(rect);
    control->widget()->show();
    CustomControl* made = control.get();
    controls_[id] = std::move(control);
    return made;
}

void QtDialog::postMessage(const Message& message) {
    postCall(widget_.get(), [this, message] { sendMessage(message); });
}

std::int64_t QtDialog::sendMessage(const Message& message) {
    if (message.msg == WM_CLOSE) {
        closeRequest();
        return 0;
    }
    return handler_.onMessage(message).value_or(0);
}

void QtDialog::closeRequest() {
    // A key that ended the dialog and then reaches it (Esc passed on by the
    // control that closed it) closes nothing more.
    if (ended_) return;
    if (handler_.onClose()) end(IDCANCEL);
}

void QtDialog::dialogKey(int vk, bool shift) {
    switch (vk) {
    case VK_RETURN: handler_.onDefaultAction(); break;
    case VK_ESCAPE: closeRequest(); break;
    case VK_TAB: widget_->focusNext(!shift); break;
    default: break;
    }
}

QPixmap pngPixmap(const QString& path) {
    QPixmap image;
    if (QPixmapCache::find(path, &image)) return image;
    if (!QFile::exists(path)) return QPixmap();
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    image = QPixmap::fromImage(reader.read());
    if (!image.isNull()) QPixmapCache::insert(path, image);
    return image;
}

void bringToFront(QWidget* window) {
    if (!window) return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace zaro::tk::qt
