// The dialog template "CALCU": the calculator window's 47 controls.
#pragma once

#include "toolkit/dialog_template.h"

namespace zaro::resources {

// Button styles beyond those of the toolkit header (Windows numbers).
constexpr std::uint32_t BS_CENTER = 0x00000300;
constexpr std::uint32_t BS_VCENTER = 0x00000C00;

// Window background and the background of the memory, result and operation lines.
constexpr tk::COLORREF kCalcuBackground = tk::rgb(0, 112, 166);
constexpr tk::COLORREF kCalcuLineBackground = tk::rgb(187, 193, 187);

const tk::DialogTemplate& calcuTemplate();

}  // namespace zaro::resources
