// Amount: the number type of the calculator's amounts and totals, and its
// conversions to and from text.
#pragma once

#include <limits>
#include <string>
#include <string_view>

namespace zaro::calc {

// Why long double: the display holds up to 17 digits (18 characters less the
// decimal comma), and a double keeps only 15 to 17 significant digits, so a
// quotient such as 1000000 / 3 lost its last digit. The x86-64 extended type
// keeps 19 (64-bit significand), enough for every digit the display shows,
// and costs no library: a decimal type would also make 0,1 + 0,2 exact, but
// the texts already come out right, because every amount and total is shown
// through a rounding to at most 12 decimals of its shortest decimal form.
using Amount = long double;
static_assert(std::numeric_limits<Amount>::digits >= 64, "amounts need at least 19 significant digits");

// x right-aligned in a field of `width` characters with `decimals` decimals
// and "," as the decimal sign, no thousands separator. Halves round away from
// zero on the shortest decimal form of x. A number that does not fit, or is
// not finite, gives `width` "*" characters. Zero never shows a minus sign.
std::string formatAmount(Amount x, int width, int decimals);

// A double as the amount its shortest decimal form reads as, so that 2,675
// kept in a double is 2,675 here too, and rounds to 2,68.
Amount toAmount(double x);

// Reads an amount: leading blanks, an optional sign, digits and one decimal
// sign ("," and "." alike); reading stops at the first other character. A
// text that holds no number, or one out of range, gives 0.
Amount amountFromText(std::string_view text);

}  // namespace zaro::calc
