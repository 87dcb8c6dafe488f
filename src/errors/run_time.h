// What the error texts take from the running program: the run time's version
// text, the executable's path, the date and time, and the debug output.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "errors/error_text.h"

namespace zaro::errors {

inline constexpr std::string_view kRunTimeVersion = "Calculadora ZARO run time 0.1 (C++20, Qt 6)";

// The running executable's full path (from /proc/self/exe); empty when unknown.
std::filesystem::path executablePath();

// "15/12/2026 06:30:05": today in the date format in force, a blank, the
// time text of the regional settings.
std::string dateTimeText();

// The version, the date and time now, and the executable's path.
LogContext currentLogContext();

// The platform's debug output: standard error unless a test connects another.
using DebugOutput = std::function<void(std::string_view text)>;
void setDebugOutput(DebugOutput output);  // empty: standard error again
void debugOutput(std::string_view text);

}  // namespace zaro::errors
