// Qt keys and mouse state in the Windows vocabulary.
#pragma once

#include <QKeyEvent>
#include <cstdint>

namespace zaro::tk::qt {

struct KeyStroke {
    int virtualKey = 0;  // 0: no key the components know
    char character = 0;  // the WM_CHAR it types (Windows-1252); 0: none
};

// The virtual-key code and the character of a key press. The numeric keypad
// gives VK_NUMPAD0..9, VK_ADD, VK_SUBTRACT, VK_MULTIPLY, VK_DIVIDE with the
// same characters as the main keys, its Enter VK_RETURN, and its decimal key
// VK_DECIMAL with '.'.
KeyStroke keyStroke(const QKeyEvent& event);
// The Qt key of a virtual-key code, for the edit's own handling of messages
// that do not come from Qt (posted keys); Qt::Key_unknown when none.
int qtKey(int virtualKey);

// MK_ flags of the buttons held and of Shift and Ctrl.
std::uint32_t mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

}  // namespace zaro::tk::qt
