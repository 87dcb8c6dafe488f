// What a grid cell editor tells its grid when the user leaves the cell: the
// private message WM_USER + 222, posted to the grid, with whether to keep
// the edited value and where to go next.
#pragma once

#include <cstdint>

#include "toolkit/types.h"

namespace zaro::edit {

constexpr std::uint32_t kMsgFinEdicion = tk::WM_USER + 222;

// wParam
constexpr std::uint64_t kDiscardValue = 0;
constexpr std::uint64_t kKeepValue = 1;
// lParam
constexpr std::int64_t kStay = 0;          // the focus was lost
constexpr std::int64_t kRowUp = 1;
constexpr std::int64_t kRowDown = 2;
constexpr std::int64_t kNextCell = 3;
constexpr std::int64_t kPreviousCell = 4;

// The editors' control number: the grid's plus this.
constexpr int kEditorIdOffset = 1010;

}  // namespace zaro::edit
