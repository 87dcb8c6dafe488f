#include "toolkit/headless/headless_custom_control.h"

#include <algorithm>

#include "toolkit/headless/headless_dialog.h"
#include "toolkit/headless/post_queue.h"

namespace zaro::tk::headless {
namespace {
ControlTemplate customTemplate(int id) {
    ControlTemplate t;
    t.id = id;
    t.kind = ControlKind::Custom;
    return t;
}

RECT unite(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}
}  // namespace

HeadlessCustomControl::HeadlessCustomControl(HeadlessDialog& owner, int id, RECT rect)
    : ControlState<CustomControl>(owner, customTemplate(id)) {
    rect_ = rect;
}

void HeadlessCustomControl::invalidate(const RECT* rect) {
    invalidations.push_back(rect ? std::optional<RECT>(*rect) : std::nullopt);
    const RECT area = rect ? *rect : clientRect();
    invalid_ = invalid_ ? unite(*invalid_, area) : area;
}

void HeadlessCustomControl::updateNow() { paintInvalid(); }

std::unique_ptr<Canvas> HeadlessCustomControl::getCanvas() { return std::make_unique<RecordingCanvas>(screenLog_); }

void HeadlessCustomControl::setScrollRange(int min, int max) {
    scrollMin_ = min;
    scrollMax_ = max;
    scrollPos_ = std::clamp(scrollPos_, min, std::max(min, max));
    ++scrollRangeSets;
}

void HeadlessCustomControl::setScrollPos(int pos) {
    scrollPos_ = std::clamp(pos, scrollMin_, std::max(scrollMin_, scrollMax_));
    ++scrollPosSets;
}

void HeadlessCustomControl::setFocus() {
    if (hasFocus()) return;
    owner_.setFocused(this);
    if (handler_) handler_->onFocusChange(true);
}

void HeadlessCustomControl::loseFocus() {
    if (!hasFocus()) return;
    owner_.setFocused(nullptr);
    if (handler_) handler_->onFocusChange(false);
}

RecordingCanvas* HeadlessCustomControl::paintInvalid() {
    if (!invalid_) return nullptr;
    const RECT area = *invalid_;
    return &paint(&area);
}

RecordingCanvas& HeadlessCustomControl::paint(const RECT* rect) {
    const RECT area = rect ? *rect : clientRect();
    invalid_.reset();  // validated, as BeginPaint does, whatever the handler draws
    lastPaint_ = std::make_unique<RecordingCanvas>();
    ++paintCount;
    if (handler_) handler_->onPaint(*lastPaint_, area);
    return *lastPaint_;
}

void HeadlessCustomControl::resize(int width, int height) {
    rect_.right = rect_.left + width;
    rect_.bottom = rect_.top + height;
    if (handler_) handler_->onResize(width, height);
}

void HeadlessCustomControl::mouseDown(int button, POINT at, std::uint32_t keys) {
    if (handler_) handler_->onMouseDown(button, at, keys);
}

void HeadlessCustomControl::mouseUp(int button, POINT at, std::uint32_t keys) {
    if (handler_) handler_->onMouseUp(button, at, keys);
}

void HeadlessCustomControl::doubleClick(int button, POINT at, std::uint32_t keys) {
    if (handler_) handler_->onDoubleClick(button, at, keys);
}

void HeadlessCustomControl::mouseMove(POINT at, std::uint32_t keys) {
    if (handler_) handler_->onMouseMove(at, keys);
}

std::optional<std::int64_t> HeadlessCustomControl::send(const Message& m) {
    return handler_ ? handler_->onMessage(m) : std::nullopt;
}

void HeadlessCustomControl::pressKey(int virtualKey, char ch) {
    send(Message{WM_GETDLGCODE, static_cast<std::uint64_t>(virtualKey), 0});
    if (send(Message{WM_KEYDOWN, static_cast<std::uint64_t>(virtualKey), 0})) return;
    if (ch) typeChar(ch);
}

void HeadlessCustomControl::postMessage(const Message& message) {
    postQueue().post(alive_, [this, message] { send(message); }, message.msg);
}

void HeadlessCustomControl::typeChar(char ch) { send(Message{WM_CHAR, static_cast<unsigned char>(ch), 0}); }

void HeadlessCustomControl::deliverPosted(std::uint32_t lastMessage) { postQueue().deliverTo(alive_, lastMessage); }

}  // namespace zaro::tk::headless
