// What the calculator asks of the tape grid that shows its tape table.
#pragma once

#include "grid/grid_modes.h"

namespace zaro::calc {

class TapeView {
public:
    virtual ~TapeView() = default;
    // Shows the end of the tape: the last rows, the newest one current.
    virtual void ponBien() = 0;
    // Re-reads the rows from the tape table.
    virtual void refresh(grid::RefreshKind mode) = 0;
};

}  // namespace zaro::calc
