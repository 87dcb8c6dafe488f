// MdPropCb: the drop-down list a grid lays over a cell whose column offers
// a fixed list of choices. Up and Down move in the list; Enter, Tab and Esc
// leave the cell with one end-of-edit notice (cell_editor_notice.h), and so
// does the first loss of the focus.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edit/cell_editor_notice.h"
#include "toolkit/control.h"

namespace zaro::edit {

class MdPropCb {
public:
    // At (x, y) with size (width, height) in the grid's client pixels.
    // Throws std::logic_error when the toolkit cannot make child lists.
    MdPropCb(tk::CustomControl& grid, int x, int y, int width, int height);
    ~MdPropCb();
    MdPropCb(const MdPropCb&) = delete;
    MdPropCb& operator=(const MdPropCb&) = delete;

    tk::ComboBox& comboBox() { return *window_; }
    void fillUsing(const std::vector<std::string>& choices) { window_->setChoices(choices); }
    int currentItemNo() const { return window_->currentIndex() + 1; }  // 1-based; 0 when none

    std::optional<std::int64_t> dispatch(const tk::Message& m);
    MdPropCb& setLock() {
        ending_.lock();
        return *this;
    }
    bool keyHandled() const { return ending_.keyHandled(); }
    bool focusLostSent() const { return ending_.focusLostSent(); }
    bool locked() const { return ending_.locked(); }

private:
    std::unique_ptr<tk::ComboBox> window_;
    CellEditEnding ending_;
};

}  // namespace zaro::edit
