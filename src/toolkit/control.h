// Controls as the components see them: the child windows of a dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <memory>
#include <utility>
#include <vector>

#include "toolkit/canvas.h"
#include "toolkit/font.h"
#include "toolkit/types.h"

namespace zaro::tk {

// Every control: caption or text, font, visibility, enabled state, focus.
// Texts are Windows-1252.
class Control {
public:
    virtual ~Control() = default;

    virtual int id() const = 0;
    virtual std::string text() const = 0;
    virtual void setText(std::string_view text) = 0;
    virtual void setFont(FontHandle font) = 0;
    virtual void show(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void enable(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setFocus() = 0;
    virtual bool hasFocus() const = 0;
    // Position and size in the parent's client pixels.
    virtual RECT rect() const = 0;
    virtual void setRect(const RECT& rect) = 0;
    // Position and size in screen pixels; the parent's client pixels where
    // the toolkit has no screen.
    virtual RECT screenRect() const { return rect(); }

    // Messages to the control itself: a sent message is handled now and its
    // result returned; a posted one is handled after the current handler
    // returns. Edits and custom controls pass them to their filter or
    // handler first; controls that take no messages ignore them.
    virtual std::int64_t sendMessage(const Message& message) { return 0; }
    virtual void postMessage(const Message& message) {}
    // PeekMessage for this control alone: delivers now, in order, the
    // messages posted to it whose numbers are at most `lastMessage`, with
    // those their delivery posts (a key's character); others stay queued.
    virtual void deliverPosted(std::uint32_t lastMessage) {}
};

// Sees a control's key messages (WM_GETDLGCODE, WM_KEYDOWN, WM_CHAR), its
// focus changes (WM_SETFOCUS, WM_KILLFOCUS, which cannot be refused), its
// right button and double click (WM_RBUTTONDOWN, WM_LBUTTONDBLCLK) and the
// messages sent or posted to it, before the control's own handling. An
// answer consumes the message (the value is the message's result); an
// empty optional passes it on.
using MessageFilter = std::function<std::optional<std::int64_t>(const Message&)>;

// Sees every new text of an edit however it came (typed and passed on by
// the filter, pasted, dropped, set by code): the answer replaces it; an
// empty optional refuses a change the user made, while a text set by code
// is kept as set. The in-memory edit of the tests does not apply it.
using TextCheck = std::function<std::optional<std::string>(std::string_view text)>;

class EditControl : public Control {
public:
    // Selection as start and end offsets counted from 0; start == end is a
    // caret at that offset.
    virtual std::pair<int, int> selection() const = 0;
    virtual void setSelection(int start, int end) = 0;
    virtual void setOverwrite(bool on) = 0;
    virtual bool overwrite() const = 0;
    virtual void setUpperCase(bool on) = 0;
    // The read-only style (ES_READONLY): the user cannot change the text.
    virtual void setReadOnly(bool on) {}
    virtual bool isReadOnly() const { return false; }
    virtual void setMessageFilter(MessageFilter filter) = 0;
    virtual void setTextCheck(TextCheck check) {}
    // Called after the control has painted itself (the edit's EXPOSE hook).
    virtual void setPaintedHook(std::function<void()> hook) = 0;
};

class ComboBox : public Control {
public:
    virtual void setChoices(const std::vector<std::string>& choices) = 0;
    virtual int currentIndex() const = 0;  // 0-based; -1 when none
    virtual void setCurrentIndex(int index) = 0;
    virtual void setMessageFilter(MessageFilter filter) = 0;
};

// What a custom-drawn control tells its logic. Mouse positions are client
// pixels, y from the top edge; `keys` are MK_ flags.
class CustomControlHandler {
public:
    virtual ~CustomControlHandler() = default;
    virtual void onPaint(Canvas& canvas, const RECT& paintRect) = 0;
    virtual void onMouseDown(int button, POINT at, std::uint32_t keys) {}  // button 1 left, 2 right
    virtual void onMouseUp(int button, POINT at, std::uint32_t keys) {}
    virtual void onDoubleClick(int button, POINT at, std::uint32_t keys) {}
    virtual void onMouseMove(POINT at, std::uint32_t keys) {}
    virtual void onFocusChange(bool gained) {}
    virtual void onResize(int width, int height) {}
    // Raw messages: keys (WM_GETDLGCODE, WM_KEYDOWN, WM_CHAR), WM_MOUSEWHEEL
    // (wheel delta in the high word of wParam, as a signed 16-bit number),
    // WM_VSCROLL, private WM_USER messages. An answer consumes the message.
    virtual std::optional<std::int64_t> onMessage(const Message& message) { return std::nullopt; }
};

class CustomControl : public Control {
public:
    // The handler is called until it is replaced (null: none) or the dialog is
    // destroyed; a handler that goes first must detach itself.
    virtual void setHandler(CustomControlHandler* handler) = 0;
    virtual RECT clientRect() const = 0;
    virtual void invalidate(const RECT* rect = nullptr) = 0;  // null: the whole control
    virtual void updateNow() = 0;                             // paint what is invalid, now
    // A device context for drawing outside paint requests (drag feedback).
    virtual std::unique_ptr<Canvas> getCanvas() = 0;
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    virtual bool hasMouseCapture() const = 0;
    // The vertical scroll bar.
    virtual void showScrollBar(bool visible) = 0;
    virtual void setScrollRange(int min, int max) = 0;
    virtual void setScrollPos(int pos) = 0;
    virtual int scrollPos() const = 0;
};

}  // namespace zaro::tk
