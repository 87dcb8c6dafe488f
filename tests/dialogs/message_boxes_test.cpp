#include "dialogs/message_boxes.h"

#include <gtest/gtest.h>

#include "toolkit/headless/headless_dialog.h"

namespace zaro::dialogs {
namespace {

using tk::headless::HeadlessToolkit;

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override { tk::setToolkit(&toolkit_); }
    void TearDown() override { tk::setToolkit(nullptr); }
    HeadlessToolkit toolkit_;
};

TEST_F(MessageBoxes, QuestionIsCaptionedPreguntaWithYesNoAndQuestionIcon) {
    tk::DialogHandler handler;
    tk::headless::HeadlessDialog owner(tk::DialogTemplate{}, handler);
    toolkit_.answers = {tk::IDYES};
    EXPECT_TRUE(pregunta(&owner, "\xBF" "Borrar?"));
    ASSERT_EQ(toolkit_.shown.size(), 1u);
    EXPECT_EQ(toolkit_.shown[0].caption, "Pregunta");
    EXPECT_EQ(toolkit_.shown[0].text, "\xBF" "Borrar?");
    EXPECT_EQ(toolkit_.shown[0].type, 36u);  // MB_YESNO | MB_ICONQUESTION
    EXPECT_EQ(toolkit_.shown[0].owner, &owner);
}

TEST_F(MessageBoxes, QuestionIsTrueOnlyForYes) {
    const struct {
        int answer;
        bool expected;
    } cases[] = {{tk::IDYES, true}, {tk::IDNO, false}, {tk::IDCANCEL, false}, {tk::IDOK, false}};
    for (const auto& c : cases) {
        toolkit_.answers = {c.answer};
        EXPECT_EQ(pregunta(nullptr, "x"), c.expected) << "answer " << c.answer;
        toolkit_.answers = {c.answer};
        EXPECT_EQ(lmira(nullptr, "x", true), c.expected) << "answer " << c.answer;
    }
}

TEST_F(MessageBoxes, InformationIsCaptionedInformacionWithOkAndAlwaysTrue) {
    for (int answer : {tk::IDOK, tk::IDCANCEL, tk::IDNO}) {
        toolkit_.answers = {answer};
        EXPECT_TRUE(mensaje(nullptr, "No existe el fichero")) << "answer " << answer;
    }
    ASSERT_EQ(toolkit_.shown.size(), 3u);
    for (const auto& box : toolkit_.shown) {
        EXPECT_EQ(box.caption, "Informaci\xF3n");
        EXPECT_EQ(box.text, "No existe el fichero");
        EXPECT_EQ(box.type, tk::MB_OK);
        EXPECT_EQ(box.owner, nullptr);
    }
}

}  // namespace
}  // namespace zaro::dialogs
