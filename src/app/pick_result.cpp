#include "app/pick_result.h"

namespace zaro::app {

util::Value& grResultado() {
    static util::Value value;
    return value;
}

util::Value grLimpia() {
    grResultado() = util::Value::makeList({util::Value(0)});
    return grResultado();
}

bool grConDatos() {
    const util::List& items = grResultado().list();
    if (!items || items->empty()) return false;
    const util::Value& first = items->front();
    const bool firstIsZero = first.isNumber() && first.number() == 0.0;
    return !firstIsZero || items->size() > 1;
}

}  // namespace zaro::app
