// What both window programs do around their own start: fontconfig read
// ahead, the application object with the program's name, the toolkit, the
// error dialog and the shell installed for the program's life, and the
// program's start run under the error handler.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QObject;

namespace zaro::tk {
class Dialog;
}

namespace zaro::tk::qt {

struct ProgramStart {
    QString name;                   // the application's and its desktop file's name
    std::function<void()> prepare;  // once the application object exists: icons and the like
    // The program proper: opens its window, runs the event loop (runUntilClosed)
    // and answers the exit status.
    std::function<int()> start;
    int failureStatus = 1;  // the status when the start fails for good
};

// Runs `program`. An error that escapes its start goes to the error
// handler connected to the toolkit's boundary (tk::handleUnexpected) as one
// after which nothing can go on: the start runs again when the handler asks
// for a retry, else the program ends with `failureStatus`.
int runQtProgram(int& argc, char** argv, const ProgramStart& program);

// Runs the event loop until `window` closes, by any way; the loop's status.
// Nullopt, without running it, when the window is not open on Qt.
std::optional<int> runUntilClosed(Dialog& window);

// Calls `readable` each time `fd` has something to read (in modal boxes'
// loops too), until the answer is deleted; the application object owns it
// and deletes it at the latest.
QObject* watchReadable(int fd, std::function<void()> readable);

// Shown, no longer minimised, raised and active: a window that a later start
// of its program asks for. Before the program's window exists, the modal
// box that holds the start (a message, the error dialog), if any.
void bringToFront(Dialog* window);

}  // namespace zaro::tk::qt
