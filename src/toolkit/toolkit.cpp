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
}  // namespace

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
