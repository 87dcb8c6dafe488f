// Where the toolkit's handler boundaries (the Qt event dispatch, the dispatch
// of posted messages) send an exception that escaped a handler. The error
// handler, higher in the house, connects itself at start-up.
#pragma once

#include <exception>
#include <functional>

namespace zaro::tk {

// Takes the escaped exception; answers true when the handler is to be run again.
using UnexpectedHandler = std::function<bool(std::exception_ptr)>;

// Replaces the handler; an empty one disconnects it.
void setUnexpectedHandler(UnexpectedHandler handler);
bool hasUnexpectedHandler();

// Hands `error` to the connected handler: true to retry. Without one, says
// the error on standard error and answers false.
bool handleUnexpected(std::exception_ptr error);

}  // namespace zaro::tk
