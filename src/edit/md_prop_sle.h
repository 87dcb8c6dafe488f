// MdPropSle: the masked cell editor a grid lays over a cell. Borderless,
// it takes every key while it has the focus and posts its grid one end-of-
// edit notice (cell_editor_notice.h) for the key that leaves the cell, or
// one for the first loss of the focus.
#pragma once

#include <memory>

#include "edit/velmar_sle.h"
#include "edit/cell_editor_notice.h"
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
        ending_.lock();
        return *this;
    }
    bool keyHandled() const { return ending_.keyHandled(); }
    bool focusLostSent() const { return ending_.focusLostSent(); }
    bool locked() const { return ending_.locked(); }

private:
    CellEditEnding ending_;
};

}  // namespace zaro::edit
