// Where the toolkit's handler boundaries (the Qt event dispatch, the dispatch
// of posted messages) send an exception that escaped a handler. The error
// handler, higher in the house, connects itself at start-up.
#pragma once

#include <exception>
#include <functional>

namespace zaro::tk {

// Where an exception escaped: from a handler of an event or a message,
// which is abandoned and the program goes on; or from a program's start,
// which has unwound, so that nothing can go on (a retry starts again).
enum class Escape { kHandler, kStart };

// Takes the escaped exception; answers true when the handler (or the
// start) is to be run again.
using UnexpectedHandler = std::function<bool(std::exception_ptr, Escape)>;

// Replaces the handler; an empty one disconnects it.
void setUnexpectedHandler(UnexpectedHandler handler);
bool hasUnexpectedHandler();

// Hands `error` to the connected handler: true to retry. Without one, says
// the error on standard error and answers false.
bool handleUnexpected(std::exception_ptr error, Escape where = Escape::kHandler);

}  // namespace zaro::tk
