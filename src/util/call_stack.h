// The call stack of the running program: the routines active at a point,
// innermost first, each with its source line where the build has line
// numbers (debug information) and 0 where not. Read with libbacktrace,
// which GCC ships; without it the stack is empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zaro::util {

struct StackFrame {
    std::string routine;  // qualified name, without return type and parameters
    int line = 0;         // 0: no line numbers for it
    friend bool operator==(const StackFrame&, const StackFrame&) = default;
};

// The routines active in the caller of callStackHere(), innermost (the
// caller itself) first, ending with main when it is on the stack. Frames
// with no routine name (no symbols) are left out. `skip` drops that many
// more innermost frames, for a helper that asks on behalf of its caller.
std::vector<StackFrame> callStackHere(int skip = 0);

// A routine's name as the frames give it: "R ns::Class::method(int) const"
// gives "ns::Class::method" (no return type, parameters or qualifiers).
std::string routineName(std::string_view demangled);

}  // namespace zaro::util
