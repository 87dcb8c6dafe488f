// Two message helpers the grid hands a typed character to a new editor with.
#pragma once

#include "toolkit/control.h"

namespace zaro::grid {

// Lets the messages posted to `window` so far, up to WM_USER, be handled
// before anything else is sent to it; other windows' messages wait. Always
// false.
bool sysRefreshMsg(tk::Control& window);

// Posts to `window` the key press that types `character` (key down, then
// key up, with the key's scan code, repeat count 1), without its Shift
// state: the character is typed again by the translation of the posted
// key. False, and nothing posted, when no key types it.
bool sendKey(tk::Control& window, char character);

}  // namespace zaro::grid
