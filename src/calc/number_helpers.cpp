#include "calc/number_helpers.h"

#include "util/currency.h"
#include "util/number_helpers.h"

namespace zaro::calc {

std::string nombreMoneda0() { return util::nombreMoneda0(); }
std::string nombreMoneda2() { return util::nombreMoneda2(); }
double euroPts(double amount) { return util::euroPts(amount); }
double ptsEuro(double amount) { return util::ptsEuro(amount); }
util::Value evaluaCadena(std::string_view text) { return util::Value::makeList(util::evaluaCadena(text)); }

}  // namespace zaro::calc
