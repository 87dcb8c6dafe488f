// Windows-1252 text <-> UTF-8, for the edges where text meets Qt or the file system.
#pragma once

#include <string>
#include <string_view>

namespace zaro::util {

std::string ansiToUtf8(std::string_view ansi);
// Characters with no Windows-1252 form become '?'; broken UTF-8 bytes too.
std::string utf8ToAnsi(std::string_view utf8);

}  // namespace zaro::util
