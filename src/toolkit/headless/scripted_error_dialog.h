// The error dialog for tests and scripted runs: records what it was asked to
// show and the tones it sounded, and answers from a script. With an empty
// script it goes on with the default when that is allowed, else it ends.
#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "toolkit/error_dialog.h"

namespace zaro::tk::headless {

class ScriptedErrorDialog : public ErrorDialog {
public:
    int show(const ErrorDialogRequest& request) override;
    void tone(int hertz, int milliseconds) override { tones.emplace_back(hertz, milliseconds); }

    std::deque<int> answers;                    // next answers, in order
    std::vector<ErrorDialogRequest> shown;      // every request, in order
    std::vector<std::pair<int, int>> tones;     // {hertz, milliseconds}
};

}  // namespace zaro::tk::headless
