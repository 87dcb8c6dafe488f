#include "edit/cell_editor_notice.h"

#include "toolkit/toolkit.h"

namespace zaro::edit {

std::optional<std::int64_t> CellEditEnding::directionOf(int key) const {
    switch (key) {
    case tk::VK_RETURN:
    case tk::VK_ESCAPE: return kNextCell;
    case tk::VK_TAB: return tk::toolkit().isKeyDown(tk::VK_SHIFT) ? kPreviousCell : kNextCell;
    case tk::VK_UP: return rowKeys_ == RowKeys::kLeave ? std::optional(kRowUp) : std::nullopt;
    case tk::VK_DOWN: return rowKeys_ == RowKeys::kLeave ? std::optional(kRowDown) : std::nullopt;
    default: return std::nullopt;
    }
}

std::optional<std::int64_t> CellEditEnding::filter(const tk::Message& m) {
    if (locked_) return std::nullopt;
    const auto key = static_cast<int>(m.wParam);
    switch (m.msg) {
    case tk::WM_KEYDOWN:
        if (const auto direction = directionOf(key)) {
            keyHandled_ = true;
            locked_ = true;
            grid_.postMessage(tk::Message{kMsgFinEdicion, key == tk::VK_ESCAPE ? kDiscardValue : kKeepValue, *direction});
        }
        if (keyHandled_) return 0;
        break;
    case tk::WM_CHAR:
        if (keyHandled_ || m.wParam == '\r') {
            keyHandled_ = false;
            return 0;
        }
        break;
    case tk::WM_KILLFOCUS:
        if (!focusLostSent_) {
            focusLostSent_ = true;
            grid_.postMessage(tk::Message{kMsgFinEdicion, kDiscardValue, kStay});
        }
        break;
    case tk::WM_GETDLGCODE: return tk::DLGC_WANTALLKEYS;
    default: break;
    }
    return std::nullopt;
}

}  // namespace zaro::edit
