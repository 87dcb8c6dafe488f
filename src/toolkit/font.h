// Fonts as the components describe them: a LOGFONT-like record. A font
// handle is shared; a null handle means "no font" (the surface's default).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zaro::tk {

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

struct LogFont {
    std::int32_t height = 0;  // negative: character height in pixels; positive: cell height
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = FW_NORMAL;
    std::uint8_t italic = 0;     // 255 when italic
    std::uint8_t underline = 0;  // 255 when underlined
    std::uint8_t strikeOut = 0;
    std::string faceName;        // Windows-1252, at most 31 characters
    friend bool operator==(const LogFont&, const LogFont&) = default;
};

struct Font {
    LogFont logFont;
};
using FontHandle = std::shared_ptr<const Font>;

// Character height in pixels of a font of `points` at `dpi` (MulDiv(points, dpi, 72)).
int pointsToPixels(int points, int dpi);

}  // namespace zaro::tk
