// The memory keys and the currency keys: they leave their result in the
// memory or in the entry line and write no tape rows.
#include "calc/calcu.h"
#include "calc/number_helpers.h"
#include "resources/calcu_ids.h"
#include "util/number_format.h"

namespace zaro::calc {

void Calcu::memoria(util::Symbol key) {
    const std::string& name = key.name();
    if (name == "MR") {
        setEntryText(val2Str(toAmount(valorMemoria_)));
        entrada_->hardReset();
        return;
    }
    if (name == "MC") {
        valorMemoria_ = 0.0;
    } else {
        double v = util::textToNumber(entryText());
        if (esCero(v)) v = static_cast<double>(valorTotal_);
        if (name == "MMAS") valorMemoria_ += v;
        else if (name == "MMENOS") valorMemoria_ -= v;
    }
    ponMemoria();
}

void Calcu::ponMemoria() {
    setControlText(resources::calcu::kMemoria, (esCero(valorMemoria_) ? std::string() : val2Str(toAmount(valorMemoria_))) + " ");
}

void Calcu::convMoneda(bool toFirstCurrency) {
    double v = util::textToNumber(entryText());
    if (esCero(v)) v = util::textToNumber(textoTotal_);
    if (esCero(v)) v = util::textToNumber(textoImporte_);
    if (esCero(v)) return;
    const double converted = toFirstCurrency ? euroPts(v) : ptsEuro(v);
    setEntryText(val2Str(toAmount(converted)));
    entrada_->hardReset();
}

}  // namespace zaro::calc
