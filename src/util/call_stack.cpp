#include "util/call_stack.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#if ZARO_HAVE_LIBBACKTRACE
#include <backtrace.h>
#include <cxxabi.h>
#endif

namespace zaro::util {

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

namespace {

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

}  // namespace

std::vector<StackFrame> callStackHere(int skip) {
#if ZARO_HAVE_LIBBACKTRACE
    Collect c;
    if (backtrace_state* s = state()) backtrace_full(s, 0, onFrame, onError, &c);
    // The first frames are libbacktrace's and this function's own.
    std::size_t first = 0;
    while (first < c.frames.size() && c.frames[first].routine != "zaro::util::callStackHere") ++first;
    first = first < c.frames.size() ? first + 1 : 0;
    first += static_cast<std::size_t>(std::max(0, skip));
    if (first >= c.frames.size()) return {};
    return {c.frames.begin() + static_cast<std::ptrdiff_t>(first), c.frames.end()};
#else
    (void)skip;
    return {};
#endif
}

}  // namespace zaro::util
