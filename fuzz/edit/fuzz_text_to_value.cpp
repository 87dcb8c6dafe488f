// Text to value on arbitrary (type, picture, text): the value is of the
// type asked for (or nil where that is allowed) and numbers are finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "edit/text_to_value.h"
#include "util/settings.h"

// The first byte picks the type and the second byte sets the separators (bit 0) and date format
// (bit 1); the rest splits at its first newline into picture and text, and with no newline the
// picture is empty and all of it is text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static constexpr std::string_view kTypes[] = {"C", "N", "D", "L", "C0", "N0", "D0", "L0", "M", "n"};
    const std::string_view type = kTypes[data[0] % 10];
    zaro::util::setSeparators(data[1] & 1 ? zaro::util::NumberSeparators{'.', ','} : zaro::util::NumberSeparators{',', '.'});
    zaro::util::setDateFormat(data[1] & 2 ? "DD/MM/YYYY" : "MM/DD/YY");
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t cut = rest.find('\n');
    const std::string_view picture = rest.substr(0, cut == std::string_view::npos ? 0 : cut);
    const std::string_view text = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
    const zaro::util::Value v = zaro::edit::textToValue(text, picture, type);
    // Only the two-letter types such as "N0" may give nil; "C0" still has to give text, since case
    // C does not look at this.
    const bool nullable = type.size() == 2;
    switch (type[0]) {
    case 'C':
        if (!v.isText()) __builtin_trap();
        break;
    case 'N':
    // Lowercase n is checked like N but, being one letter, may not give nil.
    case 'n':
        if (!(v.isNumber() || (nullable && v.isNil()))) __builtin_trap();
        if (v.isNumber() && !std::isfinite(v.number())) __builtin_trap();
        break;
    case 'D':
        if (!(v.isDate() || (nullable && v.isNil()))) __builtin_trap();
        break;
    case 'L':
        if (!(v.isLogical() || (nullable && v.isNil()))) __builtin_trap();
        break;
    // Only "M" reaches here, and it must give nil.
    default:
        if (!v.isNil()) __builtin_trap();
        break;
    }
    return 0;
}
