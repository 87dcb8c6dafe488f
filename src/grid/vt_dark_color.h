// Darkening a colour by a percentage, for the grid's lines.
#pragma once

#include "toolkit/types.h"

namespace zaro::grid {

// Each of red, green and blue multiplied by (100 - percent) / 100, rounded
// to the nearest integer with halves away from zero; the top byte is dropped.
tk::COLORREF vtDarkColor(tk::COLORREF color, int percent);

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
int mulDiv(int a, int b, int c);

}  // namespace zaro::grid
