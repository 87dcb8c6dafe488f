// The grid's in-place editing on real Qt widgets, offscreen, with the events
// in the order Qt delivers them: a double click is press, release, double
// click, release, all to the grid's surface; keys arrive before any paint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include "grid/jgride.h"
#include "grid/jgride_test_peer.h"
#include "toolkit/qt/qt_custom_control.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_toolkit.h"
#include "util/settings.h"
#include "vector_source.h"

namespace zaro::grid::testing {
namespace {

int argc = 1;
char programName[] = "grid_qt_tests";
char* argv[] = {programName, nullptr};
std::unique_ptr<QApplication> app;

class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { app.reset(); }
};
const auto* kEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

constexpr int kGrid = 100;
constexpr int kNombre = 1, kColor = 2, kSi = 3;

// Stores as the value list dialog does: to the record, the field, and back
// to the record the source stood on.
class Owner : public GridOwner {
public:
    bool gridPonValor(util::Symbol, std::int64_t record, util::Symbol field, const util::Value& v) override {
        const std::int64_t was = source->recNo();
        source->goTo(record);
        source->fieldPut(util::Value(field), v);
        source->goTo(was);
        ++stored;
        return true;
    }
    std::optional<bool> gridSiEditamos(util::Symbol, std::int64_t, util::Symbol field) override {
        if (field == forbidden) return false;
        return std::nullopt;
    }
    VectorSource* source = nullptr;
    int stored = 0;
    util::Symbol forbidden;
};

class GridQt : public ::testing::Test {
protected:
    void SetUp() override {
        if (!app) app = std::make_unique<QApplication>(argc, argv);
        toolkit = std::make_unique<tk::qt::QtToolkit>();
        tk::setToolkit(toolkit.get());
        util::setSeparators(util::NumberSeparators{'.', ','});
        std::vector<std::vector<util::Value>> rows;
        for (const char* n : {"Ana", "Luis", "Marta", "Pedro"})
            rows.push_back({util::Value(std::string(n)), util::Value("rojo"), util::Value(false)});
        source = std::make_unique<VectorSource>(std::vector<std::string>{"NOMBRE", "COLOR", "SI"}, std::move(rows));
        owner.source = source.get();

        tk::DialogTemplate t;
        t.name = "REJILLA";
        t.caption = "Rejilla";
        t.width = 220;
        t.height = 140;
        t.controls.push_back(tk::ControlTemplate{kGrid, tk::ControlKind::Custom, "GRID", "", 0, 0, 220, 140,
                                                 tk::WS_VISIBLE | tk::WS_TABSTOP});
        dialog = toolkit->createDialog(t, handler);
        std::vector<GridField> fields{makeField("NOMBRE", 2, 100, "Nombre", 0), makeField("COLOR", 2, 100, "Color", 0),
                                      makeField("SI", 0, 40, "Si", kAlignCheckBox)};
        fields[0].editKind = 1;
        fields[0].editParam = util::Value::makeList({"C", 10, 0});
        fields[1].editKind = 2;
        fields[1].editParam = util::Value::makeList(
            {util::Value::makeList({"rojo", "rojo"}), util::Value::makeList({"verde", "verde"})});
        fields[2].editKind = 3;
        grid = std::make_unique<JGride>(*dialog->custom(kGrid), owner, util::Symbol("REJILLA"));
        grid->setup(source.get(), fields, {{1, 100}, {2, 100}, {3, 40}});
        grid->setSiEditable(true);
        grid->setupSize();
        dialog->show();
        auto* w = static_cast<tk::qt::QtDialog&>(*dialog).widget();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        surface()->setFocus();
        settle();
        ASSERT_EQ(peer(grid).filaActual(), 1);
    }
    void TearDown() override {
        grid.reset();
        dialog.reset();
        tk::setToolkit(nullptr);
        toolkit.reset();
    }
    QWidget* surface() { return static_cast<tk::qt::QtCustomControl&>(*dialog->custom(kGrid)).frame()->surface(); }
    QPoint cellCentre(int row, int column) {
        tk::RECT r;
        grid->getCellRect(row, column, r);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Through the window, as the window system delivers them: press,
    // release, double click, release (the widget overloads of QTest send the
    // double click alone).
    void doubleClick(QPoint at) {
        QWindow* window = surface()->window()->windowHandle();
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(surface()->mapToGlobal(at)));
    }
    void click(QPoint at) {
        QWindow* window = surface()->window()->windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(surface()->mapToGlobal(at)));
    }
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    util::Value field(std::int64_t record, const char* name) {
        const std::int64_t was = source->recNo();
        source->goTo(record);
        util::Value v = source->fieldGet(util::Value(name));
        source->goTo(was);
        return v;
    }
    // The text of a field without the blanks that pad it.
    std::string fieldText(std::int64_t record, const char* name) {
        std::string t = field(record, name).text();
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }

