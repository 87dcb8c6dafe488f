// Key sequences run both on the in-memory edit and on a real Qt edit: a key
// (a character, or a virtual key when `ch` is 0) and the buffer and caret
// expected after it.
#pragma once

#include <vector>

#include "toolkit/types.h"

namespace zaro::edit::test {

struct KeyStep {
    char ch;
    int vk;
    const char* buffer;
    int caret;
};

// Template 999,999.99 with "," as decimal and "." as thousands separator,
// insert mode, starting from "       ,00" with the caret at 8.
inline std::vector<KeyStep> numberEntryKeys() {
    return {
        {'5', 0, "      5,00", 8},
        {'3', 0, "     53,00", 8},
        {'4', 0, "    534,00", 8},
        {'1', 0, "  5.341,00", 8},
        {',', 0, "  5.341,00", 9},
        {'2', 0, "  5.341,20", 10},
        {'5', 0, "  5.341,25", 11},
        {'9', 0, "  5.341,25", 11},
        {'-', 0, " -5.341,25", 11},
        {'-', 0, "  5.341,25", 11},
        {'+', 0, "  5.341,25", 11},
        {0, tk::VK_LEFT, "  5.341,25", 10},
        {0, tk::VK_LEFT, "  5.341,25", 9},
        {0, tk::VK_LEFT, "  5.341,25", 8},
        {0, tk::VK_BACK, "    534,25", 8},
        {0, tk::VK_HOME, "    534,25", 5},
        {0, tk::VK_RIGHT, "    534,25", 6},
        {0, tk::VK_END, "    534,25", 11},
        {0, tk::VK_BACK, "    534,20", 10},
        {0, tk::VK_DELETE, "    534,20", 10},
        {'-', 0, "   -534,20", 10},
        {'7', 0, "   -534,27", 11},
    };
}

}  // namespace zaro::edit::test
