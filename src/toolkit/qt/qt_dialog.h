// A dialog built from a template: a QDialog with its controls placed in
// pixels from the template's dialog units.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <map>
#include <memory>

#include "toolkit/qt/qt_controls.h"
#include "toolkit/dialog.h"

namespace zaro::tk::qt {

class QtDialog;

class DialogWidget : public QDialog {
public:
    // A window of its own; with `parent`, owned by that window.
    DialogWidget(QtDialog& owner, QWidget* parent) : QDialog(parent), owner_(owner) {}
    void focusNext(bool forward) { focusNextPrevChild(forward); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void reject() override;

private:
    QtDialog& owner_;
};

class QtDialog : public Dialog, public DialogKeys {
public:
    // Icons are read from `iconFolder` as <name in lower case>.png. With an
    // owner window the dialog is owned by it and opens centred over it,
    // unless it is placed; without one it opens where its template says.
    QtDialog(const DialogTemplate& tmpl, DialogHandler& handler, int dpi, std::string iconFolder = {},
             QWidget* owner = nullptr);
    ~QtDialog() override;

    Control* control(int id) override;
    void setCaption(std::string_view caption) override;
    std::string caption() const override;
    void show() override;
    int runModal() override;
    void end(int result) override;
    bool isOpen() const override { return widget_->isVisible(); }
    RECT windowRect() const override;
    void moveWindow(const RECT& rect) override;
    DialogUnits dialogUnits() const override { return units_; }
    void setBackgroundColor(COLORREF color) override;
    void addIcon(std::string_view name) override;
    CustomControl* createCustomControl(int id, const RECT& rect) override;
    void postMessage(const Message& message) override;
    std::int64_t sendMessage(const Message& message) override;

    void dialogKey(int virtualKey, bool shift) override;
    void command(int controlId) override { handler_.onCommand(controlId); }

    // Esc, the close box and WM_CLOSE: ends the dialog when the handler allows.
    void closeRequest();
    // The window has painted itself.
    void painted() { handler_.onPainted(); }
    DialogWidget* widget() const { return widget_.get(); }

private:
    void initialise();

    DialogHandler& handler_;
    std::unique_ptr<DialogWidget> widget_;
    QPointer<DialogWidget> alive_;  // an owner that goes first takes its dialogs along
    std::map<int, std::unique_ptr<Control>> controls_;
    DialogUnits units_;
    std::string iconFolder_;
    bool initialised_ = false;
    int result_ = 0;
    bool ended_ = false;
};

// The PNG image at `path` (null when it cannot be read). Read by its
// format alone: a reader left to guess loads every image plugin to ask them.
// Read once: the program's icon is also a window's.
QPixmap pngPixmap(const QString& path);

// Shown, no longer minimised, raised and active: a window that a later
// start of its program asks for.
void bringToFront(QWidget* window);

}  // namespace zaro::tk::qt
