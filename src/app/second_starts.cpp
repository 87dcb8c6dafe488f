#include "app/second_starts.h"

namespace zaro::app {

void SecondStarts::serve(const std::function<void(tk::Dialog* window)>& toFront) {
    const int served = instance_.serve([this](const SingleInstance::Arguments& arguments) {
        if (open_) open_->takeCommandLine(arguments);
        else kept_.push_back(arguments);
    });
    if (served > 0 && toFront) toFront(open_ ? &open_->window() : nullptr);
}

void SecondStarts::open(Calculadora* calculadora) {
    open_ = calculadora;
    if (!open_) return;
    for (const SingleInstance::Arguments& arguments : kept_) open_->takeCommandLine(arguments);
    kept_.clear();
}

}  // namespace zaro::app
