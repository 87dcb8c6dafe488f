#include "errors/exception_bridge.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include "errors/error_text.h"
#include "errors/platform_texts.h"
#include "util/ansi.h"

namespace zaro::errors {
namespace {

std::string demangled(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

Error plainError(std::string subSystem, std::string description) {
    Error e;
    e.subSystem = std::move(subSystem);
    e.description = std::move(description);
    e.severity = kSeverityError;
    e.canDefault = true;
    return e;
}

}  // namespace

CaughtError errorFromException(std::exception_ptr caught) {
    try {
        if (caught) std::rethrow_exception(caught);
        return {plainError("C++", "exception of unknown kind"), callStackFrom(std::source_location::current(), 1)};
    } catch (const ErrorException& e) {
        return {e.error(), e.callStack()};
    } catch (const std::exception& e) {
        // Where the bridge catches it: a C++ exception carries no stack.
        return {plainError(demangled(typeid(e)), util::utf8ToAnsi(e.what())),
                callStackFrom(std::source_location::current(), 1)};
    } catch (...) {
        return {plainError("C++", "exception of unknown kind"), callStackFrom(std::source_location::current(), 1)};
    }
}

Error errorFromValue(const util::Value& value) {
    Error e;
    e.genCode = kGenCodeWrongClass;
    e.severity = kSeverityError;
    e.funcSym = util::Symbol("DEFERROR");
    e.arg = valueText(value);
    e.argNum = 1;
    e.canDefault = true;
    return e;
}

Error errorFromDb(const dbf::DbError& db, std::string_view driver) {
    Error e;
    e.subSystem = std::string(driver);
    e.genCode = static_cast<std::uint32_t>(db.genCode);
    e.osCode = db.osCode;
    e.severity = kSeverityError;
    e.canDefault = true;
    e.canRetry = db.genCode == dbf::GenCode::kOpen;
    e.operation = db.operation;
    e.description = util::utf8ToAnsi(db.description);
    e.fileName = util::utf8ToAnsi(db.fileName);
    return e;
}

}  // namespace zaro::errors
