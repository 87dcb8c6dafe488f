// DefError: the default error handler. Every run-time error that the code
// where it happens does not handle reaches it, through Error::raise or a
// handler boundary that caught an exception. It decides whether the
// operation may fail quietly, logs the error to "QXERROR.LOG", shows the
// error dialog, and goes on with the default, retries, or ends the program
// after storing and closing every open table.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string_view>

#include "dbf/db_server.h"
#include "dbf/open_servers.h"
#include "errors/error.h"
#include "errors/error_text.h"
#include "toolkit/error_boundary.h"
#include "util/value.h"

namespace zaro::errors {

// The tones of the error beep, in hertz, each one tick of a 18.2 Hz timer long.
inline constexpr int kBeepTones[] = {440, 494, 523};
inline constexpr int kBeepToneMilliseconds = 55;
inline constexpr std::uint32_t kBreakFlags = 0x80000000u;
inline constexpr std::uint32_t kBreakFlagsRecovery = 0x80000000u + 3;

struct DefErrorSettings {
    std::filesystem::path workingFolder;  // where QXERROR.LOG is written
    bool errorLog = true;                 // the process-wide error-log setting
    bool beep = false;                    // the beep setting: off, the system never turns it on
    std::function<LogContext()> context;  // empty: the version, the clock and the executable now
};

// The settings the handler reads; installDefError sets them.
const DefErrorSettings& defErrorSettings();
void setDefErrorSettings(DefErrorSettings settings);

// Start-up, before the program's start routine: when no handler is
// installed, installs DefError, connects the toolkit's handler boundaries
// and the table engine's failed openings to it, and applies the regional
// settings of the user's locale. Of the failed openings only the quiet ones
// reach DefError; the others stay with the code that opened, which reports
// them in its own words (one message, not a dialog and then a message).
void installDefError(DefErrorSettings settings);

// A sharing or lock violation at an opening that may default: the handler
// answers it without a word, by failing the opening with the network-error
// flag set, so that the code that opened can test the flag and try again.
bool isQuietOpenFailure(const Error& error);
// The table engine's handler for failed openings that installDefError
// connects: the quiet ones go to DefError, the others simply fail.
dbf::OpenFailureAnswer answerOpenFailure(const dbf::DbError& error, std::string_view driver);

// The handler. Answers false to go on with the default (also when the error
// is a sharing or lock violation at an opening that may default: then the
// engine's network-error flag is set and nothing is shown), true to retry,
// or the empty value of the substitute type. Told to end, it unwinds to the
// innermost RecoveryPoint with an ErrorException, or stores and closes every
// table and ends the process with the general code as status.
// An error raised while the handler is at work shows a plain message box and
// ends the program.
util::Value defError(const Error& error, const CallStack& stack = {});
// The same for a value that is not an Error (general code 28).
util::Value defError(const util::Value& notAnError, const CallStack& stack = {});

// For a handler boundary: hands the caught exception to DefError; true when
// the handler is to be run again. An exception that escaped a start offers
// no default: nothing is left to go on with.
bool defErrorFor(std::exception_ptr caught, tk::Escape where = tk::Escape::kHandler);

// Writes the entry of `error` to the error log, without the dialog: for an
// error the program goes on after by itself (a damaged table at start-up).
void logError(const Error& error, const CallStack& stack = {});

// The exit status of an ended program: the general code when it is one a
// process can report (1 to 255), else 1, so that an error never ends as success.
int exitStatusOf(std::uint32_t genCode);

// Stores and closes every open table and ends the process now.
[[noreturn]] void endProgram(std::uint32_t genCode);

}  // namespace zaro::errors
