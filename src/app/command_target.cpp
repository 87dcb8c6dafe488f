#include "app/command_target.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "util/ansi.h"

namespace zaro::app {
namespace {

// Screen coordinates beyond this are no screen's.
constexpr int kMaxCoordinate = 1 << 20;

std::optional<tk::RECT> rectFrom(std::string_view text) {
    std::array<int, 4> v{};
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::size_t comma = i + 1 < v.size() ? text.find(',') : text.size();
        if (comma == std::string_view::npos) return std::nullopt;
        const std::string_view number = text.substr(0, comma);
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), v[i]);
        if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
        if (v[i] < -kMaxCoordinate || v[i] > kMaxCoordinate) return std::nullopt;
        text.remove_prefix(std::min(text.size(), comma + 1));
    }
    const auto [x, y, width, height] = v;
    if (width <= 0 || height <= 0) return std::nullopt;
    return tk::RECT{x, y, x + width, y + height};
}

}  // namespace

std::optional<CommandTarget> targetFrom(const std::vector<std::string>& arguments) {
    std::optional<std::string_view> place, text;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view a = arguments[i];
        if (a.starts_with(kTargetOption)) place = a.substr(kTargetOption.size());
        else if (a.starts_with(kTargetTextOption)) text = a.substr(kTargetTextOption.size());
    }
    if (!place) return std::nullopt;
    const std::optional<tk::RECT> rect = rectFrom(*place);
    if (!rect) return std::nullopt;
    CommandTarget target{*rect, std::nullopt};
    if (text) target.text = util::utf8ToAnsi(*text);
    return target;
}

}  // namespace zaro::app
