// Small text helpers over Windows-1252 strings (one byte, one character).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zaro::util {

// ASCII and Windows-1252 letters to upper / lower case.
std::string upper(std::string_view s);
std::string lower(std::string_view s);
char upperChar(char c);

// Blank characters: space, tab, CR and LF.
bool isBlank(char c);
// An empty text is one with no characters or only blanks.
bool isEmptyText(std::string_view s);

std::string_view trimLeft(std::string_view s);   // leading blanks off
std::string_view trimRight(std::string_view s);  // trailing blanks off
std::string_view trim(std::string_view s);

// Splits on every occurrence of sep; "a·b·" gives {"a", "b", ""}.
std::vector<std::string> split(std::string_view s, std::string_view sep);

}  // namespace zaro::util
