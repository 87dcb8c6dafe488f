// The built-in functions of the expression evaluator, with xBase meanings:
// positions are 1-based, ROUND rounds halves away from zero, STR writes "."
// as its decimal point. A function that gets an argument of the wrong type,
// or cannot represent its result, answers nil.
#include <algorithm>
#include <cmath>
#include <limits>

#include "util/expression_program.h"
#include "util/number_format.h"
#include "util/settings.h"
#include "util/text.h"

namespace zaro::util {
namespace {

using Args = std::span<const Value>;
// The minimum number of decimals that these results get.
constexpr int kDefaultDecimals = 2;  // results of SQRT, EXP, LOG
// The cap on decimals for ROUND and VAL results.
constexpr int kMaxDecimals = 15;
// A STR width above this gives nil.
constexpr std::int64_t kMaxStrWidth = 1024;

bool allNumbers(Args a) {
    // True for no arguments.
    return std::all_of(a.begin(), a.end(), [](const Value& v) { return v.isNumber(); });
}

// A whole number as an integer when it fits, else a float of no decimals.
bool wholeNumber(double x, Number& r) {
    // Infinities and NaN fail. The 9e18 bound is below the int64 maximum, so the cast is defined;
    // larger values stay doubles.
    if (!std::isfinite(x)) return false;
    r = std::fabs(x) < 9.0e18 ? Number::ofInteger(static_cast<std::int64_t>(x)) : Number{x, 0, 0, false};
    return true;
}

// Negative decimals count as 0, and a non-finite x fails.
bool numberResult(Number& r, double x, int decimals) { return setNumber(r, x, decimals < 0 ? 0 : decimals); }

// --- numbers: each on Numbers (for numeric programs), and on Values through onNumbers

using Numbers = std::span<const Number>;

// Converts up to two arguments into Numbers on the stack. A non-number argument, or a failure of
// F, gives nil.
template <bool (*F)(Numbers, Number&)>
Value onNumbers(Args a) {
    Number n[2];  // these functions take one or two arguments
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!toNumber(a[i], n[i])) return {};
    Number r;
    return F(Numbers(n, a.size()), r) ? toValue(r) : Value();
}

bool numAbs(Numbers a, Number& r) {
    // The smallest int64 has no positive counterpart, so it goes through doubles along with
    // non-integers. An integer input then gets 0 decimals.
    if (a[0].integer && a[0].i != std::numeric_limits<std::int64_t>::min()) {
        r = Number::ofInteger(a[0].i < 0 ? -a[0].i : a[0].i);
        return true;
    }
    return numberResult(r, std::fabs(a[0].value()), a[0].integer ? 0 : a[0].decimals);
}

bool numInt(Numbers a, Number& r) {
    // Truncates toward zero, so INT(-2.7) is -2.
    if (!a[0].integer) return wholeNumber(std::trunc(a[0].x), r);
    r = a[0];
    return true;
}

// CEILING(-2.5) is -2, and FLOOR(-2.5) is -3.
bool numCeiling(Numbers a, Number& r) { return wholeNumber(std::ceil(a[0].value()), r); }
bool numFloor(Numbers a, Number& r) { return wholeNumber(std::floor(a[0].value()), r); }

// ROUND(n, d): d may be negative (ROUND(1250, -2) is 1300).
bool numRound(Numbers a, Number& r) {
    const double x = a[0].value();
    // Clamping keeps the later cast and pow within a small range. From 15 decimals upward, x is
    // returned unrounded with 15 decimals.
    const std::int64_t d = std::clamp<std::int64_t>(clampedInteger(a[1]), -400, 400);
    if (d >= kMaxDecimals) return numberResult(r, x, kMaxDecimals);
    if (d > 0) return numberResult(r, roundHalfAway(x, static_cast<int>(d)), static_cast<int>(d));
    // For example, ROUND(1250, -2) gives scale 100, 12.5 rounds to 13, and the result is 1300.
    const double scale = std::pow(10.0, static_cast<double>(-d));
    // A scale beyond the double range, with -d above 308, rounds every finite number to 0.
    if (!std::isfinite(scale)) {
        r = Number::ofInteger(0);
        return true;
    }
    return wholeNumber(roundHalfAway(x / scale, 0) * scale, r);
}

template <bool wantMax>
bool numExtreme(Numbers a, Number& r) {
    // Only a strictly larger or smaller value replaces the best one, so the first of equal values
    // wins and keeps its own decimals.
    std::size_t best = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        const int c = order(a[i], a[best]);
        if (wantMax ? c > 0 : c < 0) best = i;
    }
    r = a[best];
    return true;
}

