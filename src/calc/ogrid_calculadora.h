// OGridCalculadora: the calculator's tape grid, a JGride over the tape table
// that always shows the end of the tape.
#pragma once

#include "calc/tape_view.h"
#include "grid/jgride.h"
#include "table/jtabla.h"

namespace zaro::calc {

class OGridCalculadora : public grid::JGride, public TapeView {
public:
    static constexpr int kTamFila = 18;  // row height at 96 dots per inch

    // Takes the control over; `owner` answers the grid's questions.
    OGridCalculadora(tk::CustomControl& control, grid::GridOwner& owner);

    // The tape's configuration: fields, columns, colours, font, row height,
    // the keys handed to the owner; then the size and the end of the tape.
    // Pixel figures are for 96 dots per inch and grow with the screen's.
    void configura(table::JTabla& cinta);

    // TapeView.
    void ponBien() override;
    void refresh(grid::RefreshKind mode) override { grid::JGride::refresh(mode); }
};

}  // namespace zaro::calc
