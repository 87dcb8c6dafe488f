#include "grid/vt_dark_color.h"

#include <cstdint>

namespace zaro::grid {

int mulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    const bool negative = (p < 0) != (c < 0);
    const std::int64_t ap = p < 0 ? -p : p;
    const std::int64_t ac = c < 0 ? -static_cast<std::int64_t>(c) : c;
    const std::int64_t q = (ap + ac / 2) / ac;
    return static_cast<int>(negative ? -q : q);
}

tk::COLORREF vtDarkColor(tk::COLORREF color, int percent) {
    const int f = 100 - percent;
    const int red = mulDiv(tk::getRValue(color), f, 100);
    const int green = mulDiv(tk::getGValue(color), f, 100);
    const int blue = mulDiv(tk::getBValue(color), f, 100);
    return static_cast<tk::COLORREF>(red + green * 256 + blue * 65536);
}

}  // namespace zaro::grid
