// Windows and dialogs built from templates, and what they tell their logic.
#pragma once

#include <memory>
#include <string_view>

#include "toolkit/control.h"
#include "toolkit/dialog_template.h"

namespace zaro::tk {

class Dialog;

class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    virtual void onInit(Dialog& dialog) {}
    // A push button was clicked.
    virtual void onCommand(int controlId) {}
    // Esc, the close box or a WM_CLOSE: true lets the dialog end.
    virtual bool onClose() { return true; }
    // Enter that no control took: the default push button's action.
    virtual void onDefaultAction() {}
    // Messages sent or posted to the dialog itself.
    virtual std::optional<std::int64_t> onMessage(const Message& message) { return std::nullopt; }
    // The window has painted itself (its EXPOSE): called after every paint.
    virtual void onPainted() {}
};

class Dialog {
public:
    virtual ~Dialog() = default;

    virtual Control* control(int id) = 0;  // null when the template has no such control
    EditControl* edit(int id) { return dynamic_cast<EditControl*>(control(id)); }
    CustomControl* custom(int id) { return dynamic_cast<CustomControl*>(control(id)); }
    ComboBox* combo(int id) { return dynamic_cast<ComboBox*>(control(id)); }

    virtual void setCaption(std::string_view caption) = 0;
    virtual std::string caption() const = 0;
    virtual void show() = 0;              // modeless
    virtual int runModal() = 0;           // returns the value given to end()
    virtual void end(int result) = 0;     // closes the dialog; saves nothing by itself
    virtual bool isOpen() const = 0;
    virtual RECT windowRect() const = 0;  // screen pixels
    virtual void moveWindow(const RECT& rect) = 0;
    virtual DialogUnits dialogUnits() const = 0;
    // The brush the dialog's background is painted with.
    virtual void setBackgroundColor(COLORREF color) {}
    // Adds the icon resource `name` to the window's icons (call once for the
    // large and once for the small one). Unknown names are ignored.
    virtual void addIcon(std::string_view name) {}
    // A new custom-drawn child numbered `id` at `rect` (client pixels), with
    // a vertical scroll bar; it lives as long as the dialog. Null when the
    // number is taken or the toolkit makes no such child.
    virtual CustomControl* createCustomControl(int id, const RECT& rect) { return nullptr; }

    // Posted messages reach the handler after the current handler returns;
    // sent ones now.
    virtual void postMessage(const Message& message) = 0;
    virtual std::int64_t sendMessage(const Message& message) = 0;
};

}  // namespace zaro::tk
