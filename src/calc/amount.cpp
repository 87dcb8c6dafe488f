#include "calc/amount.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "util/number_format.h"

namespace zaro::calc {
namespace {

// Room for the fixed form of any finite long double, and of the usual ones.
constexpr std::size_t kFixedBuffer = 5000;
constexpr std::size_t kSmallBuffer = 128;

// The digits of |x| rounded to `decimals` places: integer part and fraction
// part. False when x has no fixed form here.
bool roundedDigits(Amount x, std::size_t decimals, std::string& intPart, std::string& fracPart) {
    // Amounts the display can show fit the small buffer; only huge ones need more.
    char small[kSmallBuffer];
    std::string big;
    auto r = std::to_chars(small, small + sizeof small, std::fabs(x), std::chars_format::fixed);
    const char* start = small;
    if (r.ec != std::errc()) {
        big.assign(kFixedBuffer, '\0');
        r = std::to_chars(big.data(), big.data() + big.size(), std::fabs(x), std::chars_format::fixed);
        if (r.ec != std::errc()) return false;
        start = big.data();
    }
    const std::string_view text(start, static_cast<std::size_t>(r.ptr - start));
    const std::size_t dot = text.find('.');
    std::string frac = dot == std::string_view::npos ? std::string() : std::string(text.substr(dot + 1));
    bool carry = frac.size() > decimals && frac[decimals] >= '5';
    frac.resize(decimals, '0');
    // A leading zero takes the carry out of the first digit (9,99 to 10,0).
    std::string all = "0";
    all += text.substr(0, dot);
    all += frac;
    for (std::size_t i = all.size(); carry && i > 0; --i) {
        char& d = all[i - 1];
        carry = d == '9';
        d = carry ? '0' : static_cast<char>(d + 1);
    }
    const std::size_t intDigits = all.size() - decimals;
    const std::size_t firstSignificant = all.find_first_not_of('0');
    intPart = firstSignificant >= intDigits ? "0" : all.substr(firstSignificant, intDigits - firstSignificant);
    fracPart = all.substr(intDigits);
    return true;
}

}  // namespace

std::string formatAmount(Amount x, int width, int decimals) {
    const std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
    const std::size_t keep = decimals < 0 ? 0 : static_cast<std::size_t>(decimals);
    std::string intPart, fracPart;
    if (!std::isfinite(x) || keep > w || !roundedDigits(x, keep, intPart, fracPart)) return std::string(w, '*');
    const bool zero = intPart.find_first_not_of('0') == std::string::npos &&
                      fracPart.find_first_not_of('0') == std::string::npos;
    std::string out = x < 0 && !zero ? "-" : "";
    out += intPart;
    if (keep > 0) out += ',' + fracPart;
    if (out.size() > w) return std::string(w, '*');
    return std::string(w - out.size(), ' ') + out;
}

Amount toAmount(double x) {
    if (!std::isfinite(x)) return static_cast<Amount>(x);
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    Amount v = 0;
    if (r.ec != std::errc() || std::from_chars(buf, r.ptr, v).ec != std::errc()) return static_cast<Amount>(x);
    return v;
}

Amount amountFromText(std::string_view text) {
    const std::optional<std::string> clean = util::numberTextOf(text);
    if (!clean) return 0;
    Amount v = 0;
    const auto r = std::from_chars(clean->data(), clean->data() + clean->size(), v);
    if (r.ec != std::errc()) return 0;
    return v == 0 ? 0 : v;  // no negative zero
}

}  // namespace zaro::calc
