#include "errors/error.h"

#include <string_view>
#include <utility>

namespace zaro::errors {
namespace {

ErrorHandler& installed() {
    static ErrorHandler handler;
    return handler;
}

int gRecoveryPoints = 0;

}  // namespace

CallFrame frameOf(const std::source_location& where) {
    return CallFrame{util::routineName(where.function_name()), static_cast<int>(where.line())};
}

CallStack callStackFrom(const std::source_location& where, int skip) {
    // One more frame: this function's own. The standard library's own
    // routines (std::function's calls and the like) are no callers of the
    // program's and are left out.
    CallStack stack = util::callStackHere(skip + 1);
    std::erase_if(stack, [](const CallFrame& f) { return f.routine.starts_with("std::"); });
    if (stack.empty()) stack.push_back(frameOf(where));
    return stack;
}

util::Value Error::raise(std::source_location where) const {
    ErrorHandler handler = installed();  // a copy: the handler may install another
    if (!handler) throw ErrorException(*this, where);
    return handler(*this, callStackFrom(where, 1));
}

ErrorException::ErrorException(Error error, std::source_location where)
    : error_(std::move(error)), stack_(callStackFrom(where, 1)) {
    what_ = error_.description.empty() ? error_.operation : error_.description;
    if (what_.empty()) what_ = "error " + std::to_string(error_.genCode);
}

const char* ErrorException::what() const noexcept { return what_.c_str(); }

ErrorHandler setErrorHandler(ErrorHandler handler) { return std::exchange(installed(), std::move(handler)); }
bool hasErrorHandler() { return static_cast<bool>(installed()); }

RecoveryPoint::RecoveryPoint() { ++gRecoveryPoints; }
RecoveryPoint::~RecoveryPoint() { --gRecoveryPoints; }
bool RecoveryPoint::active() { return gRecoveryPoints > 0; }

}  // namespace zaro::errors
