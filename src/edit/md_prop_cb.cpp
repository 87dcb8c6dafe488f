#include "edit/md_prop_cb.h"

#include <stdexcept>

#include "edit/cell_editor_notice.h"
#include "toolkit/toolkit.h"

namespace zaro::edit {

MdPropCb::MdPropCb(tk::CustomControl& grid, int x, int y, int width, int height) : grid_(grid) {
    window_ = tk::toolkit().createChildComboBox(grid, grid.id() + kEditorIdOffset, tk::RECT{0, 0, 10, 10},
                                                tk::WS_CHILD | tk::WS_VISIBLE);
    if (!window_) throw std::logic_error("the toolkit cannot make a cell list");
    if (auto* styles = dynamic_cast<tk::WindowStyles*>(window_.get())) {
        styles->setStyle(styles->style() | tk::CBS_DROPDOWNLIST | tk::CBS_DISABLENOSCROLL);
        styles->setExStyle(styles->exStyle() & ~tk::WS_EX_CLIENTEDGE);
    }
    window_->setRect(tk::RECT{x, y, x + width, y + height});
    window_->setMessageFilter([this](const tk::Message& m) { return dispatch(m); });
}

MdPropCb::~MdPropCb() { window_->setMessageFilter(nullptr); }

std::optional<std::int64_t> MdPropCb::dispatch(const tk::Message& m) {
    if (locked_) return std::nullopt;
    const auto key = static_cast<int>(m.wParam);
    switch (m.msg) {
    case tk::WM_KEYDOWN: {
        const bool leaving = key == tk::VK_RETURN || key == tk::VK_ESCAPE || key == tk::VK_TAB;
        if (leaving) {
            keyHandled_ = true;
            const std::int64_t direction =
                key == tk::VK_TAB && tk::toolkit().isKeyDown(tk::VK_SHIFT) ? kPreviousCell : kNextCell;
            locked_ = true;
            grid_.postMessage(tk::Message{kMsgFinEdicion, key == tk::VK_ESCAPE ? kDiscardValue : kKeepValue, direction});
        }
        if (keyHandled_) return 0;
        break;
    }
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
