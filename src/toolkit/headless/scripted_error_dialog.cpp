/*
 * Records each error-dialog request and answers from the script, or with the default or end when
 * it is empty.
 */
#include "toolkit/headless/scripted_error_dialog.h"

namespace zaro::tk::headless {

int ScriptedErrorDialog::show(const ErrorDialogRequest& request) {
    shown.push_back(request);
    if (answers.empty()) return request.allowDefault ? kErrorAnswerDefault : kErrorAnswerEnd;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace zaro::tk::headless