Value extreme(Args a, bool wantMax) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        int c;
        // Arguments that order cannot compare, such as MAX(1, "A"), give nil.
        if (!order(a[i], a[best], c)) return {};
        if (wantMax ? c > 0 : c < 0) best = i;
    }
    return a[best];
}

Value fnMax(Args a) { return extreme(a, true); }
Value fnMin(Args a) { return extreme(a, false); }

bool numMod(Numbers a, Number& r) {
    // Any failure of the modulo in numberArithmetic becomes nil through onNumbers.
    r = a[0];
    return numberArithmetic(Op::Modulo, r, a[1]);
}

Value fnSqrt(Args a) {
    // A negative argument gives nil, and the result keeps the argument's decimals or at least 2.
    if (!a[0].isNumber() || a[0].number() < 0) return {};
    return numberValue(std::sqrt(a[0].number()), std::max(a[0].decimals(), kDefaultDecimals));
}

Value fnExp(Args a) {
    if (!a[0].isNumber()) return {};
    // An exp that overflows to infinity gives nil through numberValue.
    return numberValue(std::exp(a[0].number()), std::max(a[0].decimals(), kDefaultDecimals));
}

Value fnLog(Args a) {
    // Zero and negative arguments give nil.
    if (!a[0].isNumber() || a[0].number() <= 0) return {};
    return numberValue(std::log(a[0].number()), std::max(a[0].decimals(), kDefaultDecimals));
}

// STR(n[, width[, decimals]]): width 10 by default; the decimals are those
// of n without a width, 0 with one. A number too wide gives "*".
Value fnStr(Args a) {
    if (!allNumbers(a)) return {};
    // When decimals are given explicitly they are clamped to 0..width before formatting.
    const std::int64_t width = a.size() > 1 ? clampedInteger(a[1]) : 10;
    if (width < 1 || width > kMaxStrWidth) return {};
    std::int64_t decimals = a.size() > 2 ? clampedInteger(a[2]) : (a.size() > 1 ? 0 : a[0].decimals());
    decimals = std::clamp<std::int64_t>(decimals, 0, width);
    std::string s = formatNumber(a[0].number(), static_cast<int>(width), static_cast<int>(decimals));
    // This is where a right-aligned field puts the decimal separator: width 8 with 2 decimals puts
    // it at index 5. The setting's separator there is replaced by ".".
    const auto point = static_cast<std::size_t>(width - decimals - 1);
    // When decimals equal the width there is no room for a point, and point would be negative, so
    // this is skipped.
    if (decimals > 0 && decimals < width && s[point] == separators().decimal) s[point] = '.';
    return Value(std::move(s));
}

// STRZERO(n[, width[, decimals]]): STR with leading zeros, the sign first.
Value fnStrZero(Args a) {
    // An overflowing "*" result is returned as it is. Otherwise blanks and the minus become zeros
    // and the sign goes first: STRZERO(-5, 4) turns "  -5" into "0005" and then "-005".
    Value v = fnStr(a);
    if (v.isNil()) return v;
    std::string s = v.text();
    if (s.find('*') != std::string::npos) return v;
    const bool negative = s.find('-') != std::string::npos;
    for (char& c : s)
        if (c == ' ' || c == '-') c = '0';
    if (negative) s[0] = '-';
    return Value(std::move(s));
}

