#include "toolkit/headless/headless_controls.h"

#include <algorithm>

#include "toolkit/child_controls.h"
#include "toolkit/headless/headless_dialog.h"
#include "toolkit/headless/post_queue.h"
#include "toolkit/toolkit.h"
#include "util/text.h"

namespace zaro::tk::headless {

template <class Base>
void ControlState<Base>::setFocus() {
    owner_.setFocused(this);
}

template <class Base>
bool ControlState<Base>::hasFocus() const {
    return owner_.focused() == this;
}

template class ControlState<Control>;
template class ControlState<EditControl>;
template class ControlState<CustomControl>;
template class ControlState<ComboBox>;

void HeadlessEdit::setText(std::string_view text) {
    text_ = upperCase_ ? util::upper(text) : std::string(text);
    selStart_ = selEnd_ = 0;
}

void HeadlessEdit::setSelection(int start, int end) {
    const int n = static_cast<int>(text_.size());
    auto clamp = [n](int v) { return v < 0 || v > n ? n : v; };  // -1 means the end, as EM_SETSEL
    selStart_ = clamp(start);
    selEnd_ = clamp(end);
}

std::optional<std::int64_t> HeadlessEdit::deliver(const Message& m) {
    if (filter_) {
        if (auto answer = filter_(m)) return answer;
    }
    if (m.msg == WM_GETDLGCODE) return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    if (m.msg == EM_GETSEL) return selStart_ | (static_cast<std::int64_t>(selEnd_) << 16);
    defaultHandling(m);
    return std::nullopt;
}

bool deliverKeyPress(const std::function<std::optional<std::int64_t>(const Message&)>& deliver, int virtualKey,
                     char ch) {
    const auto code = deliver(Message{WM_GETDLGCODE, static_cast<std::uint64_t>(virtualKey), 0});
    const bool dialogKey = virtualKey == VK_RETURN || virtualKey == VK_ESCAPE || virtualKey == VK_TAB;
    if (dialogKey && !(code && (*code & DLGC_WANTALLKEYS))) return false;
    if (deliver(Message{WM_KEYDOWN, static_cast<std::uint64_t>(virtualKey), 0})) return true;
    if (ch) deliver(Message{WM_CHAR, static_cast<unsigned char>(ch), 0});
    return true;
}

bool HeadlessEdit::pressKey(int virtualKey, char ch) {
    return deliverKeyPress([this](const Message& m) { return deliver(m); }, virtualKey, ch);
}

void HeadlessEdit::typeText(std::string_view text) {
    for (char c : text) {
        const int vk = (c >= 'a' && c <= 'z') ? c - 32 : static_cast<unsigned char>(c);
        pressKey(vk, c);
    }
}

void HeadlessEdit::postMessage(const Message& m) {
    postQueue().post(
        alive_,
        [this, m] {
            const auto consumed = deliver(m);
            if (m.msg != WM_KEYDOWN || consumed) return;
            if (const char c = keyToChar(static_cast<int>(m.wParam), false)) {
                postMessage(Message{WM_CHAR, static_cast<unsigned char>(c), 0});
            }
        },
        m.msg);
}

void HeadlessEdit::setFocus() {
    const bool had = hasFocus();
    ControlState::setFocus();
    if (!had) deliver(Message{WM_SETFOCUS, 0, 0});
}

void HeadlessEdit::loseFocus() {
    if (hasFocus()) owner_.setFocused(nullptr);
    deliver(Message{WM_KILLFOCUS, 0, 0});
}

void HeadlessEdit::rightClick() { deliver(Message{WM_RBUTTONDOWN, MK_RBUTTON, 0}); }

void HeadlessEdit::doubleClick() { deliver(Message{WM_LBUTTONDBLCLK, MK_LBUTTON, 0}); }

void HeadlessEdit::deliverPosted(std::uint32_t lastMessage) { postQueue().deliverTo(alive_, lastMessage); }

void HeadlessEdit::paint() {
    if (painted_) painted_();
}

void HeadlessEdit::defaultHandling(const Message& m) {
    const int n = static_cast<int>(text_.size());
    int s = std::min(selStart_, selEnd_), e = std::max(selStart_, selEnd_);
    if (m.msg == WM_CHAR) {
        const auto c = static_cast<char>(m.wParam);
        if (c == '\b') {
            if (s == e && s > 0) --s;
            text_.erase(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
            selStart_ = selEnd_ = s;
            return;
        }
        if (static_cast<unsigned char>(c) < 32) return;
        if (s == e && overwrite_ && e < n) ++e;
        text_.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s), 1,
                      upperCase_ ? util::upperChar(c) : c);
        selStart_ = selEnd_ = s + 1;
    } else if (m.msg == EM_SETSEL) {
        setSelection(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
    } else if (m.msg == WM_LBUTTONDBLCLK) {
        setSelection(0, n);
    } else if (m.msg == WM_KEYDOWN) {
        switch (static_cast<int>(m.wParam)) {
        case VK_LEFT: selStart_ = selEnd_ = std::max(0, s == e ? s - 1 : s); break;
        case VK_RIGHT: selStart_ = selEnd_ = std::min(n, s == e ? e + 1 : e); break;
        case VK_HOME: selStart_ = selEnd_ = 0; break;
        case VK_END: selStart_ = selEnd_ = n; break;
        case VK_DELETE:
            if (s == e && e < n) ++e;
            text_.erase(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
            selStart_ = selEnd_ = s;
            break;
        default: break;
        }
    }
}

void HeadlessButton::click() {
    if (enabled_ && visible_) owner_.handler().onCommand(id_);
}

}  // namespace zaro::tk::headless
