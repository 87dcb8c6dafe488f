// The error dialog: shows an error's message under its title and lets the
// user go on with the operation's default, retry it, or end the program. The
// error handler reaches it through the process-wide instance set at start-up.
#pragma once

#include <cstdint>
#include <string>

namespace zaro::tk {

// What the dialog answers.
inline constexpr int kErrorAnswerDefault = 1;
inline constexpr int kErrorAnswerRetry = 2;
inline constexpr int kErrorAnswerEnd = 3;

struct ErrorDialogRequest {
    std::string title;     // "ERROR" or "WARNING"
    std::string message;   // Windows-1252, lines ended by CR LF
    bool allowDefault = false;  // offer "go on with the default"
    int retryChoice = 0;        // kErrorAnswerRetry: offer "retry"; 0: do not
    std::uint32_t breakFlags = 0;  // 0x80000000, plus 3 when a recovery point waits
};

class ErrorDialog {
public:
    virtual ~ErrorDialog() = default;
    // Shows the dialog until the user chooses; answers kErrorAnswerDefault
    // (only when allowed), kErrorAnswerRetry (only when offered) or
    // kErrorAnswerEnd.
    virtual int show(const ErrorDialogRequest& request) = 0;
    // One tone of the error beep; implementations that cannot choose the
    // pitch sound their ordinary beep.
    virtual void tone(int hertz, int milliseconds) = 0;
};

// The process's error dialog; null until start-up (or a test) sets one.
ErrorDialog* errorDialog();
void setErrorDialog(ErrorDialog* dialog);

}  // namespace zaro::tk
