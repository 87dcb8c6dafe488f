// The windowing toolkit: makes dialogs and fonts, and offers the process-wide
// facilities (clipboard, message boxes, screen metrics, cursor, key state).
#pragma once

#include <memory>
#include <string_view>

#include "toolkit/child_controls.h"
#include "toolkit/clipboard.h"
#include "toolkit/dialog.h"

namespace zaro::tk {

class Toolkit {
public:
    virtual ~Toolkit() = default;

    virtual std::unique_ptr<Dialog> createDialog(const DialogTemplate& tmpl, DialogHandler& handler) = 0;
    // The same, owned by `owner` (null: unowned): the dialog stays above its
    // owner, has no task-bar entry of its own and opens centred over it,
    // unless it is placed.
    virtual std::unique_ptr<Dialog> createOwnedDialog(const DialogTemplate& tmpl, DialogHandler& handler,
                                                      const Dialog* owner) {
        return createDialog(tmpl, handler);
    }
    virtual Clipboard& clipboard() = 0;
    // Caption and text in Windows-1252; type MB_ flags; returns an ID answer.
    virtual int messageBox(std::string_view caption, std::string_view text, std::uint32_t type) = 0;
    // The same, owned by `owner` (null: unowned). Implementations that
    // override the three-argument form bring this one in with a using.
    virtual int messageBox(const Dialog* owner, std::string_view caption, std::string_view text,
                           std::uint32_t type) {
        return messageBox(caption, text, type);
    }
    virtual int systemMetric(int index) const = 0;  // SM_ index
    virtual POINT cursorPos() const = 0;
    virtual void setCursorPos(POINT at) = 0;
    virtual bool isKeyDown(int virtualKey) const = 0;  // GetKeyState's high bit
    virtual int logPixelsY() const = 0;
    // Delivers the messages posted so far, now (PeekMessage and dispatch
    // until none is left).
    virtual void processPendingMessages() {}

    // A single-line edit or a drop-down list laid over `parent`'s client
    // area at `rect` (client pixels), with the control number `id` and the
    // window `style`; it offers WindowStyles. Its messages (keys, focus,
    // mouse) reach its message filter first; it is destroyed with the
    // pointer. Null where the toolkit cannot make one.
    virtual std::unique_ptr<EditControl> createChildEdit(CustomControl& parent, int id, const RECT& rect,
                                                         std::uint32_t style) {
        return nullptr;
    }
    virtual std::unique_ptr<ComboBox> createChildComboBox(CustomControl& parent, int id, const RECT& rect,
                                                          std::uint32_t style) {
        return nullptr;
    }
    // GetKeyState's low bit: the key's toggle (Insert, Caps Lock) is on.
    virtual bool isKeyToggled(int virtualKey) const { return false; }
    // The simple warning beep (MessageBeep(0xFFFFFFFF)).
    virtual void beep() {}
};

// VkKeyScan on a US keyboard: the virtual-key code of the key that types `c`
// in the low byte, 1 in the high byte when Shift is needed; -1 when no key
// types it.
int vkKeyScan(char c);
// The character a key types with or without Shift (the message loop's
// translation of a WM_KEYDOWN into a WM_CHAR); 0 when it types none.
char keyToChar(int virtualKey, bool shift);
// The keyboard is a US one with the Spanish letter ñ on the extra key
// beside the left Shift (VK_OEM_102), so that every character the users'
// keyboards type directly has a key here.
// MapVirtualKey(MAPVK_VK_TO_VSC): the set-1 scan code of a key; 0 for a key
// this keyboard does not have.
int scanCode(int virtualKey);

// The process's toolkit: the Qt one in the program, the in-memory one in tests.
Toolkit& toolkit();
void setToolkit(Toolkit* toolkit);

}  // namespace zaro::tk
