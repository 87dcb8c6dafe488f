// Typing through a template: the buffer and the caret after every key.
#include <gtest/gtest.h>

#include "edit_fixture.h"
#include "key_scenarios.h"
#include "toolkit/headless/post_queue.h"
#include "toolkit/toolkit.h"

namespace zaro::edit::test {
namespace {

enum class Do { Type, Key, Caret, Select, Paste };

struct Step {
    Do what;
    std::string arg;  // the characters, or the clipboard text
    int a = 0, b = 0; // key, caret, or selection start and end
    const char* buffer;
    int caret;
    int beeps = 0;    // beeps this step adds
};

Step typed(std::string chars, const char* buffer, int caret, int beeps = 0) {
    return {Do::Type, std::move(chars), 0, 0, buffer, caret, beeps};
}
Step pressed(int vk, const char* buffer, int caret, int beeps = 0) {
    return {Do::Key, "", vk, 0, buffer, caret, beeps};
}
Step caretAt(int n, const char* buffer) { return {Do::Caret, "", n, 0, buffer, n}; }
Step selected(int s, int e, const char* buffer) { return {Do::Select, "", s, e, buffer, s + 1}; }
Step pasted(std::string text, const char* buffer, int caret, int beeps = 0) {
    return {Do::Paste, std::move(text), 0, 0, buffer, caret, beeps};
}

class KeysTest : public EditFixture {
protected:
    void run(const std::vector<Step>& steps) {
        int n = 0;
        for (const Step& s : steps) {
            ++n;
            const int beepsBefore = toolkit_.beeps;
            switch (s.what) {
            case Do::Type: type(s.arg); break;
            case Do::Key: key(s.a); break;
            case Do::Caret: sle_->setCurPos(s.a); break;
            case Do::Select: select(s.a, s.b); break;
            case Do::Paste:
                toolkit_.clipboard().setText(s.arg);
                type("\x16");  // Ctrl+V as its character
                break;
            }
            EXPECT_EQ(buffer(), s.buffer) << "step " << n;
            EXPECT_EQ(window().text(), buffer()) << "step " << n;
            EXPECT_EQ(caret(), s.caret) << "step " << n;
            EXPECT_EQ(toolkit_.beeps - beepsBefore, s.beeps) << "step " << n;
        }
    }
};

// Template 999,999.99, decimal separator ",", thousands ".", insert mode.
TEST_F(KeysTest, NumbersFillFromTheRightLikeACalculator) {
    makeEdit('N', "999,999.99");
    show("       ,00", 8);
    run({
        typed("5", "      5,00", 8),
        typed("3", "     53,00", 8),
        typed("4", "    534,00", 8),
        typed("1", "  5.341,00", 8),  // the separator comes in with the fourth digit
        typed(",", "  5.341,00", 9),
        typed("2", "  5.341,20", 10),
        typed("5", "  5.341,25", 11),
        typed("9", "  5.341,25", 11, 1),  // past the template
        typed("-", " -5.341,25", 11),
        typed("-", "  5.341,25", 11),
        typed("+", "  5.341,25", 11),
        caretAt(8, "  5.341,25"),
        pressed(tk::VK_BACK, "    534,25", 8),  // 5, 3, 4 shift right; the separator goes
        selected(0, 10, "    534,25"),
        typed("7", "      7,00", 8),
        pressed(tk::VK_HOME, "      7,00", 7),  // the caret stays on the number
        pressed(tk::VK_LEFT, "      7,00", 7),
        typed("-", "     -7,00", 7),
        typed("8", "    -87,00", 7),  // inserted before the 7; the sign stays in front
        pressed(tk::VK_END, "    -87,00", 11),
        pressed(tk::VK_BACK, "    -87,00", 10),  // the last decimal shows 0 again
    });
}

TEST_F(KeysTest, NumberEntryKeysThroughTheWindow) {
    makeEdit('N', "999,999.99");
    show("       ,00", 8);
    for (const KeyStep& k : numberEntryKeys()) {
        if (k.ch)
            window().pressKey(tk::vkKeyScan(k.ch) & 0xFF, k.ch);
        else
            window().pressKey(k.vk);
        EXPECT_EQ(buffer(), k.buffer) << "after " << (k.ch ? std::string(1, k.ch) : "key " + std::to_string(k.vk));
        EXPECT_EQ(window().text(), buffer());
        EXPECT_EQ(caret(), k.caret) << "after " << (k.ch ? std::string(1, k.ch) : "key " + std::to_string(k.vk));
    }
}

TEST_F(KeysTest, PasteEntersDigitsAsTypedAndStepsOverTheSeparator) {
    makeEdit('N', "999,999.99");
    show("       ,00", 3);
    run({pasted("12,5", "     12,50", 10)});
    show("       ,00", 8);
    run({pasted("12,5", "       ,12", 11, 2)});
    show("       ,00", 8);
    run({pasted("ab", "       ,00", 9, 2)});  // the caret steps off the point first  // nothing takes letters
    toolkit_.clipboard().setText("");
    EXPECT_FALSE(sle_->paste());
}

TEST_F(KeysTest, CutCopyAndUndoArriveAsControlCharacters) {
    makeEdit('C', "XXX-XXX");
    show("abc-def", 1);
    select(1, 5);
    type("\x03");  // Ctrl+C
    EXPECT_EQ(toolkit_.clipboard().text(), "bc-d");
    type("\x18");  // Ctrl+X: the selection goes, the literal stays
    EXPECT_EQ(buffer(), "aef-   ");
    EXPECT_EQ(toolkit_.clipboard().text(), "bc-d");
    type("\x1A");  // Ctrl+Z: back to before the cut
    EXPECT_EQ(buffer(), "abc-def");
    EXPECT_EQ(window().text(), "abc-def");
    window().deliver(tk::Message{tk::WM_UNDO, 0, 0});  // and again, as Windows' undo does
    EXPECT_EQ(buffer(), "aef-   ");
}

TEST_F(KeysTest, TextDeleteClosesTheGapUpToALiteral) {
    makeEdit('C', "XXX-XXX");
    show("abc-def", 2);
    run({pressed(tk::VK_DELETE, "ac -def", 2)});
    show("abc-def", 3);
    run({pressed(tk::VK_BACK, "acd-ef ", 2)});  // Backspace shifts across it
    show("abc-def", 1);
    run({pressed(tk::VK_BACK, "abc-def", 1, 1)});  // nothing before the caret: a beep
}

TEST_F(KeysTest, DateEditsSwallowSignsAndLettersOfTheFormat) {
    makeEdit('D', "@D");
    show("15/03/2026", 1);
    run({
        typed("+-dDmMaA* ", "15/03/2026", 1),
        typed("x", "15/03/2026", 1, 1),
        typed("2", "25/03/2026", 2),  // a date overwrites
        typed("8", "28/03/2026", 4),  // and steps over the "/"
        pressed(tk::VK_DELETE, "28/ 3/2026", 5),
    });
}

TEST_F(KeysTest, InsertKeyToggleSwitchesOverwriteToInsert) {
    makeEdit('C', "XXXX");
    sle_->setOverwriteSetting(1);
    show("abcd", 1);
    run({typed("z", "zbcd", 2)});
    toolkit_.keysToggled.insert(tk::VK_INSERT);
    run({typed("y", "zybc", 3)});
    sle_->setOverwriteSetting(2);  // always overwrite
    run({typed("x", "zyxc", 4)});
}

TEST_F(KeysTest, UpperCaseTemplatesAndFunction) {
    makeEdit('C', "!X");
    show("  ", 1);
    run({typed("ab", "Ab", 3)});
    makeEdit('C', "@! XX");
    show("  ", 1);
    run({typed("ab", "AB", 3)});
    makeEdit('C', "AN9");
    show("   ", 1);
    run({typed("1", "   ", 1, 1), typed("a1", "a1 ", 3), typed("x", "a1 ", 3, 1)});
}

TEST_F(KeysTest, MouseAndControlKeysReachTheEditAsWindowsSendsThem) {
    makeEdit('N', "999,999.99");
    show("  5.341,25", 11);
    window().rightClick();  // consumed: no menu, nothing moves
    EXPECT_EQ(caret(), 11);
    window().doubleClick();
    EXPECT_EQ(window().selection(), (std::pair<int, int>{0, 10}));
    toolkit_.keysDown[tk::VK_CONTROL] = true;
    key(tk::VK_HOME);  // Ctrl+Home is the edit's own: to the start
    EXPECT_EQ(caret(), 1);
    toolkit_.keysDown.clear();
    key(tk::VK_HOME);  // Home: onto the number
    EXPECT_EQ(caret(), 3);
}

TEST_F(KeysTest, GainingFocusSelectsTheTextButNotOfNumbers) {
    makeEdit('C', "XXXXXX");
    show("abc   ", 1);
    window().setFocus();
    tk::headless::postQueue().drain();
    EXPECT_EQ(window().selection(), (std::pair<int, int>{0, 3}));
    makeEdit('D', "@D");
    show("15/03/2026", 1);
    window().loseFocus();
    window().setFocus();
    tk::headless::postQueue().drain();
    EXPECT_EQ(window().selection(), (std::pair<int, int>{0, 10}));
    makeEdit('N', "999");
    show(" 12", 1);
    window().loseFocus();
    window().setFocus();
    EXPECT_TRUE(tk::headless::postQueue().empty());
}

TEST_F(KeysTest, ReadOnlyAndTemplateFreeEditsAreLeftToTheEdit) {
    makeEdit('C', "XXX");
    show("abc", 1);
    sle_->setReadOnly(true);
    type("z");  // the plain edit's handling
    EXPECT_EQ(window().text(), "zabc");
    EXPECT_EQ(buffer(), "abc");
}

}  // namespace
}  // namespace zaro::edit::test
