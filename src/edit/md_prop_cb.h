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
        locked_ = true;
        return *this;
    }
    bool keyHandled() const { return keyHandled_; }
    bool focusLostSent() const { return focusLostSent_; }
    bool locked() const { return locked_; }

private:
    tk::CustomControl& grid_;
    std::unique_ptr<tk::ComboBox> window_;
    bool keyHandled_ = false;
    bool focusLostSent_ = false;
    bool locked_ = false;
};

}  // namespace zaro::edit
