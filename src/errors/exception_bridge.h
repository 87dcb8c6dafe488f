// The bridge into Error records: from what C++ code throws here (an
// ErrorException, a std::exception, anything else), from a value that is not
// an Error, and from the table engine's error report.
#pragma once

#include <exception>
#include <string_view>

#include "dbf/db_server.h"
#include "errors/error.h"
#include "util/value.h"

namespace zaro::errors {

struct CaughtError {
    Error error;
    CallStack stack;
};

// An ErrorException gives its own record and stack. A std::exception gives a
// record with general code 0, its dynamic type as the subsystem and its
// what() as the description, and the call stack of the caller, where the
// exception was caught; anything else the description "exception of
// unknown kind". These may go on with the default (the failed handler is
// abandoned) but not retry: nothing says that running it again is safe.
CaughtError errorFromException(std::exception_ptr caught);

// The record the handler builds for a value that is not an Error: general
// code 28, severity 2, function DEFERROR, the value as text as argument 1,
// and it may default.
Error errorFromValue(const util::Value& value);

// The record of a failed engine operation: the driver as subsystem, the
// general and operating-system codes, the file, the operation and the
// description; it may default, and an opening may be retried.
Error errorFromDb(const dbf::DbError& dbError, std::string_view driver);

}  // namespace zaro::errors
