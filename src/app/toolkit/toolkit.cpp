#include "app/toolkit/toolkit.h"

#include <stdexcept>

#include "app/toolkit/dialog_template.h"
#include "app/toolkit/font.h"

namespace zaro::tk {
namespace {
Toolkit* current = nullptr;

int mulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    const long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
    return static_cast<int>(q);
}
}  // namespace

Toolkit& toolkit() {
    if (!current) throw std::logic_error("no windowing toolkit installed");
    return *current;
}

void setToolkit(Toolkit* tk) { current = tk; }

int pointsToPixels(int points, int dpi) { return mulDiv(points, dpi, 72); }

int DialogUnits::toPixelsX(int x) const { return mulDiv(x, baseWidth, 4); }
int DialogUnits::toPixelsY(int y) const { return mulDiv(y, baseHeight, 8); }

}  // namespace zaro::tk
