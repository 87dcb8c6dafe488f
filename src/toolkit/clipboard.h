// The clipboard's plain text (CF_TEXT).
#pragma once

#include <string>
#include <string_view>

namespace zaro::tk {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(std::string_view ansi) = 0;  // Windows-1252
    virtual std::string text() const = 0;
};

}  // namespace zaro::tk
