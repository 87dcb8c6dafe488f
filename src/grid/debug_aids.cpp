#include "grid/debug_aids.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "grid/cell_text.h"
#include "toolkit/toolkit.h"

#if ZARO_HAVE_LIBBACKTRACE
#include <backtrace.h>
#include <cxxabi.h>
#endif

namespace zaro::grid {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLinea = "L\xEDnea ";  // Windows-1252 í
constexpr int kDbgRuleWidth = 80;

// "ns::Class::method(int) const" gives "ns::Class::method"; a return type
// in front (templates) is dropped too.
std::string routineName(std::string_view demangled) {
    int depth = 0;
    std::size_t end = demangled.size();
    constexpr std::string_view kAnonymous = "(anonymous namespace)";
    for (std::size_t i = 0; i < demangled.size(); ++i) {
        const char c = demangled[i];
        if (demangled.substr(i).starts_with(kAnonymous)) i += kAnonymous.size() - 1;
        else if (c == '<') ++depth;
        else if (c == '>' && depth > 0) --depth;
        else if (c == '(' && depth == 0 && i > 0) {
            end = i;
            break;
        }
    }
    std::string_view name = demangled.substr(0, end);
    depth = 0;
    for (std::size_t i = name.size(); i-- > 0;) {
        const char c = name[i];
        if (c == '>' || c == ')') ++depth;
        else if ((c == '<' || c == '(') && depth > 0) --depth;
        else if (c == ' ' && depth == 0) {
            name = name.substr(i + 1);
            break;
        }
    }
    return std::string(name);
}

#if ZARO_HAVE_LIBBACKTRACE
std::string demangledRoutine(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return routineName(demangled ? demangled.get() : name);
}

// "a::b::f" ends with the part "f" (or "b::f"), not with "xf".
bool endsWithPart(std::string_view qualified, std::string_view part) {
    if (qualified.size() < part.size() || qualified.substr(qualified.size() - part.size()) != part) return false;
    return qualified.size() == part.size() || qualified.substr(0, qualified.size() - part.size()).ends_with("::");
}

struct Collect {
    std::vector<StackFrame> frames;
    bool sawMain = false;
};

void onError(void*, const char*, int) {}  // no debug information: fewer frames, never a failure

backtrace_state* state() {
    // One state for the process: libbacktrace keeps what it read of the
    // executable's debug information there, and never frees it.
    static backtrace_state* s = backtrace_create_state(nullptr, 0, onError, nullptr);
    return s;
}

void onSymbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
    if (symbol) *static_cast<const char**>(data) = symbol;
}

int onFrame(void* data, std::uintptr_t pc, const char* file, int line, const char* function) {
    auto* c = static_cast<Collect*>(data);
    if (c->sawMain) return 0;
    // The debug information names a routine without its namespace and
    // class; the symbol table has the qualified name of the routine the
    // code belongs to (for an inlined routine, the one it was inlined into).
    // Without debug information the symbol table's name is all there is.
    const char* symbol = nullptr;
    backtrace_syminfo(state(), pc, onSymbol, onError, &symbol);
    std::string name = function ? demangledRoutine(function) : std::string();
    if (symbol) {
        std::string qualified = demangledRoutine(symbol);
        if (name.empty() || endsWithPart(qualified, name)) name = std::move(qualified);
    }
    if (name.empty()) return 0;
    c->frames.push_back({std::move(name), file ? line : 0});
    if (c->frames.back().routine == "main") c->sawMain = true;
    return 0;
}
#endif

XmHooks& hooks() {
    static XmHooks h;
    return h;
}

bool defaultAsk(std::string_view text) {
    return tk::toolkit().messageBox("Pregunta", text, tk::MB_YESNO | tk::MB_ICONQUESTION) == tk::IDYES;
}

}  // namespace

std::vector<StackFrame> callStackHere(int skip) {
#if ZARO_HAVE_LIBBACKTRACE
    Collect c;
    if (backtrace_state* s = state()) backtrace_full(s, 0, onFrame, onError, &c);
    // The first frames are libbacktrace's and this function's own.
    std::size_t first = 0;
    while (first < c.frames.size() && c.frames[first].routine != "zaro::grid::callStackHere") ++first;
    first = first < c.frames.size() ? first + 1 : 0;
    first += static_cast<std::size_t>(std::max(0, skip));
    if (first >= c.frames.size()) return {};
    return {c.frames.begin() + static_cast<std::ptrdiff_t>(first), c.frames.end()};
#else
    (void)skip;
    return {};
#endif
}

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
