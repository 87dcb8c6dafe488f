/*
 * Formats a number into a picture such as "999,999.99". '9' and '#' are digit positions, ',' is a
 * grouping place and '.' is the decimal point; any other character is copied. The digits come from
 * formatNumber at the picture's decimals, so rounding matches the run-time's. Overflow puts '*' in
 * every digit and grouping position.
 */
#include "util/picture_number.h"

#include <cmath>

#include "util/number_format.h"

namespace zaro::util {
namespace {

bool isDigitPosition(char c) { return c == '9' || c == '#'; }

std::string overflow(std::string_view picture, NumberSeparators seps, std::size_t point) {
    std::string out(picture);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i == point)
            out[i] = seps.decimal;
        else if (isDigitPosition(out[i]) || out[i] == ',')
            out[i] = '*';
    }
    return out;
}

}  // namespace

std::string formatPictureNumber(double x, std::string_view picture, NumberSeparators seps) {
    const std::size_t point = picture.find('.');
    const std::size_t intEnd = point == std::string_view::npos ? picture.size() : point;
    int decimals = 0, intPositions = 0;
    for (std::size_t i = 0; i < picture.size(); ++i)
        if (isDigitPosition(picture[i])) ++(i < intEnd ? intPositions : decimals);
    if (!std::isfinite(x)) return overflow(picture, seps, point);

    // Digits of |x| at the template's decimals, through the run-time formatter
    // (its own decimal separator is the process-wide one, one character).
    const std::string fixed = formatNumber(std::fabs(x), 330 + decimals, decimals);  // any double fits
    const std::size_t first = fixed.find_first_not_of(' ');
    if (first == std::string::npos || fixed[first] == '*') return overflow(picture, seps, point);
    const std::string_view digits(fixed.data() + first, fixed.size() - first);
    // The last `decimals` characters are the fraction, and the one before them is the separator.
    // That separator is skipped, whatever character it is.
    std::string_view intDigits = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals > 0 ? decimals + 1 : 0));
    const std::string_view fracDigits = digits.substr(digits.size() - static_cast<std::size_t>(decimals));
    // A minus appears only when a nonzero digit shows, so -0.001 at two decimals prints unsigned.
    const bool negative = x < 0 && digits.find_first_of("123456789") != std::string_view::npos;
    // A zero integer part is dropped when the picture has no integer positions, so 0.5 fits ".99".
    if (intDigits == "0" && intPositions == 0) intDigits = {};
    if (intDigits.size() + (negative ? 1 : 0) > static_cast<std::size_t>(intPositions))
        return overflow(picture, seps, point);

    std::string out(picture);
    // Integer part, right to left from the decimal position.
    std::size_t left = intDigits.size();
    bool signPending = negative;
    // Take -1234.5 in "999,999.99", with '.' and ',' as separators. The positions fill "4", "3",
    // "2", and the ',' takes the thousands separator because a digit remains; then comes "1". The
    // next position takes the sign and the rest go blank, giving " -1.234,50".
    for (std::size_t i = intEnd; i-- > 0;) {
        const char c = picture[i];
        if (!isDigitPosition(c) && c != ',') continue;
        if (isDigitPosition(c) && left > 0) {
            out[i] = intDigits[--left];
        } else if (c == ',' && left > 0) {
            out[i] = seps.thousands;
        } else if (signPending && (isDigitPosition(c) || c == ',')) {
            out[i] = '-';
            signPending = false;
        } else {
            out[i] = ' ';
        }
    }
    // Decimal part, left to right.
    std::size_t next = 0;
    for (std::size_t i = intEnd; i < picture.size(); ++i) {
        if (i == point)
            out[i] = seps.decimal;
        else if (isDigitPosition(picture[i]))
            out[i] = fracDigits[next++];
        else if (picture[i] == ',')
            out[i] = seps.thousands;
    }
    return out;
}

std::string formatPictureNumber(double x, std::string_view picture) {
    return formatPictureNumber(x, picture, separators());
}

}  // namespace zaro::util
