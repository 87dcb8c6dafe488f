// The texts the error handler writes: the error message (shown in the error
// dialog and logged) and the entry of the error log. Pure functions; every
// line ends with CR LF and every text is Windows-1252.
//
// The error message, one line per condition:
//   "Error Code:  21 [ OPEN ERROR ]"      ("WARNING :  ..." for a warning;
//                                          the description when genCode is 0)
//   "Subsystem: DBFCDX"                    subSystem not empty
//   "Error Subcode: 1001 (text)"           subCode not 0 ("(text)" when any)
//   "Operation: OPEN"                      operation not empty
//   "Function: DBUSEAREA"                  funcSym set
//   "Filename: ..."                        fileName not empty, first 40 characters
//   "Argument: x" and "Type: STRING"       arg not empty; Type when argType not 0
//   "Argument Number: 1"                   argNum not 0
//   "Requested type: LOGIC"                argTypeReq not 0 and not argType
//   "Description: ..."                     description not empty
//   "CallStack: " and "f (Line: 12)"       the innermost caller has a line;
//                                          at most 5 callers, up to the first
//                                          without a line
//
// The log entry: 60-character banner, version, date and time, "Application: "
// and the program's path, a line of one blank, "Error message:" over 14
// hyphens, the message, "Error Object created:" over 20 hyphens, one line per
// field (label padded to 17 characters, then the value), 20 hyphens.
#pragma once

#include <cstdint>
#include <string>

#include "errors/error.h"
#include "util/value.h"

namespace zaro::errors {

inline constexpr std::size_t kMessageFileNameWidth = 40;
inline constexpr std::size_t kMessageCallStackDepth = 5;
inline constexpr std::size_t kLogLabelWidth = 17;

// What a log entry takes from the run time and the clock.
struct LogContext {
    std::string versionText;  // the run time's version
    std::string dateTime;     // the date in the date format, a blank, the time text
    std::string application;  // the executable's full path
};

std::string errorMessage(const Error& error, const CallStack& stack);

// The whole entry of the error log (its leading empty line is the writer's).
std::string errorLogEntry(const Error& error, const std::string& message, const LogContext& context);
// The entry of LogFile::dumpError: the same without the application line and
// the message with its heading.
std::string dumpErrorEntry(const Error& error, const LogContext& context);

// A value as the log writes it: numbers without leading blanks, logicals as
// ".T." and ".F.", symbols by name, nil as "NIL".
std::string valueText(const util::Value& value);
// The hexadecimal form: a float that is not whole or lies outside 32 bits as
// the 16 digits of its two halves; a text (or a symbol's name) as each byte in
// two digits and a blank; anything else as the 8 digits of its 32-bit
// contents (16 for an integer beyond them).
std::string hexText(const util::Value& value);
// An address in 8 hexadecimal digits, 16 when it does not fit 32 bits.
std::string addressText(std::uintptr_t address);

}  // namespace zaro::errors
