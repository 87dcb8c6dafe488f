// Shared number and text helpers: zero tests with a fixed tolerance, number
// to text conversions, formula evaluation and splitting text into pieces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/expression.h"
#include "util/value.h"

namespace zaro::util {

// |n| < 0.001.
bool esCero3(double n);
// |a − b| < 0.001; a difference of exactly 0.001 is neither equal nor different.
bool esIgual3(double a, double b);
// |a − b| > 0.001.
bool esDistinto3(double a, double b);
// |n| < 10^−decimals.
bool esCero(double n, int decimals);

// n as plain decimal text with "." as the decimal point and no blanks, the
// shortest text that reads back as n ("" for a number that is not finite).
std::string nTrimInterno(double n);
// "" for 0, else the decimal digits of n with a leading "-" when negative.
std::string cnTrim(std::int32_t n);

// n grouped in thousands ("." between groups, "," before `decimals`
// decimals), leading blanks off, padded on the left to `length` when length
// is not 0 (a longer text is not cut). Blanks (`length` of them) when n is
// zero at decimals + 1 places; "*" in every digit position from 10^12 on.
std::string cpNumero(double n, int length, int decimals);
// Like cpNumero, but a zero gives "0", or "0," and `decimals` zeros, unpadded.
std::string cpNumero0(double n, int length, int decimals);

// Evaluates a formula: {"N"|"C"|"D", value} for a number, text or date;
// {"U"} for a syntax error, an unknown name or function, a failed
// evaluation, or a value of any other type. Names are looked up in `names`
// (none are known when it is null).
ValueList evaluaCadena(std::string_view formula, const NameResolver* names = nullptr);

// The pieces of text between the occurrences of separator, in order (empty
// pieces included); no pieces at all for an empty text or one of blanks.
std::vector<std::string> adivPalabras(std::string_view text, std::string_view separator);

}  // namespace zaro::util
