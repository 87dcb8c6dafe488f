#include "errors/def_error.h"

#include <cfenv>
#include <cstdio>
#include <unistd.h>

#include "dbf/open_servers.h"
#include "errors/error_log.h"
#include "errors/exception_bridge.h"
#include "errors/platform_texts.h"
#include "errors/run_time.h"
#include "errors/set_international.h"
#include "toolkit/error_boundary.h"
#include "toolkit/error_dialog.h"
#include "toolkit/toolkit.h"
#include "toolkit/types.h"
#include "util/ansi.h"

namespace zaro::errors {
namespace {

inline constexpr std::uint32_t kOsSharingViolation = 32;
inline constexpr std::uint32_t kOsLockViolation = 33;

DefErrorSettings& settings() {
    static DefErrorSettings s;
    return s;
}

// How many handlers are running, and how many of them wait in their
// dialog. While a dialog is up the toolkit goes on delivering paints and
// timers, whose errors are further errors; an error raised while a handler
// is at work outside its dialog is an error inside the handler itself.
int gDepth = 0;
int gWaiting = 0;

bool insideHandler() { return gDepth > gWaiting; }

struct DepthGuard {
    DepthGuard() { ++gDepth; }
    ~DepthGuard() { --gDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

struct WaitingGuard {
    WaitingGuard() { ++gWaiting; }
    ~WaitingGuard() { --gWaiting; }
    WaitingGuard(const WaitingGuard&) = delete;
    WaitingGuard& operator=(const WaitingGuard&) = delete;
};

void sayOnStandardError(std::string_view title, std::string_view message) {
    const std::string text = util::ansiToUtf8(message);
    std::fprintf(stderr, "%.*s\n%s", static_cast<int>(title.size()), title.data(), text.c_str());
    std::fflush(stderr);
}

// The plain box of a re-entered handler, then the end. A third handler (an
// error raised by the box itself) ends at once.
[[noreturn]] void endAfterPlainBox(const Error& e, const CallStack& stack) {
    const std::string message = errorMessage(e, stack);
    sayOnStandardError("ERROR (raised inside the error handler)", message);
    if (gDepth < 2 + gWaiting) {
        DepthGuard guard;
        try {
            (void)tk::toolkit().messageBox("ERROR", message, tk::MB_OK | tk::MB_ICONSTOP);
        } catch (...) {
        }
    }
    endProgram(e.genCode);
}

// The answer of "Continuar": the empty value of the substitute type, or false.
util::Value defaultAnswer(const Error& e) { return e.canSubstitute ? emptyValueOf(e.substituteType) : util::Value(false); }

void writeLog(const Error& e, const std::string& message) {
    const DefErrorSettings& s = settings();
    const LogContext context = s.context ? s.context() : currentLogContext();
    switch (appendErrorLog(s.workingFolder, errorLogEntry(e, message, context))) {
    case LogWrite::kWritten: break;
    case LogWrite::kPathMissing:
        debugOutput("SetDefaultDir: " + s.workingFolder.string());
        break;
    case LogWrite::kNotOpened:
    case LogWrite::kWriteFailed:
        debugOutput("The error log " + (s.workingFolder / kErrorLogName).string() + " cannot be written");
        break;
    }
}

int showDialog(const tk::ErrorDialogRequest& request) {
    if (tk::ErrorDialog* dialog = tk::errorDialog()) {
        try {
            return dialog->show(request);
        } catch (...) {
            // A dialog that cannot be shown is like none.
        }
    }
    // No dialog (before start-up made one): say it and take the default
    // when there is one.
    sayOnStandardError(request.title, request.message);
    return request.allowDefault ? tk::kErrorAnswerDefault : tk::kErrorAnswerEnd;
}

}  // namespace

const DefErrorSettings& defErrorSettings() { return settings(); }
void setDefErrorSettings(DefErrorSettings s) { settings() = std::move(s); }

void installDefError(DefErrorSettings s) {
    if (hasErrorHandler()) return;
    setDefErrorSettings(std::move(s));
    (void)setErrorHandler([](const Error& e, const CallStack& stack) { return defError(e, stack); });
    tk::setUnexpectedHandler(defErrorFor);
    dbf::setOpenFailureHandler(answerOpenFailure);
    (void)setInternational(modeWindows());
}

bool isQuietOpenFailure(const Error& e) {
    return e.canDefault && e.genCode == kGenCodeOpen && (e.osCode == kOsSharingViolation || e.osCode == kOsLockViolation);
}

dbf::OpenFailureAnswer answerOpenFailure(const dbf::DbError& dbError, std::string_view driver) {
    const Error error = errorFromDb(dbError, driver);
    if (!isQuietOpenFailure(error)) return dbf::OpenFailureAnswer::kFail;
    return defError(error) == util::Value(true) ? dbf::OpenFailureAnswer::kRetry : dbf::OpenFailureAnswer::kFail;
}

util::Value defError(const util::Value& notAnError, const CallStack& stack) {
    return defError(errorFromValue(notAnError), stack);
}

util::Value defError(const Error& original, const CallStack& stack) {
    if (insideHandler()) endAfterPlainBox(original, stack);
    DepthGuard guard;
    Error e = original;

    if (isQuietOpenFailure(e)) {
        dbf::setNetErr(true);
        return util::Value(false);
    }
    if (gWaiting > 0) {
        // A further error while the dialog of an earlier one is up (a paint
        // or a timer that fails again): logged, and answered with its default.
        logError(e, stack);
        return defaultAnswer(e);
    }
    tk::ErrorDialogRequest request;
    request.title = e.severity == kSeverityWarning ? "WARNING" : "ERROR";
    if (e.substituteType == kTypePointer) e.severity = kSeverityCatastrophic;
    request.message = errorMessage(e, stack);

    tk::ErrorDialog* dialog = tk::errorDialog();
    if (settings().beep && dialog)
        for (int hertz : kBeepTones) dialog->tone(hertz, kBeepToneMilliseconds);

    request.allowDefault = e.canDefault || e.canSubstitute;
    if (e.genCode == kGenCodeNoVariable) e.canRetry = false;
    request.retryChoice = e.canRetry ? tk::kErrorAnswerRetry : 0;
    const bool recovery = RecoveryPoint::active();
    request.breakFlags = recovery ? kBreakFlagsRecovery : kBreakFlags;

    if (settings().errorLog) {
        try {
            writeLog(e, request.message);
        } catch (...) {
            // The handler raises nothing of its own: the entry is lost, the dialog still comes.
            debugOutput("The error log cannot be written: the entry could not be made");
        }
    }

    int answer = tk::kErrorAnswerEnd;
    {
        const WaitingGuard waiting;
        answer = showDialog(request);
    }
    if (answer == tk::kErrorAnswerDefault && request.allowDefault) return defaultAnswer(e);
    if (answer == tk::kErrorAnswerRetry && request.retryChoice == tk::kErrorAnswerRetry) return util::Value(true);

    std::feclearexcept(FE_ALL_EXCEPT);
    if (recovery) throw ErrorException(e);
    endProgram(e.genCode);
}

bool defErrorFor(std::exception_ptr caught, tk::Escape where) {
    CaughtError c = errorFromException(std::move(caught));
    if (where == tk::Escape::kStart) {
        c.error.canDefault = false;
        c.error.canSubstitute = false;
    }
    const util::Value answer = defError(c.error, c.stack);
    return answer.isLogical() && answer.logical();
}

void logError(const Error& e, const CallStack& stack) {
    if (!settings().errorLog) return;
    try {
        writeLog(e, errorMessage(e, stack));
    } catch (...) {
        debugOutput("The error log cannot be written: the entry could not be made");
    }
}

int exitStatusOf(std::uint32_t genCode) { return genCode >= 1 && genCode <= 255 ? static_cast<int>(genCode) : 1; }

void endProgram(std::uint32_t genCode) {
    try {
        (void)dbf::closeAllServers();
    } catch (...) {
    }
    std::fflush(nullptr);
    // _exit, not exit: the windows and the application object are still on
    // the stack, and tearing down static state under them could crash.
    ::_exit(exitStatusOf(genCode));
}

}  // namespace zaro::errors
