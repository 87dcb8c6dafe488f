// MdPropSle: the masked cell editor a grid lays over a cell. Borderless,
// it takes every key while it has the focus and posts its grid one end-of-
// edit notice (cell_editor_notice.h) for the key that leaves the cell, or
// one for the first loss of the focus.
#pragma once

#include <memory>

#include "edit/velmar_sle.h"
#include "toolkit/control.h"

namespace zaro::edit {

namespace detail {
// Holds the editor's window, so that it exists before the masked edit that
// filters it.
struct ChildEditHolder {
    explicit ChildEditHolder(std::unique_ptr<tk::EditControl> e) : window(std::move(e)) {}
    std::unique_ptr<tk::EditControl> window;
};
}  // namespace detail

class MdPropSle : private detail::ChildEditHolder, public VelmarSle {
public:
    // At (x, y) with size (width, height) in the grid's client pixels.
    // Throws std::logic_error when the toolkit cannot make child edits.
    MdPropSle(tk::CustomControl& grid, int x, int y, int width, int height);
    ~MdPropSle() override;

    std::optional<std::int64_t> dispatch(const tk::Message& m) override;
    MdPropSle& setLock() {
        locked_ = true;
        return *this;
    }
    bool keyHandled() const { return keyHandled_; }
    bool focusLostSent() const { return focusLostSent_; }
    bool locked() const { return locked_; }

private:
    tk::CustomControl& grid_;
    bool keyHandled_ = false;
    bool focusLostSent_ = false;
    bool locked_ = false;
};

}  // namespace zaro::edit
