// What a grid cell editor tells its grid when the user leaves the cell: the
// private message WM_USER + 222, posted to the grid, with whether to keep
// the edited value and where to go next.
#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/control.h"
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

// What both cell editors do with the keys and the focus loss that end an
// edit: Enter, Tab, Shift+Tab and Esc (and Up and Down where they are not
// the editor's own keys) post one notice; the first focus loss posts one
// that discards the value. After a leaving key the editor is locked and
// posts nothing more.
class CellEditEnding {
public:
    enum class RowKeys { kEditorOwn, kLeave };  // Up and Down: moves in a list, or leaves the cell

    CellEditEnding(tk::CustomControl& grid, RowKeys rowKeys) : grid_(grid), rowKeys_(rowKeys) {}

    // 0 when `m` was consumed here; nothing when the editor handles it.
    std::optional<std::int64_t> filter(const tk::Message& m);

    void lock() { locked_ = true; }
    bool keyHandled() const { return keyHandled_; }
    bool focusLostSent() const { return focusLostSent_; }
    bool locked() const { return locked_; }

private:
    // The notice's lParam for a key that leaves the cell; nothing for another key.
    std::optional<std::int64_t> directionOf(int key) const;

    tk::CustomControl& grid_;
    RowKeys rowKeys_;
    bool keyHandled_ = false;
    bool focusLostSent_ = false;
    bool locked_ = false;
};

}  // namespace zaro::edit
