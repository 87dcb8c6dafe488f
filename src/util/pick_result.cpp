/*
 * Keeps one process-wide Value, created on first use inside grResultado. grLimpia resets it and
 * grConDatos inspects it.
 */
#include "util/pick_result.h"

namespace zaro::util {

Value& grResultado() {
    static Value value;
    return value;
}

Value grLimpia() {
    grResultado() = Value::makeList({Value(0)});
    return grResultado();
}

bool grConDatos() {
    const List& items = grResultado().list();
    if (!items || items->empty()) return false;
    const Value& first = items->front();
    const bool firstIsZero = first.isNumber() && first.number() == 0.0;
    // {0} counts as no data, while {5} and {0, x} count as data.
    return !firstIsZero || items->size() > 1;
}

}  // namespace zaro::util