// VAL(text): the number at the start of the text, with as many decimals as
// it writes.
Value fnVal(Args a) {
    if (!a[0].isText()) return {};
    const std::string& s = a[0].text();
    const double x = textToNumber(s);
    int decimals = 0;
    const std::size_t point = s.find_first_of(".,");
    // Digits after the first "." or "," count only when everything before it is blanks, tabs,
    // signs or digits. "12.50abc" gives 2 decimals, and "abc1.5" gives none.
    if (point != std::string::npos && s.find_first_not_of(" \t+-0123456789") >= point)
        while (point + 1 + static_cast<std::size_t>(decimals) < s.size() &&
               std::isdigit(static_cast<unsigned char>(s[point + 1 + static_cast<std::size_t>(decimals)])))
            ++decimals;
    // 9e15 is below 2^53, so the whole number converts to int64 exactly, and VAL("12") is the
    // integer 12.
    if (decimals == 0 && std::fabs(x) < 9.0e15) return Value(static_cast<std::int64_t>(x));
    return numberValue(x, std::min(decimals, kMaxDecimals));
}

// --- texts

template <std::string (*F)(std::string_view)>
Value textMap(Args a) {
    // Any non-text argument gives nil.
    return a[0].isText() ? Value(F(a[0].text())) : Value();
}

template <std::string_view (*F)(std::string_view)>
Value textTrim(Args a) {
    // The trim routines return views into the argument, from which a new text Value is built.
    return a[0].isText() ? Value(F(a[0].text())) : Value();
}

// A count argument as a size within the text limit; false when too large.
bool count(const Value& v, std::size_t& n) {
    // A non-number fails, and so does a count above the text limit. A negative count becomes 0.
    if (!v.isNumber()) return false;
    const std::int64_t i = clampedInteger(v);
    if (i > static_cast<std::int64_t>(Expression::kMaxTextLength)) return false;
    n = i < 0 ? 0 : static_cast<std::size_t>(i);
    return true;
}

