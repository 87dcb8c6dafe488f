// Field values turned into what a grid cell shows, by display kind.
#pragma once

#include <string>

#include "util/value.h"

namespace zaro::grid {

// Display kinds of a field description.
constexpr int kKindText = 2;          // trailing blanks removed
constexpr int kKindNumber = 3;        // plain decimal text
constexpr int kKindWholeOrEmpty = 4;  // grouped whole number; empty below 0.001
constexpr int kKindWhole = 5;         // grouped whole number, zero too
constexpr int kKindWholeFixed = 6;    // as 4, always with the default picture
constexpr int kKindDate = 7;
constexpr int kKindOwner = 8;         // the owner computes the value
constexpr int kKindNumberOrEmpty = 9; // empty when exactly 0
constexpr int kKindDateOrEmpty = 10;  // empty for the empty date

// The picture the grid formats whole numbers with.
inline constexpr const char* kPicNumero = "999,999,999,999";

// x rounded to a whole number (halves away from zero), grouped in threes by
// the process-wide thousands separator, right-aligned in 15 characters; 15
// "*" when it does not fit.
std::string formatWholeGrouped(double x);

// The cell content of `value` under display kind `kind` (not kKindOwner).
// Kinds other than 2..10, and values of a type the kind does not expect,
// give the value unchanged.
util::Value cellContent(const util::Value& value, int kind);

// The text a cell shows for a content that is not a check box.
std::string cellText(const util::Value& content);

}  // namespace zaro::grid
