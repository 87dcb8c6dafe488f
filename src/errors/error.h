// Error: the record of a run-time error, as the code that meets the error
// fills it and the error handler reads it; ErrorException carries one through
// C++ unwinding; raise() hands one to the installed handler.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <vector>

#include "util/call_stack.h"
#include "util/symbol.h"
#include "util/value.h"

namespace zaro::errors {

// Severity values.
inline constexpr std::uint32_t kSeverityWarning = 1;
inline constexpr std::uint32_t kSeverityError = 2;
inline constexpr std::uint32_t kSeverityCatastrophic = 3;

// The subsystem code that marks a processor exception (a fatal signal here).
inline constexpr std::uint32_t kSubCodeProcessorException = 5333;

// Every field of the record, in its declared order. Texts are Windows-1252.
// For a processor exception (subCode 5333) osCode holds the exception code,
// argType its flags, funcPtr its address, argNum its parameter count and
// funcSym its information.
struct Error {
    std::string subSystem;
    std::uint32_t subCode = 0;
    std::uint32_t genCode = 0;
    std::uint32_t osCode = 0;
    std::uint32_t severity = 0;
    bool canDefault = false;
    bool canRetry = false;
    bool canSubstitute = false;
    std::string operation;
    std::string description;
    std::string fileName;
    util::ValueList args;
    std::uint32_t tries = 0;
    util::Symbol funcSym;
    std::uint32_t fileHandle = 0;
    std::uint32_t argNum = 0;
    std::uintptr_t funcPtr = 0;
    std::string subCodeText;
    std::string arg;
    std::uint32_t argType = 0;
    std::uint32_t argTypeReq = 0;
    std::uint32_t maxSize = 0;
    std::uint32_t substituteType = 0;
    std::uint32_t choice = 0;
    util::Symbol callFuncSym;
    util::Value cargo;
    util::ObjectRef methodSelf;

    // Hands the record to the installed handler, with the call stack where
    // it is raised, and answers what the handler answers (false: go on with
    // the default; true: retry; or a substitute value). Without a handler
    // the record is thrown as an ErrorException.
    util::Value raise(std::source_location where = std::source_location::current()) const;
};

// One caller on the call stack: the routine's name and its source line (0
// when the routine has no line numbers).
using CallFrame = util::StackFrame;
// The callers from the innermost outwards.
using CallStack = std::vector<CallFrame>;

// The frame of a source location: the function's qualified name without its
// return type and parameters, and the line.
CallFrame frameOf(const std::source_location& where);
// The call stack from the caller of the function that asks, innermost
// first, as the stack walker reads it, without the standard library's
// routines; where the walker reads nothing (a build without it), the one
// frame of `where`. `skip` drops that many more innermost frames.
CallStack callStackFrom(const std::source_location& where, int skip);

// An Error in flight: what code throws when it cannot go on and has no
// handler of its own for the error. It remembers the call stack where it
// was made.
class ErrorException : public std::exception {
public:
    explicit ErrorException(Error error, std::source_location where = std::source_location::current());
    const Error& error() const { return error_; }
    const CallStack& callStack() const { return stack_; }
    const char* what() const noexcept override;

private:
    Error error_;
    CallStack stack_;
    std::string what_;
};

// The installed error handler: takes the record and the call stack of the
// code that raised it.
using ErrorHandler = std::function<util::Value(const Error&, const CallStack&)>;
// Installs `handler` and answers the one it replaces (empty when none).
ErrorHandler setErrorHandler(ErrorHandler handler);
bool hasErrorHandler();

// A recovery point: code that catches ErrorException around a block declares
// one inside its try, so that the handler, told to end, unwinds to it instead
// of ending the program.
class RecoveryPoint {
public:
    RecoveryPoint();
    ~RecoveryPoint();
    RecoveryPoint(const RecoveryPoint&) = delete;
    RecoveryPoint& operator=(const RecoveryPoint&) = delete;
    static bool active();
};

}  // namespace zaro::errors
