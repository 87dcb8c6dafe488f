// An in-memory dialog built from a template, and the in-memory toolkit.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/headless/headless_controls.h"
#include "toolkit/toolkit.h"

namespace zaro::tk::headless {

class HeadlessDialog : public Dialog {
public:
    HeadlessDialog(const DialogTemplate& tmpl, DialogHandler& handler);

    Control* control(int id) override;
    void setCaption(std::string_view caption) override { caption_ = std::string(caption); }
    std::string caption() const override { return caption_; }
    void show() override;
    int runModal() override;
    void end(int result) override;
    bool isOpen() const override { return open_; }
    RECT windowRect() const override { return windowRect_; }
    void moveWindow(const RECT& rect) override { windowRect_ = rect; }
    DialogUnits dialogUnits() const override { return DialogUnits{}; }
    void setBackgroundColor(COLORREF color) override { backgroundColor_ = color; }
    void addIcon(std::string_view name) override { icons_.emplace_back(name); }
    void postMessage(const Message& message) override;
    std::int64_t sendMessage(const Message& message) override;

    // Test drivers.
    void drainPosted();          // delivers every posted message (the process's queue) in order
    COLORREF backgroundColor() const { return backgroundColor_; }
    const std::vector<std::string>& icons() const { return icons_; }  // the template's, then those added
    bool pressEscape();          // the dialog's Esc: onClose, then end when allowed
    void closeBox() { pressEscape(); }
    void paint() { handler_.onPainted(); }  // the window's paint
    int result() const { return result_; }
    Control* focused() const { return focused_; }
    void setFocused(Control* c) { focused_ = c; }
    DialogHandler& handler() { return handler_; }
    template <class T>
    T* as(int id) { return dynamic_cast<T*>(control(id)); }

    // Adds a control that the template does not make (a custom control).
    void addControl(std::unique_ptr<Control> c);

private:
    DialogHandler& handler_;
    std::string caption_;
    std::map<int, std::unique_ptr<Control>> controls_;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    COLORREF backgroundColor_;
    std::vector<std::string> icons_;
    Control* focused_ = nullptr;
    RECT windowRect_;
    bool open_ = false;
    bool initialised_ = false;
    int result_ = 0;
};

class HeadlessClipboard : public Clipboard {
public:
    void setText(std::string_view ansi) override { text_ = std::string(ansi); }
    std::string text() const override { return text_; }

private:
    std::string text_;
};

// Message boxes answer from a script (when the script is empty: IDYES for
// yes/no questions, IDOK otherwise) and are recorded with their owner.
class HeadlessToolkit : public Toolkit {
public:
    struct ShownBox {
        std::string caption, text;
        std::uint32_t type;
        const Dialog* owner = nullptr;
    };
    using Toolkit::messageBox;

    std::unique_ptr<Dialog> createDialog(const DialogTemplate& tmpl, DialogHandler& handler) override;
    Clipboard& clipboard() override { return clipboard_; }
    int messageBox(std::string_view caption, std::string_view text, std::uint32_t type) override;
    int messageBox(const Dialog* owner, std::string_view caption, std::string_view text,
                   std::uint32_t type) override;
    int systemMetric(int index) const override;
    POINT cursorPos() const override { return cursor_; }
    void setCursorPos(POINT at) override { cursor_ = at; }
    bool isKeyDown(int virtualKey) const override { return keysDown.count(virtualKey) != 0; }
    int logPixelsY() const override { return 96; }
    void processPendingMessages() override;
    std::unique_ptr<EditControl> createChildEdit(CustomControl& parent, int id, const RECT& rect,
                                                 std::uint32_t style) override;
    std::unique_ptr<ComboBox> createChildComboBox(CustomControl& parent, int id, const RECT& rect,
                                                  std::uint32_t style) override;
    bool isKeyToggled(int virtualKey) const override { return keysToggled.count(virtualKey) != 0; }
    void beep() override { ++beeps; }

    std::set<int> keysToggled;       // keys whose toggle is on (VK_INSERT)
    int beeps = 0;                   // warning beeps so far
    std::deque<int> answers;         // next message-box answers
    std::vector<ShownBox> shown;     // every message box, in order
    std::map<int, bool> keysDown;   // keys held down
    std::map<int, int> metrics;      // overrides of systemMetric

private:
    HeadlessClipboard clipboard_;
    POINT cursor_;
};

}  // namespace zaro::tk::headless
