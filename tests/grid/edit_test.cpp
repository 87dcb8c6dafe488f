// In-place editing: the edit kinds, what ends an edit, and the moves after it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "toolkit/headless/headless_child_controls.h"
#include "toolkit/headless/post_queue.h"
#include "grid_fixture.h"
#include "grid/jgride_test_peer.h"

namespace zaro::grid::testing {
namespace {

using tk::headless::HeadlessComboBox;
using tk::headless::HeadlessEdit;
using tk::headless::postQueue;

// Stores every value in the source, as a table's owner does, and answers
// the optional callbacks the test switches on.
class EditOwner : public RecordingOwner {
public:
    bool gridPonValor(util::Symbol grid, std::int64_t record, util::Symbol field, const util::Value& v) override {
        note("PonValor " + std::to_string(record) + " " + field.name() + " " + cellText(v));
        source->goTo(record);
        source->fieldPut(util::Value(field), v);
        return true;
    }
    bool gridTeclaPulsadaCelda(util::Symbol grid, int ch, std::int64_t record, util::Symbol field) override {
        return note("TeclaPulsada " + std::to_string(ch) + " " + std::to_string(record) + " " + field.name());
    }
    std::optional<bool> gridSiEditamos(util::Symbol grid, std::int64_t record, util::Symbol field) override {
        return allow;
    }
    std::optional<util::Value> invoke(util::Symbol method, std::span<const util::Value> args) override {
        if (method.name() != "CALCULA") return std::nullopt;
        note("Calcula " + std::to_string(args[1].integer()));
        return methodAnswer;
    }
    std::optional<bool> allow;
    util::Value methodAnswer;
};

class GridEdit : public GridTest {
protected:
    // Ten numbered records; TEXTO edits as text, NUMERO as a number, SI
    // toggles; columns TEXTO, NUMERO, SI; first row current.
    JGride& editable(const std::function<void(std::vector<GridField>&)>& change = nullptr) {
        std::vector<GridField> fields = numberedFields();
        fields[0].editKind = 1;
        fields[0].editParam = util::Value::makeList({"C", 5, 0});
        fields[1].editKind = 1;
        fields[1].editParam = util::Value::makeList({"N", 5, 0});
        fields[2].editKind = 3;
        if (change) change(fields);
        make(10, 300, 198, {{1, 100}, {2, 100}, {3, 60}},
             [&](JGride& g) {
                 g.setup(source.get(), fields, {{1, 100}, {2, 100}, {3, 60}});
                 g.setSiEditable(true);
             },
             &owner);
        owner.source = source.get();
        paint();
        peer(grid).setFilaActual(1);
        return *grid;
    }
    HeadlessEdit& editor() { return dynamic_cast<HeadlessEdit&>(peer(grid).textEditor()->edit()); }
    void drain() { postQueue().drain(); }
    util::Value field(std::int64_t record, const char* name) {
        source->goTo(record);
        return source->fieldGet(util::Value(name));
    }

