// The process-wide currency pair and the conversions between its two
// currencies (by default pesetas and euros).
#pragma once

#include <string>

namespace zaro::util {

// Sets the pair: the first currency's name, the second's, and the rate
// (units of the first currency per unit of the second). Returns the rate.
// Before the first call both names are empty and the rate is 0.
double monedas(std::string nombre0, std::string nombre2, double cambio);

const std::string& nombreMoneda0();
const std::string& nombreMoneda2();
double cambioMonedas();

// An amount of the second currency in the first: n × rate, 0 decimals.
double euroPts(double n);
// An amount of the first currency in the second: n ÷ rate, 2 decimals; n
// unchanged when the rate is below 0.001 in absolute value.
double ptsEuro(double n);

}  // namespace zaro::util
