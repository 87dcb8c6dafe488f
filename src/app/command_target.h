// A target named on the command line: the field of another program that the
// calculator is opened for, given by its place on the screen and its text.
//   calculadora --destino=X,Y,ANCHO,ALTO [--texto=TEXTO]
// X and Y are the field's top-left corner in screen pixels, ANCHO and ALTO
// its size (above 0); TEXTO, in the command line's UTF-8, goes to the entry
// line. The window goes beside the field as it does beside a target control.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/types.h"

namespace zaro::app {

inline constexpr std::string_view kTargetOption = "--destino=";
inline constexpr std::string_view kTargetTextOption = "--texto=";

struct CommandTarget {
    tk::RECT rect;
    std::optional<std::string> text;  // Windows-1252, as every text of the program
};

// The target in `arguments` (the first is the program and is skipped); the
// last of each option counts. Nullopt without "--destino=" or when its value
// is not four whole numbers separated by commas with a width and a height
// above 0: an unreadable target is no target.
std::optional<CommandTarget> targetFrom(const std::vector<std::string>& arguments);

}  // namespace zaro::app
