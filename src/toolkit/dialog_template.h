// Dialog templates as C++ data: the controls of a window with their number,
// kind, symbol, caption, position and size in dialog units, font and styles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/types.h"

namespace zaro::tk {

enum class ControlKind { PushButton, StaticText, Edit, ComboBox, Custom, GroupBox };

// Style bits the components use (numbers of their Windows counterparts).
constexpr std::uint32_t SS_LEFT = 0x0000;
constexpr std::uint32_t SS_CENTER = 0x0001;
constexpr std::uint32_t SS_RIGHT = 0x0002;
constexpr std::uint32_t SS_SUNKEN = 0x1000;
constexpr std::uint32_t BS_FLAT = 0x8000;
constexpr std::uint32_t ES_RIGHT = 0x0002;
constexpr std::uint32_t ES_UPPERCASE = 0x0008;
constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080;
constexpr std::uint32_t WS_TABSTOP = 0x00010000;
constexpr std::uint32_t WS_BORDER = 0x00800000;
constexpr std::uint32_t WS_VSCROLL = 0x00200000;
constexpr std::uint32_t WS_DISABLED = 0x08000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
// Extended style: the sunken three-dimensional frame.
constexpr std::uint32_t WS_EX_CLIENTEDGE = 0x00000200;
// A template's colour that is not given: the control or dialog keeps the system's.
constexpr COLORREF kSystemColor = 0xFFFFFFFF;

struct FontSpec {
    std::string face;   // empty: the dialog's font
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
};

struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::StaticText;
    std::string symbol;   // the control's name, e.g. "ENTRADA"
    std::string caption;  // Windows-1252
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    std::uint32_t style = WS_VISIBLE;
    FontSpec font;
    COLORREF textColor = kSystemColor;
    COLORREF backgroundColor = kSystemColor;
    std::uint32_t exStyle = 0;              // WS_EX_ bits
};

struct DialogTemplate {
    std::string name;     // resource name, e.g. "CALCU"
    std::string caption;  // Windows-1252
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    FontSpec font{"MS Sans Serif", 8};
    std::string icon;  // resource name of the window's icon
    COLORREF backgroundColor = kSystemColor;
    std::vector<ControlTemplate> controls;
};

// Dialog units to pixels, as Windows does from the dialog font's average
// character width and height: x * baseWidth / 4, y * baseHeight / 8 (MulDiv).
struct DialogUnits {
    int baseWidth = 6;
    int baseHeight = 13;
    int toPixelsX(int x) const;
    int toPixelsY(int y) const;
    // A control's rectangle: position and size are converted each on its
    // own, as Windows does when it creates a dialog's controls.
    RECT toPixels(int x, int y, int width, int height) const {
        const int left = toPixelsX(x), top = toPixelsY(y);
        return RECT{left, top, left + toPixelsX(width), top + toPixelsY(height)};
    }
};

}  // namespace zaro::tk
