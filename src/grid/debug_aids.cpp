#include "grid/debug_aids.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "grid/cell_text.h"
#include "toolkit/toolkit.h"


namespace zaro::grid {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLinea = "L\xEDnea ";  // Windows-1252 í
constexpr int kDbgRuleWidth = 80;

XmHooks& hooks() {
    static XmHooks h;
    return h;
}

bool defaultAsk(std::string_view text) {
    return tk::toolkit().messageBox("Pregunta", text, tk::MB_YESNO | tk::MB_ICONQUESTION) == tk::IDYES;
}

}  // namespace

std::string debugText(const util::Value& value) {
    if (value.isNil()) return "NIL";
    if (value.isList()) {
        std::string out = "{";
        if (value.list()) {
            bool first = true;
            for (const util::Value& item : *value.list()) {
                if (!first) out += ", ";
                out += debugText(item);
                first = false;
            }
        }
        return out + "}";
    }
    if (value.isText() || value.isNumber() || value.isDate() || value.isLogical() || value.isSymbol())
        return cellText(value);
    return "{...}";
}

std::string xmText(const util::Value& value, std::string_view title, const std::vector<StackFrame>& stack) {
    std::string out;
    if (!title.empty()) {
        out += title;
        out += " : ";
    }
    out += debugText(value);
    out += "-[";
    out += value.typeLetter();
    out += "]";
    out += kCrLf;
    out += kCrLf;
    for (const StackFrame& f : stack) {
        out += "XM en : ";
        out += kLinea;
        out += std::to_string(f.line) + " de " + f.routine;
        out += kCrLf;
    }
    return out;
}

std::string dbgText(const util::Value& value, const std::vector<StackFrame>& stack) {
    std::string out(kDbgRuleWidth, '*');
    out += kCrLf;
    for (const StackFrame& f : stack) {
        out += "Histo : ";
        out += kLinea;
        out += std::to_string(f.line) + " de " + f.routine;
        out += kCrLf;
    }
    const StackFrame caller = stack.empty() ? StackFrame{} : stack.front();
    out += std::to_string(caller.line) + " de " + caller.routine + ":=" + debugText(value);
    return out;
}

XmHooks setXmHooks(XmHooks h) {
    XmHooks old = std::move(hooks());
    hooks() = std::move(h);
    return old;
}

void xmWithStack(const util::Value& value, std::string_view title, const std::vector<StackFrame>& stack) {
    const std::string text = xmText(value, title, stack);
    const bool yes = hooks().ask ? hooks().ask(text) : defaultAsk(text);
    if (yes) return;
    if (hooks().end) {
        hooks().end();
        return;
    }
    // At once: no destructor runs under a live window system.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

void xm(const util::Value& value, std::string_view title) { xmWithStack(value, title, callStackHere(1)); }

}  // namespace zaro::grid
