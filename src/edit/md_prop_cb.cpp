#include "edit/md_prop_cb.h"

#include <stdexcept>

#include "edit/cell_editor_notice.h"
#include "toolkit/toolkit.h"

namespace zaro::edit {

MdPropCb::MdPropCb(tk::CustomControl& grid, int x, int y, int width, int height) : ending_(grid, CellEditEnding::RowKeys::kEditorOwn) {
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

std::optional<std::int64_t> MdPropCb::dispatch(const tk::Message& m) { return ending_.filter(m); }

}  // namespace zaro::edit
