#include "calc/ogrid_calculadora.h"

#include <algorithm>

#include "toolkit/toolkit.h"

namespace zaro::calc {
namespace {

// A pixel figure given for 96 dots per inch, at the screen's resolution.
int scaled(int pixels) {
    const int dpi = tk::toolkit().logPixelsY();
    return dpi > 0 ? (pixels * dpi + 48) / 96 : pixels;
}

}  // namespace

OGridCalculadora::OGridCalculadora(tk::CustomControl& control, grid::GridOwner& owner)
    : grid::JGride(control, owner, util::Symbol("HISTORICO")) {}

void OGridCalculadora::configura(table::JTabla& cinta) {
    constexpr int kCharWidth = 7;  // average character of the 8-point bold font
    const tk::COLORREF dark = tk::rgb(28, 12, 12);
    std::vector<grid::GridField> fields{
        {util::Symbol("OPERACION"), 2, scaled(10 * kCharWidth), "Op.", grid::kAlignCenter, 0, util::Value(), std::nullopt, std::nullopt},
        {util::Symbol("IMPORTE"), 2, scaled(20 * kCharWidth), "Importe", grid::kAlignRight, 0, util::Value(), std::nullopt,
         std::nullopt},
        {util::Symbol("TOTAL"), 2, scaled(20 * kCharWidth), "Total", grid::kAlignRight, 0, util::Value(), dark,
         tk::rgb(226, 230, 226)},
    };
    setup(&cinta, std::move(fields), {{2, scaled(134)}, {1, scaled(24)}, {3, scaled(134)}});
    ponBien();
    siEditableAutomatico();
    setSiEditable(false);
    setSiScroll(true);
    setSiTamColumnas(false);
    setSiMovColumnas(false);
    setTamCabecera(0);
    setTamFila(scaled(kTamFila));
    setSiPreguntaColor(true);
    setColorFondoCa(tk::rgb(239, 241, 239));
    setColorTextoCa(dark);
    setColorLineas(tk::rgb(150, 171, 171));
    assignFont("MS Sans Serif", 8, true, false);
    setupSize();
    setATeclasControl({113, 114, 115, 116, 117});
    // The first ponBien found painting still off; now the grid can read.
    ponBien();
}

void OGridCalculadora::ponBien() {
    util::DataSource* source = servidor();
    if (!source) return;
    const std::int64_t n = source->recCount();
    cache_.reset();
    filasLeidas_ = 0;
    // A page read before and not painted yet is dropped with the cache: the
    // end of the tape is read now, so the tape never shows stale rows.
    siLeyendo_ = false;
    readPage(std::max<std::int64_t>(1, n - 8), n);
    filaActual_ = 11;
    invalidateAll();
}

}  // namespace zaro::calc
