#include "edit/text_to_value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "edit/national_texts.h"
#include "edit/picture.h"
#include "util/date.h"
#include "util/number_format.h"
#include "util/settings.h"
#include "util/text.h"

namespace zaro::edit {
namespace {

struct Parsed {
    std::string functions;  // upper case
    std::string templ;      // trimmed
    std::string rawTempl;   // as written, for position-by-position walks
};

Parsed parse(std::string_view picture) {
    Parsed p;
    std::string_view rest = picture;
    if (!picture.empty() && picture.front() == '@') {
        const std::size_t blank = picture.find(' ');
        p.functions = util::upper(picture.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1));
        rest = blank == std::string_view::npos ? std::string_view() : picture.substr(blank + 1);
    }
    p.rawTempl = std::string(rest);
    p.templ = std::string(util::trim(rest));
    return p;
}

bool has(std::string_view s, char c) { return s.find(c) != std::string_view::npos; }
bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A number read from digits (a sign allowed in front): an integer when it
// has no decimals and fits, else a float carrying `decimals`.
util::Value makeNumber(double x, int decimals) {
    if (decimals > 0) return util::Value(x, decimals);
    if (std::fabs(x) < 9.0e18) return util::Value(static_cast<std::int64_t>(x));
    return util::Value(x, 0);
}

double readDigits(std::string_view digits) { return util::textToNumber(digits); }

util::Value negate(const util::Value& v) {
    if (v.isInteger()) return util::Value(-v.integer());
    if (v.isFloat()) return util::Value(v.number() == 0.0 ? 0.0 : -v.number(), v.decimals());
    return v;
}

// "@D": the day, month and year digits found where the date format has
// them, in the order they stand there, read as one number.
util::Value dateShapedNumber(std::string_view text) {
    const std::string format = util::upper(util::dateFormat());
    struct Part {
        std::size_t at;
        std::size_t width;
    };
    std::array<Part, 3> parts{};
    std::size_t count = 0;
    for (std::string_view mark : {"MM", "DD"}) {
        const std::size_t at = format.find(mark);
        if (at != std::string::npos) parts[count++] = {at, 2};
    }
    const std::size_t year4 = format.find("YYYY");
    const std::size_t year2 = format.find("YY");
    if (year4 != std::string::npos)
        parts[count++] = {year4, 4};
    else if (year2 != std::string::npos)
        parts[count++] = {year2, 2};
    std::sort(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(count),
              [](const Part& a, const Part& b) { return a.at < b.at; });
    std::string joined;
    for (std::size_t i = 0; i < count; ++i)
        if (parts[i].at < text.size()) joined += text.substr(parts[i].at, parts[i].width);
    return makeNumber(readDigits(util::trim(joined)), 0);
}

util::Value toNumber(std::string_view text, const Parsed& p, bool nullable) {
    std::string v(util::trim(text));
    bool negative = false;
    if (!p.functions.empty()) {
        if (has(p.functions, 'X') && endsWith(v, "DB")) {
            v = std::string(util::trim(std::string_view(v).substr(0, v.size() - 2)));
            negative = true;
        } else if ((has(p.functions, '(') || has(p.functions, ')')) && v.size() >= 2 && v.front() == '(' &&
                   v.back() == ')') {
            v = std::string(util::trim(std::string_view(v).substr(1, v.size() - 2)));
            negative = true;
        } else if (has(p.functions, 'C') && endsWith(v, "CR")) {
            v = std::string(util::trim(std::string_view(v).substr(0, v.size() - 2)));
        }
        if (has(p.functions, 'D')) return dateShapedNumber(text);
    }
    const std::string& t = p.templ;
    if (has(v, '-') && std::count(v.begin(), v.end(), '-') > std::count(t.begin(), t.end(), '-')) negative = true;

    if (t.empty()) {
        if (v.empty() && nullable) return {};
        const double x = std::fabs(util::textToNumber(v));
        const std::size_t point = v.find_first_of(".,");
        int decimals = 0;
        if (point != std::string::npos)
            while (point + 1 + static_cast<std::size_t>(decimals) < v.size() &&
                   v[point + 1 + static_cast<std::size_t>(decimals)] >= '0' &&
                   v[point + 1 + static_cast<std::size_t>(decimals)] <= '9')
                ++decimals;
        const util::Value r = makeNumber(x, decimals);
        return negative ? negate(r) : r;
    }

    // Walk text and template side by side with the text's decimal separator
    // facing the template's ".".
    const char decimal = util::separators().decimal;
    const std::size_t n = v.size();
    const std::size_t h = std::min(v.find(decimal), n) + 1;       // 1-based, n + 1 when absent
    const std::size_t m = std::min(t.find('.'), t.size()) + 1;    // 1-based, length + 1 when absent
    std::size_t i = m < h ? 1 : m - h + 1;  // template position
    std::size_t j = m < h ? 1 + h - m : 1;  // text position
    std::string collected;
    bool separatorSeen = false;
    util::Value integerPart;
    for (; i <= t.size() && j <= n; ++i, ++j) {
        const char c = v[j - 1];
        const char tc = t[i - 1];
        if (c == decimal && !separatorSeen) {
            integerPart = collected.empty() ? (nullable ? util::Value() : util::Value(0)) : makeNumber(readDigits(collected), 0);
            separatorSeen = true;
            collected.clear();
        } else if (tc == '9' || tc == '#' || tc == '$' || tc == '*') {
            if (c >= '0' && c <= '9')
                collected += c;
            else if (c == '-')
                negative = true;
        }
    }
    if (i > t.size() && j <= n) collected += v.substr(j - 1);

    util::Value result;
    if (separatorSeen) {
        if (!collected.empty()) {
            const std::string digits = collected.substr(0, collected.find_first_not_of("0123456789"));
            const int count = static_cast<int>(digits.size());
            const double whole = integerPart.isNil() ? 0.0 : integerPart.number();
            const double fraction = count > 0 ? util::textToNumber("0." + digits) : 0.0;
            result = util::Value(whole + fraction, count);
        } else {
            result = integerPart;
        }
    } else if (collected.empty()) {
        result = nullable ? util::Value() : util::Value(0);
    } else {
        result = makeNumber(readDigits(collected), 0);
    }
    return negative ? negate(result) : result;
}

util::Value toText(std::string_view text, const Parsed& p, bool nullable) {
    std::string out;
    if (!has(p.functions, 'R')) {
        out = std::string(text);
    } else {
        const std::string& t = p.rawTempl;
        std::size_t j = 0;
        for (; j < text.size() && j < t.size(); ++j)
            if (isEditTemplChar(t[j])) out += text[j];
        out += text.substr(j);
    }
    if (nullable && util::trim(out).empty() && out.find_first_not_of(' ') == std::string::npos) return std::string();
    return out;
}

util::Value toLogical(std::string_view text, const Parsed& p, bool nullable) {
    const std::string_view v = util::trim(text);
    if (v.empty() && nullable) return {};
    std::array<std::string, 5> trueWords;
    if (has(p.templ, 'L') || has(p.functions, 'L')) {
        trueWords = {"TRUE", ".T.", "T", "YES", "Y"};
    } else {
        trueWords = {setLiteral(kNatTrueWord), ".T.", setLiteral(kNatTrueLetter), setLiteral(kNatYesWord),
                     setLiteral(kNatYesLetter)};
    }
    std::string candidate;
    if (p.templ.empty()) {
        candidate = std::string(v);
    } else {
        std::size_t at = 0;
        if (has(p.functions, 'R')) {
            at = p.rawTempl.find_first_of("YL");
            if (at == std::string::npos || at >= text.size()) return false;
        }
        if (at >= text.size()) return false;
        candidate = std::string(1, text[at]);
    }
    candidate = util::upper(candidate);
    return std::any_of(trueWords.begin(), trueWords.end(),
                       [&](const std::string& w) { return !w.empty() && w == candidate; });
}

util::Value toDate(std::string_view text, const Parsed& p, bool nullable) {
    const std::string_view v = util::trim(text);
    util::Date d;
    if (has(p.functions, 'E')) {
        const std::string old = util::dateFormat();
        util::setDateFormat(europeanDateFormat());
        d = util::Date::fromText(v);
        util::setDateFormat(old);
    } else {
        d = util::Date::fromText(v);
    }
    if (d.isEmpty() && nullable) return {};
    return d;
}

}  // namespace

util::Value textToValue(std::string_view text, std::string_view picture, std::string_view type) {
    if (type.empty()) return {};
    const char letter = util::upperChar(type.front());
    const bool nullable = type.size() >= 2 && type[1] == '0';
    const Parsed p = parse(picture);
    switch (letter) {
    case 'N': return toNumber(text, p, nullable);
    case 'C': return toText(text, p, nullable);
    case 'L': return toLogical(text, p, nullable);
    case 'D': return toDate(text, p, nullable);
    default: return {};
    }
}

}  // namespace zaro::edit
