// What becomes of the clipboard's text when the program ends. X11 keeps a
// selection only while its owner runs: with a clipboard manager, Qt hands
// the text over at exit (the save-targets request of QGuiApplication's
// teardown); without one, and on Wayland, a windowless copy of the program,
// the keeper, serves the text until another program takes the clipboard or
// a day has passed.
#pragma once

#include <QString>
#include <chrono>

#include "toolkit/clipboard.h"

namespace zaro::tk::qt {

inline constexpr std::chrono::hours kKeeperLifetime{24};

// This process owns the clipboard and its text would go with it: no
// clipboard manager takes it on X11, or the desktop is Wayland. False on
// platforms without a shared clipboard (offscreen).
bool clipboardNeedsKeeper();

// Starts `program` as the keeper of the clipboard's text and waits, at most
// `wait`, until it holds the clipboard. True when it does.
bool handClipboardToKeeper(const QString& program, std::chrono::milliseconds wait = std::chrono::seconds(5));

// The keeper's life, in a QGuiApplication: puts `text` on the clipboard and
// runs until another program takes the clipboard or `lifetime` passes.
int keepClipboard(const QString& text, std::chrono::milliseconds lifetime = kKeeperLifetime);

}  // namespace zaro::tk::qt
