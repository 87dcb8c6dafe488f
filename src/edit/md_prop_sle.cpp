#include "edit/md_prop_sle.h"

#include <stdexcept>

#include "edit/cell_editor_notice.h"
#include "toolkit/toolkit.h"

namespace zaro::edit {
namespace {

constexpr std::uint32_t kEditStyle = tk::WS_CHILD | tk::WS_VISIBLE | tk::ES_AUTOHSCROLL;

std::unique_ptr<tk::EditControl> makeWindow(tk::CustomControl& grid) {
    auto window = tk::toolkit().createChildEdit(grid, grid.id() + kEditorIdOffset, tk::RECT{0, 0, 10, 10}, kEditStyle);
    if (!window) throw std::logic_error("the toolkit cannot make a cell editor");
    if (auto* styles = dynamic_cast<tk::WindowStyles*>(window.get())) {
        styles->setStyle(styles->style() & ~tk::WS_BORDER);
        styles->setExStyle(styles->exStyle() & ~tk::WS_EX_CLIENTEDGE);
    }
    return window;
}

}  // namespace

MdPropSle::MdPropSle(tk::CustomControl& grid, int x, int y, int width, int height)
    : ChildEditHolder(makeWindow(grid)), VelmarSle(*window), grid_(grid) {
    window->setRect(tk::RECT{x, y, x + width, y + height});
    setConBrowser(true);
}

MdPropSle::~MdPropSle() = default;

std::optional<std::int64_t> MdPropSle::dispatch(const tk::Message& m) {
    if (locked_) return VelmarSle::dispatch(m);
    const auto key = static_cast<int>(m.wParam);
    switch (m.msg) {
    case tk::WM_KEYDOWN: {
        const bool leaving = key == tk::VK_UP || key == tk::VK_DOWN || key == tk::VK_RETURN || key == tk::VK_ESCAPE ||
                             key == tk::VK_TAB;
        if (leaving) {
            keyHandled_ = true;
            std::int64_t direction = kNextCell;
            if (key == tk::VK_UP) direction = kRowUp;
            if (key == tk::VK_DOWN) direction = kRowDown;
            if (key == tk::VK_TAB && tk::toolkit().isKeyDown(tk::VK_SHIFT)) direction = kPreviousCell;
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
    return VelmarSle::dispatch(m);
}

}  // namespace zaro::edit
