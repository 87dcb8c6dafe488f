#include "grid/cell_text.h"

#include <cmath>
#include <string>

#include "util/number_format.h"
#include "util/settings.h"
#include "util/text.h"

namespace zaro::grid {
namespace {
constexpr int kPictureWidth = 15;

std::string plainNumber(const util::Value& v) {
    return std::string(util::trim(util::formatNumber(v.number(), 40, v.isFloat() ? v.decimals() : 0)));
}

std::string grouped(const util::Value& v) { return std::string(util::trimLeft(formatWholeGrouped(v.number()))); }
}  // namespace

std::string formatWholeGrouped(double x) {
    const double whole = util::roundHalfAway(x, 0);
    if (!std::isfinite(whole) || std::fabs(whole) > 999999999999.0) return std::string(kPictureWidth, '*');
    const auto digits = std::to_string(static_cast<long long>(std::fabs(whole)));
    std::string out;
    const char sep = util::separators().thousands;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    if (whole < 0) out.insert(out.begin(), '-');
    if (out.size() > kPictureWidth) return std::string(kPictureWidth, '*');
    return std::string(kPictureWidth - out.size(), ' ') + out;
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
