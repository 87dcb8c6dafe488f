#include "layout/window_position.h"

#include <algorithm>

namespace zaro::layout {

WindowRect miraPosWindow(const tk::Dialog& window) {
    const tk::RECT r = window.windowRect();
    return WindowRect{r.left, r.top, r.width(), r.height()};
}

bool ponPosWindow(tk::Dialog& window, WindowRect& rect) {
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    window.moveWindow(tk::RECT{rect.left, rect.top, rect.left + rect.width, rect.top + rect.height});
    return true;
}

bool compruebaPosWindow(tk::Dialog& window) {
    WindowRect rect = miraPosWindow(window);
    if (rect.left >= 0 && rect.top >= 0) return false;
    return ponPosWindow(window, rect);
}

}  // namespace zaro::layout
