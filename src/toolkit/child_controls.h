// Controls made as children of a custom control (a grid's cell editors),
// their window styles, and the edit messages the masked edit speaks.
#pragma once

#include <cstdint>

#include "toolkit/control.h"
#include "toolkit/dialog_template.h"  // WS_EX_CLIENTEDGE

namespace zaro::tk {

// Window and control styles (numbers of their Windows counterparts).
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t ES_READONLY = 0x0800;
constexpr std::uint32_t CBS_DROPDOWNLIST = 0x0003;
constexpr std::uint32_t CBS_DISABLENOSCROLL = 0x0800;

// Edit messages: EM_GETSEL answers start | end << 16; EM_SETSEL takes start
// in wParam and end in lParam (-1: the end of the text).
constexpr std::uint32_t EM_GETSEL = 0x00B0;
constexpr std::uint32_t EM_SETSEL = 0x00B1;
constexpr std::uint32_t WM_CUT = 0x0300;
constexpr std::uint32_t WM_COPY = 0x0301;
constexpr std::uint32_t WM_PASTE = 0x0302;
constexpr std::uint32_t WM_UNDO = 0x0304;
// EM_REPLACESEL: the text lParam points to (a const std::string*, in
// Windows-1252) replaces the selection as a paste would; the answer is 1
// when the edit took any of it. Text the mouse brings (a middle-click
// paste, a drop) reaches the edit this way.
constexpr std::uint32_t EM_REPLACESEL = 0x00C2;

// The styles of a control that can be changed after creation. Child
// controls offer it; find it with dynamic_cast.
class WindowStyles {
public:
    virtual ~WindowStyles() = default;
    virtual std::uint32_t style() const = 0;
    virtual void setStyle(std::uint32_t style) = 0;
    virtual std::uint32_t exStyle() const = 0;
    virtual void setExStyle(std::uint32_t exStyle) = 0;
};

}  // namespace zaro::tk
