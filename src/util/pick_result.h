// The pick-result register GR_RESULTADO: the value or values that the last
// pick (list dialog, parameter lookup) produced.
#pragma once

#include "util/value.h"

namespace zaro::util {

// Nil until the first clear or pick.
Value& grResultado();
// Clears the register to the one-element list {0} and returns it.
Value grLimpia();
// True when the register is a non-empty list whose first element is not the
// number 0, or that has more than one element.
bool grConDatos();

}  // namespace zaro::util
