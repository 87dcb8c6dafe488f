// The program's icons as pixels, the same as its PNG files (icons/*.png)
// decoded by Qt: a window gets its icon at start without an image decoder,
// whose first use lists every image-format plugin installed. The data is
// written by scripts/make-icons with the PNG files.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zaro::resources {

struct IconPixels {
    std::string_view name;        // the resource name, as templates give it ("ICOCALC")
    int width;
    int height;
    const std::uint32_t* argb;    // 0xAARRGGBB, not premultiplied, rows from the top
};

[[nodiscard]] std::span<const IconPixels> iconPixels();

}  // namespace zaro::resources
