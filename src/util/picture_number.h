// Numbers formatted under a numeric picture template such as "999,999.99".
#pragma once

#include <string>
#include <string_view>

#include "util/settings.h"

namespace zaro::util {

// In the template "9" and "#" are digit positions, the first "." is the
// decimal position and "," a thousands position; any other character is a
// literal kept at its place. The result is as long as the template: the
// number is rounded (halves away from zero) to the digit positions after the
// ".", its decimal point falls on the "." (or just after the template when
// it has none), unused leading positions are blank, a thousands separator
// stands only between digits and a negative number shows "-" just before its
// first digit. In the output "." becomes `seps.decimal` and "," becomes
// `seps.thousands`. A number that does not fit, or is not finite, shows "*"
// in every digit and thousands position.
std::string formatPictureNumber(double x, std::string_view picture, NumberSeparators seps);
// The same with the process-wide separators.
std::string formatPictureNumber(double x, std::string_view picture);

}  // namespace zaro::util
