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
    std::string_view name = where.function_name();
    // "R ns::C::f(args) [with ...]": the parameters end the name, and the
    // return type ends at the last blank outside template brackets before them.
    int depth = 0;
    std::size_t end = name.size();
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        else if (name[i] == '>') --depth;
        else if (name[i] == '(' && depth == 0) {
            end = i;
            break;
        }
    }
    std::size_t begin = 0;
    depth = 0;
    for (std::size_t i = end; i-- > 0;) {
        if (name[i] == '>') ++depth;
        else if (name[i] == '<') --depth;
        else if (name[i] == ' ' && depth == 0) {
            begin = i + 1;
            break;
        }
    }
    return CallFrame{std::string(name.substr(begin, end - begin)), static_cast<int>(where.line())};
}

util::Value Error::raise(std::source_location where) const {
    ErrorHandler handler = installed();  // a copy: the handler may install another
    if (!handler) throw ErrorException(*this, where);
    return handler(*this, CallStack{frameOf(where)});
}

ErrorException::ErrorException(Error error, std::source_location where)
    : error_(std::move(error)), stack_{frameOf(where)} {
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
