// Darkening a colour by a percentage, for the grid's lines.
#pragma once

#include "toolkit/types.h"

namespace zaro::grid {

// Each of red, green and blue multiplied by (100 - percent) / 100, rounded
// to the nearest integer with halves away from zero; the top byte is dropped.
tk::COLORREF vtDarkColor(tk::COLORREF color, int percent);

// How much darker than the background the separator lines are: a new grid
// takes the first amount, a later change of background the second; grid
// owners may rely on either shade, so both are kept.
inline constexpr int kLineDarkening = 35;
inline constexpr int kLineDarkeningOnNewBackground = 30;

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
int mulDiv(int a, int b, int c);

}  // namespace zaro::grid
