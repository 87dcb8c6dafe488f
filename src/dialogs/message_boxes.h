// The information box and the yes/no question, on the toolkit's message box.
#pragma once

#include <string_view>

#include "toolkit/dialog.h"

namespace zaro::dialogs {

// Shows `text` (Windows-1252) owned by `owner` (null: unowned). A question is
// captioned "Pregunta" with Yes and No buttons and answers true only for Yes;
// an information box is captioned "Información" with an OK button and answers
// true however it is closed.
bool lmira(const tk::Dialog* owner, std::string_view text, bool question);
bool pregunta(const tk::Dialog* owner, std::string_view text);  // lmira(owner, text, true)
bool mensaje(const tk::Dialog* owner, std::string_view text);   // lmira(owner, text, false)

}  // namespace zaro::dialogs
