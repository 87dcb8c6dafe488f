// JGride's debugging aids: XMCOLUMNAS shows the columns with XM, DBG
// collects records of a value and the call stack that produced it.
#include <string>

#include "grid/debug_aids.h"
#include "grid/jgride.h"
#include "grid/vt_dark_color.h"

namespace zaro::grid {

void JGride::xmColumnas() const {
    const int t = tam10X();
    std::string text;
    for (const GridColumn& c : aCols_) {
        // The width in tenths of the ten-character sample, as the layout store counts it.
        text += c.caption + " " + std::to_string(mulDiv(c.width, 10, t)) + "\r\n";
    }
    xmWithStack(util::Value(text), {}, callStackHere(1));
}

void JGride::dbg(const util::Value& value, const util::Value& data) {
    if (!aDepuracion_) aDepuracion_.emplace();
    aDepuracion_->push_back(DebugRecord{dbgText(value, callStackHere(1)), data});
}

}  // namespace zaro::grid
