// The shared number helpers the calculator uses: the currency pair and its
// conversions, and the evaluation of formula text.
#pragma once

#include <string>
#include <string_view>

#include "util/value.h"

namespace zaro::calc {

// NOMBREMONEDA0 and NOMBREMONEDA2, the captions of the two currency buttons.
std::string nombreMoneda0();
std::string nombreMoneda2();
// An amount of the second currency in the first (rounded to 0 decimals).
double euroPts(double amount);
// An amount of the first currency in the second (rounded to 2 decimals).
double ptsEuro(double amount);
// {"N", number}, {"C", text} or {"D", date}; {"U"} for anything else.
util::Value evaluaCadena(std::string_view text);

}  // namespace zaro::calc