    EditOwner owner;
};

TEST_F(GridEdit, TypingADigitReplacesTheNumberAndEnterKeepsItAndMovesOn) {
    editable();
    grid->setColumnaActiva(2);
    control->typeChar('7');
    ASSERT_NE(peer(grid).textEditor(), nullptr);
    EXPECT_TRUE(grid->siEditando());
    drain();  // the key handed to the editor
    EXPECT_EQ(editor().text(), "    7");
    editor().pressKey(tk::VK_RETURN);
    drain();
    EXPECT_EQ(peer(grid).textEditor(), nullptr);
    EXPECT_FALSE(grid->siEditando());
    EXPECT_EQ(field(1, "NUMERO").number(), 7.0);
    EXPECT_EQ(peer(grid).columnaActiva(), 3);
    EXPECT_EQ(owner.calls.back(), "PonValor 1 NUMERO 7");
    EXPECT_EQ(cellText(grid->bufferValor(1, 2)), "7") << "the row is read again";
}

TEST_F(GridEdit, EnterOpensTheEditorOnTheFieldsValueOverTheCell) {
    editable();
    grid->setColumnaActiva(2);
    control->pressKey(tk::VK_RETURN);
    drain();
    ASSERT_NE(peer(grid).textEditor(), nullptr);
    EXPECT_EQ(editor().text(), "    1");
    tk::RECT cell;
    grid->getCellRect(1, 2, cell);
    EXPECT_EQ(editor().rect(), (tk::RECT{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1}));
    EXPECT_EQ(peer(grid).recEdicion(), 1);
    EXPECT_EQ(peer(grid).tipoEditor(), 1);
}

TEST_F(GridEdit, KeysThatLeaveTheEditorKeepOrDiscardAndMove) {
    struct Case {
        const char* what;
        int key;
        bool shift;
        double stored;
        int row, column;
    };
    const Case cases[] = {
        {"Enter", tk::VK_RETURN, false, 7, 3, 3},
        {"Tab", tk::VK_TAB, false, 7, 3, 3},
        {"Shift+Tab", tk::VK_TAB, true, 7, 3, 1},
        {"Up", tk::VK_UP, false, 7, 2, 2},
        {"Down", tk::VK_DOWN, false, 7, 4, 2},
        {"Esc discards, still moves on", tk::VK_ESCAPE, false, 3, 3, 3},
    };
    for (const Case& c : cases) {
        editable();
        peer(grid).setFilaActual(3);
        grid->setColumnaActiva(2);
        control->typeChar('7');
        drain();
        if (c.shift) toolkit.keysDown[tk::VK_SHIFT] = true;
        editor().pressKey(c.key);
        toolkit.keysDown.clear();
        drain();
        EXPECT_EQ(field(3, "NUMERO").number(), c.stored) << c.what;
        EXPECT_EQ(peer(grid).filaActual(), c.row) << c.what;
        EXPECT_EQ(peer(grid).columnaActiva(), c.column) << c.what;
        EXPECT_FALSE(grid->siEditando()) << c.what;
    }
}

TEST_F(GridEdit, EditorLosingTheFocusDiscardsWithoutMoving) {
    editable();
    grid->setColumnaActiva(1);
    control->typeChar('x');
    drain();
    editor().loseFocus();
    drain();
    EXPECT_EQ(peer(grid).textEditor(), nullptr);
    EXPECT_EQ(field(1, "TEXTO").text(), "R1   ");
    EXPECT_EQ(peer(grid).columnaActiva(), 1);
    EXPECT_EQ(peer(grid).filaActual(), 1);
}

TEST_F(GridEdit, ClickingAnotherRowStoresInTheEditedRowThenSelectsTheClickedOne) {
    editable();
    grid->setColumnaActiva(2);
    control->typeChar('9');
    drain();
    control->mouseDown(1, tk::POINT{150, 18 + 4 * 18 + 5});  // row 5
    drain();
    EXPECT_EQ(field(1, "NUMERO").number(), 9.0);
    EXPECT_EQ(field(5, "NUMERO").number(), 5.0);
    EXPECT_EQ(peer(grid).filaActual(), 5);
    EXPECT_FALSE(grid->siEditando());
}

TEST_F(GridEdit, GridFocusLossKeepsExceptTheOneTheEditorTakes) {
    editable();
    grid->setColumnaActiva(2);
    control->typeChar('4');
    drain();
    EXPECT_TRUE(peer(grid).siSaltaFoco());
    grid->onFocusChange(false);  // the editor taking the focus
    EXPECT_TRUE(grid->siEditando());
    grid->onFocusChange(false);  // the focus going elsewhere
    EXPECT_FALSE(grid->siEditando());
    EXPECT_EQ(field(1, "NUMERO").number(), 4.0);
}

TEST_F(GridEdit, DoubleClickOnAToggleWritesTheNegationAtOnce) {
    editable();
    grid->setColumnaActiva(3);
    EXPECT_TRUE(grid->siColEditable());
    control->doubleClick(1, tk::POINT{230, 18 + 5});
    EXPECT_EQ(peer(grid).textEditor(), nullptr);
    EXPECT_FALSE(grid->siEditando());
    EXPECT_EQ(field(1, "SI").logical(), false);
    EXPECT_EQ(grid->bufferValor(1, 3).logical(), false);
    EXPECT_EQ(owner.calls.back(), "PonValor 1 SI .F.");
}

TEST_F(GridEdit, OwnerMethodAnsweringNilChangesNothingAndAMissingOneIsAnError) {
    editable([](std::vector<GridField>& f) {
        f[1].editKind = 4;
        f[1].editParam = util::Value(util::Symbol("CALCULA"));
    });
    grid->setColumnaActiva(2);
    control->typeChar('5');
    EXPECT_EQ(owner.calls.back(), "Calcula 53");
    EXPECT_EQ(field(1, "NUMERO").number(), 1.0);
    owner.methodAnswer = util::Value(42);
    control->pressKey(tk::VK_RETURN);
    EXPECT_EQ(owner.calls.back(), "PonValor 1 NUMERO 42");

    editable([](std::vector<GridField>& f) {
        f[1].editKind = 4;
        f[1].editParam = util::Value(util::Symbol("NINGUNO"));
    });
    grid->setColumnaActiva(2);
    EXPECT_THROW(control->typeChar('5'), std::invalid_argument);
    editable();
    grid->setColumnaActiva(2);
    EXPECT_NO_THROW(control->pressKey(tk::VK_RETURN));
}

TEST_F(GridEdit, ToggleOnAValueThatIsNotLogicalIsAnError) {
    editable([](std::vector<GridField>& f) { f[1].editKind = 3; });
    grid->setColumnaActiva(2);
    EXPECT_THROW(control->doubleClick(1, tk::POINT{150, 18 + 5}), std::invalid_argument);
}

TEST_F(GridEdit, ListEditorSelectsTheShownChoiceAndStoresTheChosenValue) {
    const util::Value choices = util::Value::makeList({util::Value::makeList({"R1", "uno"}),
                                                      util::Value::makeList({"R2", "dos"})});
    editable([&](std::vector<GridField>& f) {
        f[0].editKind = 2;
        f[0].editParam = choices;
    });
    grid->setColumnaActiva(1);
    control->pressKey(tk::VK_RETURN);
    ASSERT_NE(peer(grid).listEditor(), nullptr);
    auto& list = dynamic_cast<HeadlessComboBox&>(peer(grid).listEditor()->comboBox());
    EXPECT_EQ(list.choices(), (std::vector<std::string>{"R1", "R2"}));
    EXPECT_EQ(peer(grid).listEditor()->currentItemNo(), 1);
    list.pressKey(tk::VK_DOWN);
    list.pressKey(tk::VK_RETURN);
    drain();
    EXPECT_EQ(field(1, "TEXTO").text(), "dos");
    EXPECT_EQ(peer(grid).columnaActiva(), 2);

    // Row 3 shows "R3": no choice is selected, and Enter stores nothing.
    peer(grid).setFilaActual(3);
    grid->setColumnaActiva(1);
    control->pressKey(tk::VK_RETURN);
    ASSERT_NE(peer(grid).listEditor(), nullptr);
    EXPECT_EQ(peer(grid).listEditor()->currentItemNo(), 0);
    dynamic_cast<HeadlessComboBox&>(peer(grid).listEditor()->comboBox()).pressKey(tk::VK_RETURN);
    drain();
    EXPECT_EQ(field(3, "TEXTO").text(), "R3   ");
    EXPECT_FALSE(grid->siEditando());
}

TEST_F(GridEdit, CellsThatMayNotBeEditedPassTheKeyOn) {
    // Kind 5 with no answer from the owner; an empty kind.
    editable([](std::vector<GridField>& f) {
        f[1].editKind = 5;
        f[0].editKind = 0;
    });
    grid->setColumnaActiva(2);
    EXPECT_FALSE(grid->siColEditable());
    control->typeChar('a');
    EXPECT_EQ(owner.calls.back(), "TeclaPulsada 97 1 NUMERO");
    EXPECT_FALSE(grid->siEditando());
    grid->setColumnaActiva(1);
    control->pressKey(tk::VK_RETURN);
    EXPECT_EQ(owner.calls.back(), "TeclaControl 13");

    // The owner forbids a text cell.
    editable();
    owner.allow = false;
    grid->setColumnaActiva(1);
    control->typeChar('z');
    EXPECT_EQ(owner.calls.back(), "TeclaPulsada 122 1 TEXTO");
    EXPECT_EQ(peer(grid).textEditor(), nullptr);
    owner.allow.reset();
}

TEST_F(GridEdit, EnterOnACellThatMayNotBeEditedMovesOnWhenTheOwnerIgnoresIt) {
    GridOwner silent;
    std::vector<GridField> fields = numberedFields();
    make(5, 300, 198, {{1, 100}, {2, 100}},
         [&](JGride& g) {
             g.setup(source.get(), fields, {{1, 100}, {2, 100}});
             g.setSiEditable(true);
         },
         &silent);
    paint();
    peer(grid).setFilaActual(1);
    control->pressKey(tk::VK_RETURN);
    EXPECT_EQ(peer(grid).columnaActiva(), 2);
    control->pressKey(tk::VK_RETURN);
    EXPECT_EQ(peer(grid).columnaActiva(), 1);
    EXPECT_EQ(peer(grid).filaActual(), 2);
}

}  // namespace
}  // namespace zaro::grid::testing
