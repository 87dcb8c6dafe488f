#include "toolkit/qt/qt_keys.h"

#include "toolkit/qt/qt_text.h"
#include "toolkit/types.h"

namespace zaro::tk::qt {
namespace {

struct KeyPair {
    int qt;
    int vk;
};

// Keys without a character of their own, and the Windows keys they are.
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},        {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Shift, VK_SHIFT},     {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
};

// Main-keyboard punctuation (US positions, as VkKeyScan gives them).
constexpr KeyPair kPunctuation[] = {
    {Qt::Key_Semicolon, VK_OEM_1},   {Qt::Key_Colon, VK_OEM_1},         {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},     {Qt::Key_Comma, VK_OEM_COMMA},     {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},   {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},         {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},   {Qt::Key_AsciiTilde, VK_OEM_3},    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},   {Qt::Key_Backslash, VK_OEM_5},     {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},   {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},    {Qt::Key_Asterisk, '8'},           {Qt::Key_Percent, '5'},
};

int keypadKey(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;  // whichever sign the layout gives it
    default: return 0;
    }
}

}  // namespace

KeyStroke keyStroke(const QKeyEvent& event) {
    const int key = event.key();
    KeyStroke k;
    const std::string text = toAnsi(event.text());
    if (text.size() == 1) k.character = text[0];
    if (k.character == 0x7F) k.character = 0;  // Delete types nothing on Windows

    if (event.modifiers() & Qt::KeypadModifier) {
        k.virtualKey = keypadKey(key);
        if (k.virtualKey == VK_DECIMAL) k.character = '.';
        if (k.virtualKey != 0) return k;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        k.virtualKey = 'A' + (key - Qt::Key_A);
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        k.virtualKey = '0' + (key - Qt::Key_0);
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        k.virtualKey = VK_F1 + (key - Qt::Key_F1);
    } else {
        for (const KeyPair& p : kNamedKeys) {
            if (p.qt == key) k.virtualKey = p.vk;
        }
        for (const KeyPair& p : kPunctuation) {
            if (p.qt == key) k.virtualKey = p.vk;
        }
    }
    if (k.virtualKey == VK_TAB && k.character == 0) k.character = '\t';  // Backtab
    // Ctrl with a letter types its control character (Ctrl+C is 3, Ctrl+V
    // 22), as the message loop's translation does, whatever text Qt gives.
    if (k.virtualKey >= 'A' && k.virtualKey <= 'Z' && (event.modifiers() & Qt::ControlModifier) &&
        !(event.modifiers() & Qt::AltModifier))
        k.character = static_cast<char>(k.virtualKey - 'A' + 1);
    return k;
}

int qtKey(int vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + (vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
    for (const KeyPair& p : kNamedKeys) {
        if (p.vk == vk) return p.qt;
    }
    return Qt::Key_unknown;
}

std::uint32_t mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    std::uint32_t keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

}  // namespace zaro::tk::qt
