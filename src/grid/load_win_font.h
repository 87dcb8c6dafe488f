// The font factory: a font described the way the grid asks for it.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/font.h"

namespace zaro::grid {

// The longest face name a font record holds.
constexpr std::size_t kMaxFaceLength = 31;

// A new font: `height` is passed through unchanged (negative asks for a
// character height in pixels), weight 700 when bold else 400, italic and
// underline 255 when set, no width, escapement, orientation or strike-out.
// A face longer than 31 characters is cut to its first 31.
tk::FontHandle loadWinFont(std::string_view face, std::int32_t height, bool bold, bool italic, bool underline);

}  // namespace zaro::grid
