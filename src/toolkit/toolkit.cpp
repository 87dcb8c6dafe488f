#include "toolkit/toolkit.h"

#include <stdexcept>

#include "toolkit/dialog_template.h"
#include "toolkit/font.h"

namespace zaro::tk {
namespace {
Toolkit* current = nullptr;

int mulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    const long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
    return static_cast<int>(q);
}
}  // namespace

Toolkit& toolkit() {
    if (!current) throw std::logic_error("no windowing toolkit installed");
    return *current;
}

void setToolkit(Toolkit* tk) { current = tk; }

namespace {
// The punctuation keys of a US keyboard: key, character without and with Shift.
struct PunctuationKey {
    int vk;
    char plain, shifted;
};
constexpr PunctuationKey kPunctuation[] = {
    {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";
constexpr int kShift = 0x100;
constexpr char kEnye = '\xF1', kCapitalEnye = '\xD1';  // ñ Ñ in Windows-1252

// Scan codes of the letters A..Z and of the keys that are not letters.
constexpr unsigned char kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
struct KeyScan {
    int vk;
    int scan;
};
constexpr KeyScan kKeyScans[] = {
    {VK_ESCAPE, 0x01},    {VK_OEM_MINUS, 0x0C}, {VK_OEM_PLUS, 0x0D},  {VK_BACK, 0x0E},     {VK_TAB, 0x0F},
    {VK_OEM_4, 0x1A},     {VK_OEM_6, 0x1B},     {VK_RETURN, 0x1C},    {VK_CONTROL, 0x1D},  {VK_OEM_1, 0x27},
    {VK_OEM_7, 0x28},     {VK_OEM_3, 0x29},     {VK_SHIFT, 0x2A},     {VK_OEM_5, 0x2B},    {VK_OEM_COMMA, 0x33},
    {VK_OEM_PERIOD, 0x34}, {VK_OEM_2, 0x35},    {VK_MULTIPLY, 0x37},  {VK_MENU, 0x38},     {VK_SPACE, 0x39},
    {VK_SUBTRACT, 0x4A},  {VK_ADD, 0x4E},       {VK_DECIMAL, 0x53},   {VK_OEM_102, 0x56},  {VK_F12, 0x58},
    {VK_F12 - 1, 0x57},   {VK_HOME, 0x47},      {VK_UP, 0x48},        {VK_PRIOR, 0x49},    {VK_LEFT, 0x4B},
    {VK_RIGHT, 0x4D},     {VK_END, 0x4F},       {VK_DOWN, 0x50},      {VK_NEXT, 0x51},     {VK_INSERT, 0x52},
    {VK_DELETE, 0x53},    {VK_DIVIDE, 0x35},
};
constexpr unsigned char kNumpadScan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
}  // namespace

int scanCode(int vk) {
    if (vk >= 'A' && vk <= 'Z') return kLetterScan[vk - 'A'];
    if (vk >= '1' && vk <= '9') return vk - '1' + 0x02;
    if (vk == '0') return 0x0B;
    if (vk >= VK_F1 && vk <= VK_F1 + 9) return 0x3B + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return kNumpadScan[vk - VK_NUMPAD0];
    for (const KeyScan& k : kKeyScans) {
        if (k.vk == vk) return k.scan;
    }
    return 0;
}

int vkKeyScan(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') return kShift | c;
    if (c >= '0' && c <= '9') return c;
    switch (c) {
    case ' ': return VK_SPACE;
    case '\b': return VK_BACK;
    case '\t': return VK_TAB;
    case '\r': return VK_RETURN;
    case 27: return VK_ESCAPE;
    case kEnye: return VK_OEM_102;
    case kCapitalEnye: return kShift | VK_OEM_102;
    default: break;
    }
    for (int d = 0; d < 10; ++d) {
        if (kShiftedDigits[d] == c) return kShift | ('0' + d);
    }
    for (const PunctuationKey& k : kPunctuation) {
        if (k.plain == c) return k.vk;
        if (k.shifted == c) return kShift | k.vk;
    }
    return -1;
}

char keyToChar(int vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : static_cast<char>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_102: return shift ? kCapitalEnye : kEnye;
    default: break;
    }
    for (const PunctuationKey& k : kPunctuation) {
        if (k.vk == vk) return shift ? k.shifted : k.plain;
    }
    return 0;
}

int pointsToPixels(int points, int dpi) { return mulDiv(points, dpi, 72); }

int DialogUnits::toPixelsX(int x) const { return mulDiv(x, baseWidth, 4); }
int DialogUnits::toPixelsY(int y) const { return mulDiv(y, baseHeight, 8); }

}  // namespace zaro::tk
