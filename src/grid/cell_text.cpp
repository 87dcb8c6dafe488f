#include "grid/cell_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "util/number_format.h"
#include "util/settings.h"
#include "util/text.h"

namespace zaro::grid {
namespace {
constexpr std::size_t kPictureWidth = 15;

// The digits of an integer, without sign.
std::string integerDigits(std::int64_t i) {
    char buf[24];
    const std::uint64_t magnitude = i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
    return std::string(buf, r.ptr);
}

std::string plainNumber(const util::Value& v) {
    if (v.isInteger()) return (v.integer() < 0 ? "-" : "") + integerDigits(v.integer());
    return std::string(util::trim(util::formatNumber(v.number(), 40, v.decimals())));
}

// `digits` (no sign) grouped in threes, right-aligned in the picture's width.
std::string groupDigits(std::string_view digits, bool negative) {
    const char sep = util::separators().thousands;
    std::string out;
    out.reserve(kPictureWidth);
    if (negative) out += '-';
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    if (digits.size() > 12 || out.size() > kPictureWidth) return std::string(kPictureWidth, '*');
    out.insert(0, kPictureWidth - out.size(), ' ');
    return out;
}

std::string grouped(const util::Value& v) {
    if (v.isInteger()) {
        const std::string digits = integerDigits(v.integer());
        return std::string(util::trimLeft(groupDigits(digits, v.integer() < 0)));
    }
    return std::string(util::trimLeft(formatWholeGrouped(v.number())));
}
}  // namespace

std::string formatWholeGrouped(double x) {
    // Rounded to a whole number, halves away from zero.
    const std::string whole = util::formatNumber(x, 40, 0);
    const std::string_view digits = util::trim(whole);
    if (digits.empty() || digits[0] == '*') return std::string(kPictureWidth, '*');
    const bool negative = digits[0] == '-';
    return groupDigits(negative ? digits.substr(1) : digits, negative);
}

util::Value cellContent(const util::Value& value, int kind) {
    switch (kind) {
    case kKindText:
        if (!value.isText()) return value;
        return util::Value(std::string(util::trimRight(value.text())));
    case kKindNumber:
        if (!value.isNumber()) return value;
        return util::Value(plainNumber(value));
    case kKindWholeOrEmpty:
    case kKindWholeFixed:
        if (!value.isNumber()) return value;
        if (std::fabs(value.number()) < 0.001) return util::Value(std::string());
        return util::Value(grouped(value));
    case kKindWhole:
        if (!value.isNumber()) return value;
        return util::Value(grouped(value));
    case kKindDate:
        if (!value.isDate()) return value;
        return util::Value(value.date().toText());
    case kKindNumberOrEmpty:
        if (!value.isNumber()) return value;
        if (value.number() == 0.0) return util::Value(std::string());
        return util::Value(plainNumber(value));
    case kKindDateOrEmpty:
        if (!value.isDate()) return value;
        if (value.date().isEmpty()) return util::Value(std::string());
        return util::Value(value.date().toText());
    default: return value;
    }
}

std::string cellText(const util::Value& content) {
    if (content.isText()) return content.text();
    if (content.isNumber()) return plainNumber(content);
    if (content.isDate()) return content.date().toText();
    if (content.isLogical()) return content.logical() ? ".T." : ".F.";
    if (content.isSymbol()) return content.symbol().name();
    return std::string();
}

}  // namespace zaro::grid
