#include "util/date.h"

#include <cctype>
#include <ctime>

#include "util/settings.h"
#include "util/text.h"

namespace zaro::util {
namespace {

// Gregorian calendar <-> Julian day number (Fliegel & Van Flandern).
std::int32_t toJulian(int y, int m, int d) {
    const int a = (14 - m) / 12;
    const int yy = y + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void fromJulian(std::int32_t j, int& y, int& m, int& d) {
    const std::int64_t a = j + 32044;
    const std::int64_t b = (4 * a + 3) / 146097;
    const std::int64_t c = a - 146097 * b / 4;
    const std::int64_t dd = (4 * c + 3) / 1461;
    const std::int64_t e = c - 1461 * dd / 4;
    const std::int64_t mm = (5 * e + 2) / 153;
    d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
    m = static_cast<int>(mm + 3 - 12 * (mm / 10));
    y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

void putDigits(std::string& out, int value, int count) {
    std::string digits(static_cast<std::size_t>(count), '0');
    for (int i = count - 1; i >= 0 && value > 0; --i, value /= 10)
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    out += digits;
}

}  // namespace

std::optional<Date> Date::fromYmd(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysIn(year, month))
        return std::nullopt;
    return Date(toJulian(year, month, day));
}

Date Date::today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return *fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int Date::year() const {
    if (isEmpty()) return 0;
    int y, m, d;
    fromJulian(day_, y, m, d);
    return y;
}

int Date::month() const {
    if (isEmpty()) return 0;
    int y, m, d;
    fromJulian(day_, y, m, d);
    return m;
}

int Date::day() const {
    if (isEmpty()) return 0;
    int y, m, d;
    fromJulian(day_, y, m, d);
    return d;
}

int Date::dayOfWeek() const {
    if (isEmpty()) return 0;
    return static_cast<int>((day_ + 1) % 7) + 1;  // JDN 0 was a Monday
}

std::string Date::toDtos() const {
    if (isEmpty()) return std::string(8, ' ');
    int y, m, d;
    fromJulian(day_, y, m, d);
    std::string out;
    putDigits(out, y, 4);
    putDigits(out, m, 2);
    putDigits(out, d, 2);
    return out;
}

Date Date::fromDtos(std::string_view s) {
    if (s.size() != 8) return Date();
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    std::size_t at = 0;
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < widths[p]; ++i, ++at) {
            if (!std::isdigit(static_cast<unsigned char>(s[at]))) return Date();
            parts[p] = parts[p] * 10 + (s[at] - '0');
        }
    return fromYmd(parts[0], parts[1], parts[2]).value_or(Date());
}

std::string Date::toText() const {
    const std::string& format = dateFormat();
    std::string out;
    int y = 0, m = 0, d = 0;
    if (!isEmpty()) fromJulian(day_, y, m, d);
    for (std::size_t i = 0; i < format.size();) {
        const char f = upperChar(format[i]);
        std::size_t run = 1;
        while (i + run < format.size() && upperChar(format[i + run]) == f) ++run;
        const int count = static_cast<int>(run);
        if (f == 'D' || f == 'M' || f == 'Y') {
            if (isEmpty())
                out.append(run, ' ');
            else
                putDigits(out, f == 'D' ? d : f == 'M' ? m : (count == 2 ? y % 100 : y), count);
        } else {
            out.append(run, format[i]);
        }
        i += run;
    }
    return out;
}

Date Date::fromText(std::string_view s) {
    const std::string& format = dateFormat();
    int y = 0, m = 0, d = 0, yearDigits = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < format.size();) {
        const char f = upperChar(format[i]);
        std::size_t run = 1;
        while (i + run < format.size() && upperChar(format[i + run]) == f) ++run;
        if (f == 'D' || f == 'M' || f == 'Y') {
            while (at < s.size() && s[at] == ' ') ++at;
            int value = 0, digits = 0;
            while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && digits < 4) {
                value = value * 10 + (s[at++] - '0');
                ++digits;
            }
            if (digits == 0) return Date();
            (f == 'D' ? d : f == 'M' ? m : y) = value;
            if (f == 'Y') yearDigits = digits;
        } else {
            if (at >= s.size()) return Date();
            ++at;  // any separator character
        }
        i += run;
    }
    if (yearDigits <= 2) y += y < 50 ? 2000 : 1900;  // two-digit years: 1950..2049
    return fromYmd(y, m, d).value_or(Date());
}

}  // namespace zaro::util
