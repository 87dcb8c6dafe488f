#include "grid/grid_messages.h"

#include "toolkit/toolkit.h"

namespace zaro::grid {

bool sysRefreshMsg(tk::Control& window) {
    tk::toolkit().processPendingMessages();
    return false;
}

bool sendKey(tk::Control& window, char character) {
    const int vk = tk::vkKeyScan(character);
    if (vk == -1) return false;
    const auto code = static_cast<std::uint64_t>(vk & 0xFF);
    // This platform has no scan codes: the scan-code bits stay 0.
    window.postMessage(tk::Message{tk::WM_KEYDOWN, code, 1});
    window.postMessage(tk::Message{tk::WM_KEYUP, code, 0xC0000001LL});
    return true;
}

}  // namespace zaro::grid
