#include "util/currency.h"

#include <cmath>
#include <utility>

#include "util/number_format.h"

namespace zaro::util {
namespace {

struct CurrencyPair {
    std::string nombre0;
    std::string nombre2;
    double cambio = 0.0;
};

CurrencyPair& pair() {
    static CurrencyPair p;
    return p;
}

}  // namespace

double monedas(std::string nombre0, std::string nombre2, double cambio) {
    CurrencyPair& p = pair();
    p.nombre0 = std::move(nombre0);
    p.nombre2 = std::move(nombre2);
    p.cambio = cambio;
    return cambio;
}

const std::string& nombreMoneda0() { return pair().nombre0; }
const std::string& nombreMoneda2() { return pair().nombre2; }
double cambioMonedas() { return pair().cambio; }

double euroPts(double n) { return roundHalfAway(n * cambioMonedas(), 0); }

double ptsEuro(double n) {
    const double cambio = cambioMonedas();
    if (std::fabs(cambio) < 0.001) return n;
    return roundHalfAway(n / cambio, 2);
}

}  // namespace zaro::util
