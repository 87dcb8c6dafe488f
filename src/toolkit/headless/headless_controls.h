// In-memory controls: they keep their state in members so that tests can
// read and drive them without a screen.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/dialog_template.h"

namespace zaro::tk::headless {

class HeadlessDialog;

// A key press as Windows delivers it to a control through `deliver`:
// WM_GETDLGCODE, WM_KEYDOWN, then WM_CHAR with `ch` unless consumed. Returns
// false when the dialog gets the key (Enter, Esc, Tab not wanted by the control).
bool deliverKeyPress(const std::function<std::optional<std::int64_t>(const Message&)>& deliver, int virtualKey,
                     char ch);

template <class Base>
class ControlState : public Base {
public:
    ControlState(HeadlessDialog& owner, const ControlTemplate& t)
        : owner_(owner), id_(t.id), text_(t.caption), visible_((t.style & WS_VISIBLE) != 0),
          enabled_((t.style & WS_DISABLED) == 0) {}

    int id() const override { return id_; }
    std::string text() const override { return text_; }
    void setText(std::string_view text) override { text_ = std::string(text); }
    void setFont(FontHandle font) override { font_ = std::move(font); }
    void show(bool visible) override { visible_ = visible; }
    bool isVisible() const override { return visible_; }
    void enable(bool enabled) override { enabled_ = enabled; }
    bool isEnabled() const override { return enabled_; }
    void setFocus() override;
    bool hasFocus() const override;
    RECT rect() const override { return rect_; }
    void setRect(const RECT& rect) override { rect_ = rect; }

    const FontHandle& font() const { return font_; }
    HeadlessDialog& dialog() const { return owner_; }

protected:
    // Expires with the control, so that messages posted to it are dropped.
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    HeadlessDialog& owner_;
    int id_;
    std::string text_;
    bool visible_;
    bool enabled_;
    FontHandle font_;
    RECT rect_;
};

class HeadlessStatic : public ControlState<Control> {
public:
    using ControlState::ControlState;
};

// A single-line edit with the platform's usual handling of characters,
// Backspace, Delete and the caret keys after its message filter.
class HeadlessEdit : public ControlState<EditControl> {
public:
    using ControlState::ControlState;

    void setText(std::string_view text) override;
    std::pair<int, int> selection() const override { return {selStart_, selEnd_}; }
    void setSelection(int start, int end) override;
    void setOverwrite(bool on) override { overwrite_ = on; }
    bool overwrite() const override { return overwrite_; }
    void setUpperCase(bool on) override { upperCase_ = on; }
    void setReadOnly(bool on) override { readOnly_ = on; }
    bool isReadOnly() const override { return readOnly_; }
    void setMessageFilter(MessageFilter filter) override { filter_ = std::move(filter); }
    void setPaintedHook(std::function<void()> hook) override { painted_ = std::move(hook); }
    // Sent messages go through the filter, then the edit's handling. A
    // posted WM_KEYDOWN is followed by the WM_CHAR its key types (without
    // Shift) unless the WM_KEYDOWN was consumed.
    std::int64_t sendMessage(const Message& message) override { return deliver(message).value_or(0); }
    void postMessage(const Message& message) override;
    void deliverPosted(std::uint32_t lastMessage) override;

    // A key press as Windows delivers it: WM_GETDLGCODE, WM_KEYDOWN, then
    // WM_CHAR with `ch` unless consumed. Returns false when the dialog gets
    // the key (Enter, Esc, Tab not wanted by the control).
    bool pressKey(int virtualKey, char ch = 0);
    void typeText(std::string_view text);  // WM_CHAR per character
    // Taking the focus sends WM_SETFOCUS when the edit did not have it.
    void setFocus() override;
    void loseFocus();    // WM_KILLFOCUS; the dialog's focus goes nowhere
    void rightClick();   // WM_RBUTTONDOWN: nothing of the edit's own
    void doubleClick();  // WM_LBUTTONDBLCLK: the edit selects all
    std::optional<std::int64_t> deliver(const Message& m);  // through the filter, then default handling
    void paint();  // runs the painted hook

private:
    void defaultHandling(const Message& m);
    MessageFilter filter_;
    std::function<void()> painted_;
    int selStart_ = 0, selEnd_ = 0;
    bool overwrite_ = false;
    bool upperCase_ = false;
    bool readOnly_ = false;
};

class HeadlessButton : public ControlState<Control> {
public:
    using ControlState::ControlState;
    void click();  // the dialog handler's onCommand, when enabled
};

}  // namespace zaro::tk::headless