    std::unique_ptr<tk::qt::QtToolkit> toolkit;
    tk::DialogHandler handler;
    std::unique_ptr<tk::Dialog> dialog;
    Owner owner;
    std::unique_ptr<VectorSource> source;
    std::unique_ptr<JGride> grid;
};

TEST_F(GridQt, ADoubleClickOpensAnEditorThatStaysOpenForTyping) {
    doubleClick(cellCentre(2, kNombre));
    settle();
    ASSERT_NE(peer(grid).textEditor(), nullptr) << "the release that ends the double click closed the editor";
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().trimmed(), "Luis") << "the editor starts from the cell's value";
    EXPECT_EQ(owner.stored, 0);
    editor->selectAll();
    QTest::keyClicks(editor, "Lucas");
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(peer(grid).textEditor(), nullptr);
    EXPECT_EQ(fieldText(2, "NOMBRE"), "Lucas");

    // A list cell: the drop-down list stays open too, as tall as a combo box.
    doubleClick(cellCentre(3, kColor));
    settle();
    ASSERT_NE(peer(grid).listEditor(), nullptr);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->height(), combo->sizeHint().height()) << "not as tall as the rest of the column";
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Return);
    settle();
    EXPECT_EQ(fieldText(3, "COLOR"), "verde");
    EXPECT_EQ(peer(grid).listEditor(), nullptr);
}

TEST_F(GridQt, AClickOnAnotherRowStillStoresTheOpenEdit) {
    QTest::keyClick(surface(), Qt::Key_Return);  // row 1, NOMBRE
    settle();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Anabel");
    click(cellCentre(3, kNombre));
    settle();
    EXPECT_EQ(fieldText(1, "NOMBRE"), "Anabel");
    EXPECT_EQ(peer(grid).textEditor(), nullptr);
    EXPECT_EQ(peer(grid).filaActual(), 3);
}

// A key that toggled a logical cell, or that the grid refused, is not
// handed to the editor a later double click opens: that editor starts from
// the cell's value, and storing it changes nothing.
TEST_F(GridQt, NoEarlierKeyIsReplayedIntoAnEditorADoubleClickOpens) {
    grid->setColumnaActiva(kSi);
    QTest::keyClick(surface(), Qt::Key_Space);
    settle();
    EXPECT_EQ(field(1, "SI"), util::Value(true));
    doubleClick(cellCentre(2, kNombre));
    settle();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().trimmed(), "Luis");
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(fieldText(2, "NOMBRE"), "Luis");

    // A key on a cell the owner does not let be edited, then the mouse.
    owner.forbidden = util::Symbol("COLOR");
    grid->setColumnaActiva(kColor);
    QTest::keyClick(surface(), Qt::Key_X);
    settle();
    doubleClick(cellCentre(4, kNombre));
    settle();
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().trimmed(), "Pedro");
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(fieldText(4, "NOMBRE"), "Pedro");
}

// Down and then Enter before the grid paints again: the tick goes to the
// record of the new row, and that row shows it and stays current, whatever
// record the owner leaves the source on.
TEST_F(GridQt, ARowWrittenBackIsReadAtTheEditedRecord) {
    grid->setColumnaActiva(kSi);
    settle();
    QTest::keyClick(surface(), Qt::Key_Down);
    QTest::keyClick(surface(), Qt::Key_Return);
    EXPECT_EQ(field(2, "SI"), util::Value(true));
    EXPECT_EQ(field(1, "SI"), util::Value(false));
    EXPECT_EQ(grid->getCurRec(), 2);
    EXPECT_EQ(grid->bufferValor(2, kSi), util::Value(true));
    EXPECT_EQ(grid->bufferValor(1, kSi), util::Value(false));
    settle();
    EXPECT_EQ(grid->getCurRec(), 2);
}

}  // namespace
}  // namespace zaro::grid::testing
