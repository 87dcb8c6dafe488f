// The debugging aids XM and DBG, and the call stack they show: the routines
// active when they are called, innermost first, each with its source line
// where the build has line numbers (debug information) and 0 where not.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/call_stack.h"
#include "util/value.h"

namespace zaro::grid {

// The stack walker's frames and the walker itself (util/call_stack.h).
using util::StackFrame;
using util::callStackHere;

// A value as XM and DBG write it: texts as they are, numbers, dates and
// logicals as the grid shows them, NIL, lists as {a, b}.
std::string debugText(const util::Value& value);

// XM's text: the title and " : " (when there is a title), the value as text,
// "-[" its type letter "]", two CR LF, then "XM en : Línea N de ROUTINE" and
// CR LF for each frame, innermost first (Windows-1252 text).
std::string xmText(const util::Value& value, std::string_view title, const std::vector<StackFrame>& stack);

// DBG's record text: 80 "*" and CR LF, "Histo : Línea N de ROUTINE" and CR LF
// for each frame from the caller outwards, then the caller's line, " de ",
// its routine, ":=" and the value as text. An empty stack ends "0 de :=...".
std::string dbgText(const util::Value& value, const std::vector<StackFrame>& stack);

// How XM asks and ends: `ask` shows the question (captioned "Pregunta",
// Yes and No, the question icon) and answers true for Yes; `end` ends the
// program. By default the toolkit's message box and an immediate exit with
// status 0 (output flushed, no destructors run); the
// programs put their message boxes there at start-up, tests a script.
struct XmHooks {
    std::function<bool(std::string_view text)> ask;
    std::function<void()> end;
};
// Installs `hooks` (an empty member keeps its default) and answers the old ones.
XmHooks setXmHooks(XmHooks hooks);

// XM: shows xmText with the caller's call stack; any answer but Yes ends
// the program at once.
void xm(const util::Value& value, std::string_view title = {});
// The same with a stack the caller took (XMCOLUMNAS passes its own caller's).
void xmWithStack(const util::Value& value, std::string_view title, const std::vector<StackFrame>& stack);

}  // namespace zaro::grid
