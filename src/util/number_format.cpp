/*
 * Converts numbers to and from text. roundedDigits rounds the shortest round-trip decimal text of
 * a number digit by digit. formatNumber and roundHalfAway both build on it, so displayed and
 * rounded values agree. numberTextOf extracts the number a text starts with, and textToNumber
 * parses what it returns.
 */
#include "util/number_format.h"

#include <charconv>
#include <optional>
#include <cmath>
#include <string>

#include "util/settings.h"

namespace zaro::util {
namespace {

// Digits of |x| rounded to `decimals` places, as integer part and fraction
// part strings. Works on the shortest round-trip decimal text of x.
bool roundedDigits(double x, int decimals, std::string& intPart, std::string& fracPart) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed);
    if (r.ec != std::errc()) return false;
    std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    const auto dot = text.find('.');
    std::string digits(text.substr(0, dot));
    std::string frac = dot == std::string_view::npos ? std::string() : std::string(text.substr(dot + 1));
    const auto keep = static_cast<std::size_t>(decimals);
    // Only the first dropped digit decides, so halves go away from zero: 2.675 to two places
    // splits into "2" and "675", and the '5' at index 2 turns "267" into "268".
    bool roundUp = frac.size() > keep && frac[keep] >= '5';
    frac.resize(keep, '0');
    std::string all = digits + frac;
    if (roundUp) {
        std::size_t i = all.size();
        // Carry left through nines, and a carry past the first digit adds a leading 1: 9.96 to one
        // place turns "99" into "00", then "100", giving "10" and "0".
        while (i > 0) {
            --i;
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                ++all[i];
                roundUp = false;
                break;
            }
        }
        if (roundUp) all.insert(all.begin(), '1');
    }
    intPart = all.substr(0, all.size() - keep);
    fracPart = all.substr(all.size() - keep);
    if (intPart.empty()) intPart = "0";
    return true;
}

}  // namespace

std::string formatNumber(double x, int width, int decimals) {
    if (width < 0) width = 0;
    if (decimals < 0) decimals = 0;
    std::string intPart, fracPart;
    if (!std::isfinite(x) || !roundedDigits(x, decimals, intPart, fracPart))
        return std::string(static_cast<std::size_t>(width), '*');
    // Zero is judged after rounding, so -0.004 with two decimals shows no minus sign.
    const bool isZero = intPart.find_first_not_of('0') == std::string::npos &&
                        fracPart.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (x < 0 && !isZero) out += '-';
    out += intPart;
    if (decimals > 0) {
        out += separators().decimal;
        out += fracPart;
    }
    if (out.size() > static_cast<std::size_t>(width)) return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - out.size(), ' ') + out;
}

double roundHalfAway(double x, int decimals) {
    std::string intPart, fracPart;
    if (!std::isfinite(x) || !roundedDigits(x, decimals < 0 ? 0 : decimals, intPart, fracPart)) return x;
    // Rebuilt with '.' because from_chars reads no other decimal sign; the sign is put back on the
    // parsed magnitude.
    const std::string text = intPart + "." + fracPart;
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return x < 0 ? -v : v;
}

std::optional<std::string> numberTextOf(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string clean;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-') clean += '-';
        ++i;
    }
    bool anyDigit = false, seenDecimal = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            clean += c;
            anyDigit = true;
        } else if ((c == ',' || c == '.') && !seenDecimal) {
            clean += '.';
            seenDecimal = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    // A trailing decimal sign is dropped, so "12," gives "12".
    if (clean.back() == '.') clean.pop_back();
    return clean;
}

double textToNumber(std::string_view text) {
    // "12,5 kg" reads as 12.5, and "kg" gives 0.
    const std::optional<std::string> clean = numberTextOf(text);
    if (!clean) return 0.0;
    double v = 0.0;
    const auto r = std::from_chars(clean->data(), clean->data() + clean->size(), v);
    if (r.ec != std::errc()) return 0.0;  // out of range: holds no usable number
    return v == 0.0 ? 0.0 : v;           // no negative zero
}

}  // namespace zaro::util
