#include "toolkit/headless/headless_child_controls.h"

#include <algorithm>

#include "toolkit/headless/headless_custom_control.h"
#include "toolkit/headless/headless_dialog.h"
#include "toolkit/headless/post_queue.h"

namespace zaro::tk::headless {
namespace {

ControlTemplate childTemplate(int id, const RECT& rect, std::uint32_t style, ControlKind kind) {
    ControlTemplate t;
    t.id = id;
    t.kind = kind;
    t.style = style;
    t.width = rect.width();
    t.height = rect.height();
    return t;
}

}  // namespace

std::string HeadlessComboBox::text() const {
    return current_ >= 0 ? choices_[static_cast<std::size_t>(current_)] : std::string();
}

void HeadlessComboBox::setText(std::string_view text) {
    const auto it = std::find(choices_.begin(), choices_.end(), text);
    if (it != choices_.end()) current_ = static_cast<int>(it - choices_.begin());
}

void HeadlessComboBox::setChoices(const std::vector<std::string>& choices) {
    choices_ = choices;
    current_ = choices_.empty() ? -1 : 0;
}

void HeadlessComboBox::setCurrentIndex(int index) {
    current_ = index >= 0 && index < static_cast<int>(choices_.size()) ? index : -1;
}

void HeadlessComboBox::setFocus() {
    const bool had = hasFocus();
    ControlState::setFocus();
    if (!had) deliver(Message{WM_SETFOCUS, 0, 0});
}

void HeadlessComboBox::loseFocus() {
    if (hasFocus()) owner_.setFocused(nullptr);
    deliver(Message{WM_KILLFOCUS, 0, 0});
}

void HeadlessComboBox::postMessage(const Message& m) {
    postQueue().post(alive_, [this, m] { deliver(m); });
}

std::optional<std::int64_t> HeadlessComboBox::deliver(const Message& m) {
    if (filter_) {
        if (auto answer = filter_(m)) return answer;
    }
    if (m.msg == WM_GETDLGCODE) return DLGC_WANTCHARS | DLGC_WANTARROWS;
    if (m.msg == WM_KEYDOWN && !choices_.empty()) {
        const int last = static_cast<int>(choices_.size()) - 1;
        switch (static_cast<int>(m.wParam)) {
        case VK_UP: current_ = std::max(0, current_ - 1); break;
        case VK_DOWN: current_ = std::min(last, current_ + 1); break;
        case VK_HOME: current_ = 0; break;
        case VK_END: current_ = last; break;
        default: break;
        }
    }
    return std::nullopt;
}

bool HeadlessComboBox::pressKey(int virtualKey, char ch) {
    return deliverKeyPress([this](const Message& m) { return deliver(m); }, virtualKey, ch);
}

std::unique_ptr<EditControl> HeadlessToolkit::createChildEdit(CustomControl& parent, int id, const RECT& rect,
                                                              std::uint32_t style) {
    auto* host = dynamic_cast<HeadlessCustomControl*>(&parent);
    if (!host) return nullptr;
    auto edit = std::make_unique<HeadlessChildEdit>(host->dialog(), childTemplate(id, rect, style, ControlKind::Edit));
    edit->setRect(rect);
    return edit;
}

std::unique_ptr<ComboBox> HeadlessToolkit::createChildComboBox(CustomControl& parent, int id, const RECT& rect,
                                                               std::uint32_t style) {
    auto* host = dynamic_cast<HeadlessCustomControl*>(&parent);
    if (!host) return nullptr;
    auto combo =
        std::make_unique<HeadlessComboBox>(host->dialog(), childTemplate(id, rect, style, ControlKind::ComboBox));
    combo->setRect(rect);
    return combo;
}

}  // namespace zaro::tk::headless
