/*
 * Checks the entry line's own editing rules: the decimal sign is kept once as a comma, typing
 * replaces a selection, delete and backspace remove the character left of the caret, the sign
 * toggles, and stray characters are ignored. It also covers Enter and Esc, focus on the first
 * paint and the caret after an operation. The last test calls OsleCalculadora::amountText
 * directly, without a window, to check which arriving texts count as an amount.
 */
#include "calcu_fixture.h"

namespace zaro::calc::testing {
namespace {

class EntryLine : public CalcuTest {};

TEST_F(EntryLine, DecimalSignIsStoredAsCommaOnce) {
    open();
    type("12.");
    EXPECT_EQ(entry().text(), "12,");
    // Both ',' and '.' are refused once a decimal sign is present, so only the 3 is added.
    type(",.3");
    EXPECT_EQ(entry().text(), "12,3");
    entry().setSelection(0, 4);
    type(".");
    EXPECT_EQ(entry().text(), "12,3") << "a second decimal sign is refused whatever is selected";
}

TEST_F(EntryLine, TypingReplacesTheSelection) {
    open();
    type("123");
    entry().setSelection(0, 3);
    type("5");
    EXPECT_EQ(entry().text(), "5");
    EXPECT_EQ(entry().selection(), (std::pair<int, int>{1, 1}));
    // A selection whose start is after its end does not replace the 5: the 9 goes in at the start,
    // which gives "95".
    entry().setSelection(1, 0);  // a selection made backwards
    type("9");
    EXPECT_EQ(entry().text(), "95");
    EXPECT_EQ(calcu_->entrada().rememberedCaret(), 2);
}

TEST_F(EntryLine, DeleteAndBackspaceDeleteLeftOfTheCaret) {
    open();
    for (int key : {tk::VK_BACK, tk::VK_DELETE}) {
        entry().setText("123");
        entry().setSelection(3, 3);
        // Backspace is sent with its '\b' character and Delete with none, yet both remove the
        // character left of the caret.
        entry().pressKey(key, key == tk::VK_BACK ? '\b' : 0);
        EXPECT_EQ(entry().text(), "12");
        entry().setSelection(0, 0);
        entry().pressKey(key, key == tk::VK_BACK ? '\b' : 0);
        EXPECT_EQ(entry().text(), "12");
        entry().setSelection(0, 2);
        entry().pressKey(key, key == tk::VK_BACK ? '\b' : 0);
        EXPECT_EQ(entry().text(), "");
        entry().pressKey(key, key == tk::VK_BACK ? '\b' : 0);  // empty: nothing
        EXPECT_EQ(entry().text(), "");
    }
}

TEST_F(EntryLine, SignToggles) {
    open();
    // On an empty entry the sign button writes a lone "-", and a second press takes it away again.
    click(id::kSigno);
    EXPECT_EQ(entry().text(), "-");
    click(id::kSigno);
    EXPECT_EQ(entry().text(), "");
    type("12");
    calcu_->entrada().cambiaSigno();
    EXPECT_EQ(entry().text(), "-12");
    // The caret keeps its index 2 even though a "-" now stands before the digits.
    EXPECT_EQ(entry().selection(), (std::pair<int, int>{2, 2})) << "the caret is not shifted by the sign";
    calcu_->entrada().cambiaSigno();
    EXPECT_EQ(entry().text(), "12");
}

TEST_F(EntryLine, LettersOutsideTheListsAndOtherCharactersAreIgnored) {
    open();
    type("12");
    // q and z are not command letters, and control and high bytes are dropped too, so the entry
    // stays "12" and no row is written.
    type("qQzZ ?!#\x01\xB7");
    EXPECT_EQ(entry().text(), "12");
    EXPECT_TRUE(tapeRows().empty());
}

TEST_F(EntryLine, EnterIsEqualsAndEscClosesWithoutSaving) {
    open();
    type("5+3");
    // pressKey returns true when the entry line handles Enter itself, which it does here as '=' on
    // 5+3.
    EXPECT_TRUE(entry().pressKey(tk::VK_RETURN, '\r')) << "the entry line keeps Enter";
    EXPECT_EQ(result(), "8");
    EXPECT_EQ(entry().text(), "");
    entry().pressKey(tk::VK_ESCAPE, 27);
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_EQ(tapeFile(), "<missing>");
}

TEST_F(EntryLine, WindowClosesOnEscCharacterMessage) {
    open();
    // An Esc character sent straight to the dialog closes it as well.
    dialog().sendMessage(tk::Message{tk::WM_CHAR, 27, 0});
    EXPECT_FALSE(dialog().isOpen());
}

TEST_F(EntryLine, FirstPaintTakesTheFocusWithTheCaretAtTheEnd) {
    open();
    entry().setText("123");
    dialog().setFocused(nullptr);
    entry().paint();
    EXPECT_TRUE(entry().hasFocus());
    EXPECT_EQ(entry().selection(), (std::pair<int, int>{3, 3}));
    dialog().setFocused(nullptr);
    // Focus is taken on the first paint only, so a second paint after the focus was cleared leaves
    // it unfocused.
    entry().paint();
    EXPECT_FALSE(entry().hasFocus()) << "only the first paint";
}

TEST_F(EntryLine, ResetPutsTheCaretBackAfterAnOperation) {
    open();
    type("12");
    type("+");
    EXPECT_EQ(entry().text(), "");
    EXPECT_TRUE(entry().hasFocus());
    EXPECT_EQ(entry().selection(), (std::pair<int, int>{0, 0}));
}

TEST_F(EntryLine, LongTextsAreAcceptedAndCountAsNoAmount) {
    open();
    type(std::string(5000, '9'));
    EXPECT_EQ(entry().text().size(), 5000u);
    // 5000 nines are kept as typed, but as an amount they count for nothing, so '+' writes no row.
    type("+");
    EXPECT_TRUE(tapeRows().empty());
}

TEST(EntryLineArrivingText, AnAmountIsTakenAnythingElseRefused) {
    const struct {
        const char* text;
        std::optional<std::string> taken;
    } cases[] = {
        {"", ""},           {"125", "125"},       {"12.5", "12,5"},    {"-3,75", "-3,75"},
        {",5", ",5"},       {"1.234,5", std::nullopt}, {"7+1", std::nullopt}, {"3-", std::nullopt},
        {"12 ", std::nullopt}, {"x9", std::nullopt},
    };
    // '.' becomes ',' and an empty text is taken as empty; group separators, operators, spaces and
    // letters make the whole text refused (nullopt).
    for (const auto& c : cases) EXPECT_EQ(OsleCalculadora::amountText(c.text), c.taken) << c.text;
}

}  // namespace
}  // namespace zaro::calc::testing
