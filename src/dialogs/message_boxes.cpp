#include "dialogs/message_boxes.h"

#include "toolkit/toolkit.h"

namespace zaro::dialogs {
namespace {
constexpr std::string_view kQuestionCaption = "Pregunta";
constexpr std::string_view kInformationCaption = "Informaci\xF3n";  // Windows-1252
}  // namespace

bool lmira(const tk::Dialog* owner, std::string_view text, bool question) {
    const std::uint32_t type = question ? tk::MB_YESNO | tk::MB_ICONQUESTION : tk::MB_OK;
    const int answer =
        tk::toolkit().messageBox(owner, question ? kQuestionCaption : kInformationCaption, text, type);
    return answer == tk::IDYES || !question;
}

bool pregunta(const tk::Dialog* owner, std::string_view text) { return lmira(owner, text, true); }

bool mensaje(const tk::Dialog* owner, std::string_view text) { return lmira(owner, text, false); }

}  // namespace zaro::dialogs
