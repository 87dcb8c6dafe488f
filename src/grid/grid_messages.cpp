#include "grid/grid_messages.h"

#include "toolkit/toolkit.h"

namespace zaro::grid {

bool sysRefreshMsg(tk::Control& window) {
    window.deliverPosted(tk::WM_USER);
    return false;
}

bool sendKey(tk::Control& window, char character) {
    const int vk = tk::vkKeyScan(character);
    if (vk == -1) return false;
    const int code = vk & 0xFF;
    const auto scan = static_cast<std::int64_t>(tk::scanCode(code)) << 16;
    const auto key = static_cast<std::uint64_t>(code);
    window.postMessage(tk::Message{tk::WM_KEYDOWN, key, scan + 1});
    window.postMessage(tk::Message{tk::WM_KEYUP, key, scan + 0xC0000001LL});
    return true;
}

}  // namespace zaro::grid
