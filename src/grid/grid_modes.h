// The grid's numbered modes as types: what a refresh re-reads, where a
// record jump goes, and where the cursor goes after a cell editor closes.
// The values are the numbers owners and the editors' closing message use.
#pragma once

#include <cstdint>

namespace zaro::grid {

// What REFRESH (and ACTUALIZA) re-reads after the owner changed the data.
enum class RefreshKind : int {
    kCurrentRecord = 1,  // the current record changed in place: re-read it only
    kAll = 2,            // rebuild the page and the cache
    kFollowSource = 3,   // the owner moved the source: show its record as current
};

// MOVEPTR: a line or a jump to either end of the source.
enum class PointerMove : int {
    kLineUp = 1,
    kLineDown = 2,
    kFirst = 3,
    kLast = 4,
};

// DIREDICION: the move after a cell editor closes. It travels as the
// lParam of the editor's closing message, so any other number can arrive;
// those mean no move.
enum class EditDirection : std::int16_t {
    kNone = 0,
    kUp = 1,
    kDown = 2,
    kNextCell = 3,
    kPreviousCell = 4,
    kToField = 5,      // to the column of the field set by dirEdicionSaltaA
    kDownToField = 6,  // one row down, to that column
};

}  // namespace zaro::grid