// SUBSTR(text, start[, length]): a negative start counts from the end.
Value fnSubstr(Args a) {
    if (!a[0].isText() || !a[1].isNumber() || (a.size() > 2 && !a[2].isNumber())) return {};
    const std::string& s = a[0].text();
    const auto size = static_cast<std::int64_t>(s.size());
    std::int64_t start = clampedInteger(a[1]);
    // Start 0 acts as 1. A negative start counts from the end: SUBSTR("HELLO", -3) starts at index
    // 2 and gives "LLO", and one longer than the text starts at 0.
    start = start > 0 ? start - 1 : (start < 0 ? std::max<std::int64_t>(size + start, 0) : 0);
    if (start >= size) return Value("");
    std::int64_t length = a.size() > 2 ? clampedInteger(a[2]) : size;
    if (length <= 0) return Value("");
    // The length is clipped to what remains after start.
    length = std::min(length, size - start);
    return Value(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
}

Value fnLeft(Args a) {
    if (!a[0].isText() || !a[1].isNumber()) return {};
    const std::string& s = a[0].text();
    // The count is clamped to the text, so LEFT("AB", 5) is "AB" and a negative count gives "".
    const std::int64_t n = std::clamp<std::int64_t>(clampedInteger(a[1]), 0, static_cast<std::int64_t>(s.size()));
    return Value(s.substr(0, static_cast<std::size_t>(n)));
}

Value fnRight(Args a) {
    if (!a[0].isText() || !a[1].isNumber()) return {};
    const std::string& s = a[0].text();
    // The same clamping keeps the substr start within the text.
    const std::int64_t n = std::clamp<std::int64_t>(clampedInteger(a[1]), 0, static_cast<std::int64_t>(s.size()));
    return Value(s.substr(s.size() - static_cast<std::size_t>(n)));
}

Value fnLen(Args a) {
    // Counts bytes.
    return a[0].isText() ? Value(static_cast<std::int64_t>(a[0].text().size())) : Value();
}

Value fnSpace(Args a) {
    std::size_t n;
    // Gives nil when the count is not a number or exceeds the text limit.
    return count(a[0], n) ? Value(std::string(n, ' ')) : Value();
}

Value fnReplicate(Args a) {
    std::size_t n;
    if (!a[0].isText() || !count(a[1], n)) return {};
    const std::string& s = a[0].text();
    // The division keeps the size product from overflowing and within the text limit. An empty
    // text gives "" for any count.
    if (!s.empty() && n > Expression::kMaxTextLength / s.size()) return {};
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return Value(std::move(out));
}

// The text that PADR/PADL/PADC pad: numbers and dates are turned into text.
bool padSource(const Value& v, std::string& s) {
    // Numbers go through STR with its default width of 10 and are then trimmed, so PADL(5, 3)
    // gives "  5".
    if (v.isText()) {
        s = v.text();
    } else if (v.isNumber()) {
        const Value str = fnStr(std::span<const Value>(&v, 1));
        if (str.isNil()) return false;
        s = std::string(trim(str.text()));
    } else if (v.isDate()) {
        s = v.date().toText();
    } else {
        return false;
    }
    return true;
}

enum class Side { Right, Left, Centre };

Value pad(Args a, Side side) {
    std::string s;
    std::size_t n;
    if (!padSource(a[0], s) || !count(a[1], n) || (a.size() > 2 && !a[2].isText())) return {};
    // The fill is the first character of the third argument, or a blank when that is missing or
    // empty.
    const char fill = a.size() > 2 && !a[2].text().empty() ? a[2].text()[0] : ' ';
    // A text that is too long loses its left end for PADL and its right end otherwise.
    if (s.size() >= n) return Value(side == Side::Left ? s.substr(s.size() - n) : s.substr(0, n));
    const std::size_t missing = n - s.size();
    // Centring puts the odd extra character on the right: PADC("AB", 5, "*") gives "*AB**".
    const std::size_t before = side == Side::Left ? missing : side == Side::Centre ? missing / 2 : 0;
    return Value(std::string(before, fill) + s + std::string(missing - before, fill));
}

Value fnPadR(Args a) { return pad(a, Side::Right); }
Value fnPadL(Args a) { return pad(a, Side::Left); }
Value fnPadC(Args a) { return pad(a, Side::Centre); }

Value fnAt(Args a) {
    if (!a[0].isText() || !a[1].isText()) return {};
    // Gives the 1-based position of the first text in the second, or 0. An empty needle gives 0.
    if (a[0].text().empty()) return Value(std::int64_t{0});
    const std::size_t at = a[1].text().find(a[0].text());
    return Value(at == std::string::npos ? std::int64_t{0} : static_cast<std::int64_t>(at) + 1);
}

Value fnChr(Args a) {
    if (!a[0].isNumber()) return {};
    // Only the low 8 bits count, so CHR(321) equals CHR(65).
    return Value(std::string(1, static_cast<char>(clampedInteger(a[0]) & 0xFF)));
}

Value fnAsc(Args a) {
    if (!a[0].isText()) return {};
    const std::string& s = a[0].text();
    // The unsigned cast keeps bytes above 127 positive, and an empty text gives 0.
    return Value(s.empty() ? std::int64_t{0} : static_cast<std::int64_t>(static_cast<unsigned char>(s[0])));
}

// --- dates

Value fnDate(Args) { return Value(Date::today()); }
// Each conversion gives nil when its argument is of the wrong type.
Value fnCtod(Args a) { return a[0].isText() ? Value(Date::fromText(a[0].text())) : Value(); }
Value fnStod(Args a) { return a[0].isText() ? Value(Date::fromDtos(a[0].text())) : Value(); }
Value fnDtoc(Args a) { return a[0].isDate() ? Value(a[0].date().toText()) : Value(); }
Value fnDtos(Args a) { return a[0].isDate() ? Value(a[0].date().toDtos()) : Value(); }

template <int (Date::*F)() const>
Value datePart(Args a) {
    // F picks the Date member, and a non-date argument gives nil.
    return a[0].isDate() ? Value(static_cast<std::int64_t>((a[0].date().*F)())) : Value();
}

// --- any type

Value fnEmpty(Args a) {
    // Nil counts as empty. A type not tested here, other than nil, is never empty, and a list with
    // a null pointer counts as empty.
    const Value& v = a[0];
    if (v.isText()) return Value(isEmptyText(v.text()));
    if (v.isNumber()) return Value(v.number() == 0.0);
    if (v.isDate()) return Value(v.date().isEmpty());
    if (v.isLogical()) return Value(!v.logical());
    if (v.isList()) return Value(!v.list() || v.list()->empty());
    return Value(v.isNil());
}

// The largest argument count accepted by MAX and MIN.
constexpr int kMany = 255;

// Each entry holds a name, the fewest and most arguments, and the routine on Values, then
// optionally a flag and the routine on Numbers. Programs store positions in this array through
// functionIndex, so reordering the entries changes what stored indices mean.
const Function kFunctions[] = {
    {"ABS", 1, 1, onNumbers<numAbs>, true, numAbs},
    {"ALLTRIM", 1, 1, textTrim<trim>},
    {"ASC", 1, 1, fnAsc},
    {"AT", 2, 2, fnAt},
    {"CEILING", 1, 1, onNumbers<numCeiling>, true, numCeiling},
    {"CHR", 1, 1, fnChr},
    {"CTOD", 1, 1, fnCtod},
    {"DATE", 0, 0, fnDate, false},
    {"DAY", 1, 1, datePart<&Date::day>},
    {"DOW", 1, 1, datePart<&Date::dayOfWeek>},
    {"DTOC", 1, 1, fnDtoc},
    {"DTOS", 1, 1, fnDtos},
    {"EMPTY", 1, 1, fnEmpty},
    {"EXP", 1, 1, fnExp},
    {"FLOOR", 1, 1, onNumbers<numFloor>, true, numFloor},
    {"INT", 1, 1, onNumbers<numInt>, true, numInt},
    {"LEFT", 2, 2, fnLeft},
    {"LEN", 1, 1, fnLen},
    {"LOG", 1, 1, fnLog},
    {"LOWER", 1, 1, textMap<lower>},
    {"LTRIM", 1, 1, textTrim<trimLeft>},
    {"MAX", 2, kMany, fnMax, true, numExtreme<true>},
    {"MIN", 2, kMany, fnMin, true, numExtreme<false>},
    {"MOD", 2, 2, onNumbers<numMod>, true, numMod},
    {"MONTH", 1, 1, datePart<&Date::month>},
    {"PADC", 2, 3, fnPadC},
    {"PADL", 2, 3, fnPadL},
    {"PADR", 2, 3, fnPadR},
    {"REPLICATE", 2, 2, fnReplicate},
    {"RIGHT", 2, 2, fnRight},
    {"ROUND", 2, 2, onNumbers<numRound>, true, numRound},
    {"RTRIM", 1, 1, textTrim<trimRight>},
    {"SPACE", 1, 1, fnSpace},
    {"SQRT", 1, 1, fnSqrt},
    {"STOD", 1, 1, fnStod},
    {"STR", 1, 3, fnStr},
    {"STRZERO", 1, 3, fnStrZero},
    {"SUBSTR", 2, 3, fnSubstr},
    {"TRIM", 1, 1, textTrim<trimRight>},
    {"UPPER", 1, 1, textMap<upper>},
    {"VAL", 1, 1, fnVal},
    {"YEAR", 1, 1, datePart<&Date::year>},
};

}  // namespace

const Function* findFunction(std::string_view upperName) {
    // A linear search that expects the name already in upper case, giving nullptr when nothing
    // matches.
    for (const Function& f : kFunctions)
        if (upperName == f.name) return &f;
    return nullptr;
}

// No bounds check: the index must come from functionIndex.
const Function& functionAt(std::int32_t index) { return kFunctions[index]; }

// The entry's position, derived from its address within kFunctions.
std::int32_t functionIndex(const Function& f) { return static_cast<std::int32_t>(&f - kFunctions); }

}  // namespace zaro::util
