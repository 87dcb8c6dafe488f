// Reading and setting a window's screen rectangle as {left, top, width,
// height}, and keeping its top-left corner on the screen.
#pragma once

#include "toolkit/dialog.h"

namespace zaro::layout {

// Screen pixels, frame included.
struct WindowRect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

WindowRect miraPosWindow(const tk::Dialog& window);
// A negative left or top of `rect` becomes 0 (in the caller's rect too); the
// window is then moved and sized to it. True when the window was moved.
bool ponPosWindow(tk::Dialog& window, WindowRect& rect);
// Moves a window whose left or top is negative to 0 there, keeping its size;
// true when it had to be and was moved, false when it was left alone.
bool compruebaPosWindow(tk::Dialog& window);

}  // namespace zaro::layout
