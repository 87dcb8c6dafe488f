// The clipboard's plain text (CF_TEXT).
#pragma once

#include <string>
#include <string_view>

namespace zaro::tk {

// The option that starts the program as the keeper of the clipboard's text
// it leaves behind: <program> <option> <text> (toolkit/qt/qt_clipboard_keeper.h).
inline constexpr char kKeeperOption[] = "--guarda-portapapeles";

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(std::string_view ansi) = 0;  // Windows-1252
    virtual std::string text() const = 0;
};

}  // namespace zaro::tk
