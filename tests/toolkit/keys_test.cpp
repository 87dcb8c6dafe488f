/*
 * These tests cover keyboard and dialog-unit helpers for a US layout. vkKeyScan maps a character
 * to its virtual key, sets 0x100 when Shift is needed, and returns -1 when no key types the
 * character. keyToChar takes the low byte and the shift flag and reverses that mapping. It returns
 * 0 for keys that type nothing. scanCode gives each key's hardware code, and 0 for an unknown key.
 * DialogUnits converts each coordinate and size separately, rounding halves away from zero.
 */
#include <gtest/gtest.h>

#include "toolkit/dialog_template.h"
#include "toolkit/toolkit.h"

namespace zaro::tk {
namespace {

// Each case pairs a character with its expected result, for example '*' becomes Shift plus the '8'
// key, 0x100 | '8'.
TEST(VkKeyScan, KeysAndShiftOfAUsKeyboard) {
    const struct {
        char c;
        int expected;
    } cases[] = {{'a', 'A'},          {'A', 0x100 | 'A'}, {'7', '7'},           {'*', 0x100 | '8'},
                 {'%', 0x100 | '5'},  {'+', 0x100 | VK_OEM_PLUS}, {'=', VK_OEM_PLUS}, {',', VK_OEM_COMMA},
                 {'.', VK_OEM_PERIOD}, {'-', VK_OEM_MINUS}, {'/', VK_OEM_2},     {' ', VK_SPACE},
                 {'\r', VK_RETURN},   {27, VK_ESCAPE},    {'\xF1', VK_OEM_102}, {'\xD1', 0x100 | VK_OEM_102},
                 {'\xE1', -1},         {'\x01', -1}};
    // The failure message prints the character as an unsigned number, so high bytes show as 128 to
    // 255.
    for (const auto& c : cases) EXPECT_EQ(vkKeyScan(c.c), c.expected) << int(static_cast<unsigned char>(c.c));
}

TEST(VkKeyScan, KeyToCharUndoesIt) {
    // Every printable ASCII character, 32 to 126, must have a key, and its key plus shift flag
    // must give the same character back.
    for (int i = 32; i < 127; ++i) {
        const char c = static_cast<char>(i);
        const int vk = vkKeyScan(c);
        ASSERT_NE(vk, -1) << c;
        EXPECT_EQ(keyToChar(vk & 0xFF, (vk & 0x100) != 0), c) << c;
    }
    for (const char c : {'\xF1', '\xD1'}) {
        const int vk = vkKeyScan(c);
        EXPECT_EQ(keyToChar(vk & 0xFF, (vk & 0x100) != 0), c);
    }
    // Numeric keypad keys type their digit or point; function and arrow keys type nothing, even
    // with Shift.
    EXPECT_EQ(keyToChar(VK_NUMPAD0 + 4, false), '4');
    EXPECT_EQ(keyToChar(VK_DECIMAL, false), '.');
    EXPECT_EQ(keyToChar(VK_F2, false), 0);
    EXPECT_EQ(keyToChar(VK_LEFT, true), 0);
}

TEST(VkKeyScan, ScanCodesOfTheKeys) {
    const struct {
        int vk, scan;
    } cases[] = {{'A', 0x1E}, {'Q', 0x10}, {'Z', 0x2C}, {'1', 0x02}, {'0', 0x0B},     {VK_SPACE, 0x39},
                 {VK_RETURN, 0x1C}, {VK_ESCAPE, 0x01}, {VK_OEM_COMMA, 0x33}, {VK_OEM_102, 0x56},
                 {VK_F2, 0x3C}, {VK_NUMPAD0 + 7, 0x47}, {0xFF, 0}};
    for (const auto& c : cases) EXPECT_EQ(scanCode(c.vk), c.scan) << c.vk;
    // Every printable character's key must have a real scan code, not the 0 returned for the
    // unknown key 0xFF.
    for (int i = 32; i < 127; ++i) EXPECT_NE(scanCode(vkKeyScan(static_cast<char>(i)) & 0xFF), 0) << char(i);
}

TEST(DialogUnits, PositionAndSizeAreConvertedEachOnItsOwn) {
    const DialogUnits u{6, 13};
    // Y uses baseHeight / 8: 105 * 13 / 8 = 170.625, which rounds to 171.
    EXPECT_EQ(u.toPixelsY(105), 171);  // 170.625 rounded
    // X uses baseWidth / 4: 279 * 6 / 4 = 418.5.
    EXPECT_EQ(u.toPixelsX(279), 419);  // 418.5 rounds away from zero
    // Top is 124 * 13 / 8 = 201.5, giving 202. Width is 43 * 6 / 4 = 64.5, giving 65. Height is 21
    // * 13 / 8 = 34.125, giving 34.
    EXPECT_EQ(u.toPixels(279, 124, 43, 21), (RECT{419, 202, 419 + 65, 202 + 34}));
    // Edges converted as sums would differ by a pixel here.
    EXPECT_NE(u.toPixelsX(279 + 43), 419 + 65);
}

}  // namespace
}  // namespace zaro::tk
