/*
 * Thin helpers over the run-time's formatters and expression engine. They give fixed-tolerance
 * zero and equality tests and plain and grouped number text. cpNumero pads the output of
 * formatPictureNumber, and cpNumero0 adds a zero text on top of it. They also evaluate formulas
 * tagged with a type letter and split text, treating blank text as having no pieces.
 */
#include "util/number_helpers.h"

#include <charconv>
#include <cmath>

#include "util/picture_number.h"
#include "util/settings.h"
#include "util/text.h"

namespace zaro::util {

bool esCero3(double n) { return std::fabs(n) < 0.001; }
bool esIgual3(double a, double b) { return std::fabs(a - b) < 0.001; }
bool esDistinto3(double a, double b) { return std::fabs(a - b) > 0.001; }
bool esCero(double n, int decimals) { return std::fabs(n) < std::pow(10.0, -decimals); }

std::string nTrimInterno(double n) {
    if (!std::isfinite(n)) return {};
    if (n == 0.0) return "0";
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::string cnTrim(std::int32_t n) { return n == 0 ? std::string() : std::to_string(n); }

std::string cpNumero(double n, int length, int decimals) {
    if (length < 0) length = 0;
    if (decimals < 0) decimals = 0;
    // Zero is tested at one place more than is shown: with 2 decimals, |n| < 0.001 gives blanks.
    if (esCero(n, decimals + 1)) return std::string(static_cast<std::size_t>(length), ' ');
    std::string picture = "999,999,999,999";
    if (decimals > 0) {
        picture += '.';
        picture.append(static_cast<std::size_t>(decimals), '9');
    }
    // Always "," before the decimals, whatever the decimal separator in force.
    const std::string formatted = formatPictureNumber(n, picture, {separators().thousands, ','});
    // With '.' as the thousands separator, 1234.5 at length 10 and 2 decimals comes out of the
    // picture as blanks then "1.234,50". It is trimmed, then padded to "  1.234,50".
    std::string text(trimLeft(formatted));
    if (text.size() < static_cast<std::size_t>(length))
        text.insert(0, static_cast<std::size_t>(length) - text.size(), ' ');
    return text;
}

std::string cpNumero0(double n, int length, int decimals) {
    if (decimals < 0) decimals = 0;
    if (esCero(n, decimals + 1))
        return decimals == 0 ? "0" : "0," + std::string(static_cast<std::size_t>(decimals), '0');
    return cpNumero(n, length, decimals);
}

ValueList evaluaCadena(std::string_view formula, const NameResolver* names) {
    const auto expression = Expression::compile(formula);
    if (expression) {
        Value v = expression->evaluate(names);
        const char type = v.typeLetter();
        // The type letter comes first as one-character text, then the value. A formula that fails
        // to compile falls through to {"U"}.
        if (type == 'N' || type == 'C' || type == 'D') return {Value(std::string(1, type)), std::move(v)};
    }
    return {Value("U")};
}

std::vector<std::string> adivPalabras(std::string_view text, std::string_view separator) {
    // Checked before splitting, so a text of blanks gives no pieces.
    if (isEmptyText(text)) return {};
    return split(text, separator);
}

}  // namespace zaro::util
