// Crashes that C++ cannot catch (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT):
// each writes a short entry to "QXERROR.LOG" (subcode 5333, the signal as the
// exception code, the faulting address) and the process then ends with the
// signal's usual status. The handler uses async-signal-safe calls only: every
// text it needs is prepared when it is installed.
#pragma once

#include <filesystem>

namespace zaro::errors {

// Installs the handlers, on their own stack (a stack overflow can still be
// logged). Call it after the regional settings are applied: the date format,
// the time separator and the clock kind in force then are the entry's.
// False when a handler could not be installed.
[[nodiscard]] bool installFatalSignalHandlers(const std::filesystem::path& workingFolder);

}  // namespace zaro::errors
