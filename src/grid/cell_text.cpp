#include "grid/cell_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "util/number_format.h"
#include "util/picture_number.h"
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

// Integers up to 2^53 are exact doubles, and for them rounding to a whole
// number half away from zero is std::round: the shortest decimal form of a
// double that is not exactly n.5 is never n.5.
constexpr double kExactWhole = 9007199254740992.0;

// The value rounded to a whole number, when it can be done exactly without
// the text route.
std::optional<std::int64_t> wholeValue(const util::Value& v) {
    if (v.isInteger()) return v.integer();
    const double x = v.number();
    if (!(std::fabs(x) < kExactWhole)) return std::nullopt;
    return static_cast<std::int64_t>(std::round(x));
}

std::string signedDigits(std::int64_t i) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, i);
    return std::string(buf, r.ptr);
}

std::string plainNumber(const util::Value& v) {
    if (v.decimals() == 0) {
        if (const auto whole = wholeValue(v)) return signedDigits(*whole);
    }
    return std::string(util::trim(util::formatNumber(v.number(), 40, v.decimals())));
}

// `digits` (no sign) grouped in threes, without padding; empty when it
// does not fit the picture.
std::string groupDigitsTight(std::string_view digits, bool negative) {
    if (digits.size() > 12) return std::string();
    char buf[kPictureWidth + 1];
    std::size_t n = 0;
    const char sep = util::separators().thousands;
    if (negative) buf[n++] = '-';
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) buf[n++] = sep;
        buf[n++] = digits[i];
    }
    if (n > kPictureWidth) return std::string();
    return std::string(buf, n);
}

std::string grouped(const util::Value& v) {
    if (const auto whole = wholeValue(v)) {
        const std::string tight = groupDigitsTight(integerDigits(*whole), *whole < 0);
        return tight.empty() ? std::string(kPictureWidth, '*') : tight;
    }
    return std::string(util::trimLeft(formatWholeGrouped(v.number())));
}
}  // namespace

std::string formatWholeGrouped(double x) { return util::formatPictureNumber(x, kPicNumero); }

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
