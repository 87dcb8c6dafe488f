// Text to value under a picture: what a masked edit's text means as a text,
// number, date or logical.
#pragma once

#include <string_view>

#include "util/value.h"

namespace zaro::edit {

// `type` is a type letter ("C", "N", "D", "L", any case), optionally
// followed by "0" for a nullable conversion: then an empty text gives nil
// ("C0": the empty text) instead of a zero value. Any other letter gives
// nil. Never fails:
// - "N": the digits at the template's digit positions, aligned at the
//   decimal point (the process-wide decimal separator in the text, "." in
//   the template); "-" makes it negative, and so do a trailing "DB" with
//   "@X" and parentheses with "@("; "@C" drops a trailing "CR"; "@D" reads
//   a date-shaped text as the number of its day, month and year digits.
// - "C": the text as it is; with "@R" only its characters at edit positions.
// - "L": true when the letter (at position 1, or with "@R" at the first "Y"
//   or "L" position) or the whole text without a template is a true-word.
// - "D": the text read under the date format (day/month/year with "@E");
//   the empty date when it does not read.
util::Value textToValue(std::string_view text, std::string_view picture, std::string_view type);

}  // namespace zaro::edit
