// The run-time's conversions between numbers and text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zaro::util {

// x right-aligned in a field of `width` characters with `decimals` decimals
// (0 or more) and the process-wide decimal separator, no thousands separator.
// Halves round away from zero on the shortest decimal form of x, so 2.675 with
// two decimals gives 2,68. A number that does not fit, or is not finite, gives
// `width` "*" characters. A zero result never shows a minus sign.
std::string formatNumber(double x, int width, int decimals);

// x rounded to `decimals` decimals by the same rule, as a number.
double roundHalfAway(double x, int decimals);

// Reads a number from text: leading blanks, an optional sign, digits and one
// decimal sign ("," and "." alike); reading stops at the first other
// character. A text that holds no number gives 0. No thousands separators.
double textToNumber(std::string_view text);
// The number a text starts with, as plain text for std::from_chars: leading
// blanks skipped, an optional sign, digits and one decimal sign ("," and "."
// alike, given as "."); nullopt when the text holds no digit.
std::optional<std::string> numberTextOf(std::string_view text);

}  // namespace zaro::util
