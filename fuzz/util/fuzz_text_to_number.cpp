// Reads arbitrary text as a number, and formats what it read back to text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/number_format.h"
#include "util/number_helpers.h"
#include "util/picture_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double x = zaro::util::textToNumber(text);
    if (std::isnan(x) || (std::signbit(x) && x == 0.0)) __builtin_trap();
    const int decimals = size > 0 ? data[0] % 20 : 2;
    (void)zaro::util::formatNumber(x, 30, decimals);
    (void)zaro::util::roundHalfAway(x, decimals);
    (void)zaro::util::cpNumero(x, 20, decimals % 6);
    (void)zaro::util::formatPictureNumber(x, text.substr(0, 64));
    // What nTrimInterno writes reads back as the same number.
    const std::string plain = zaro::util::nTrimInterno(x);
    if (std::isfinite(x) && zaro::util::textToNumber(plain) != x) __builtin_trap();
    return 0;
}
