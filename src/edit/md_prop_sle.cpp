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
    : ChildEditHolder(makeWindow(grid)), VelmarSle(*window), ending_(grid, CellEditEnding::RowKeys::kLeave) {
    window->setRect(tk::RECT{x, y, x + width, y + height});
    setConBrowser(true);
}

MdPropSle::~MdPropSle() = default;

std::optional<std::int64_t> MdPropSle::dispatch(const tk::Message& m) {
    if (const auto consumed = ending_.filter(m)) return consumed;
    return VelmarSle::dispatch(m);
}

}  // namespace zaro::edit
