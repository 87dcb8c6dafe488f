// The command lines of later starts on the same folder, heard on the
// guard's socket from before the calculator's window exists: handed to the
// open calculator, or kept until it opens (a message at start-up may hold
// the start while a second start waits for its answer).
#pragma once

#include <functional>
#include <vector>

#include "app/single_instance.h"
#include "app/start.h"

namespace zaro::app {

class SecondStarts {
public:
    // `instance` listens already, and outlives this.
    explicit SecondStarts(SingleInstance& instance) : instance_(instance) {}

    // Serves every hand-over waiting on the socket, then asks `toFront` to
    // bring the open calculator's window (null before it opens) to the front.
    void serve(const std::function<void(tk::Dialog* window)>& toFront);
    // The open calculator from now on, null once it closes: the command
    // lines kept for it are its now, in the order they came.
    void open(Calculadora* calculadora);

private:
    SingleInstance& instance_;
    Calculadora* open_ = nullptr;
    std::vector<SingleInstance::Arguments> kept_;
};

}  // namespace zaro::app
