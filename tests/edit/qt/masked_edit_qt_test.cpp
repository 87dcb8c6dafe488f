// The masked edit and the cell editors on real Qt widgets, offscreen,
// driven by QTest key clicks: the line edit shows the buffer and the caret
// after every key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include "edit/cell_editor_notice.h"
#include "edit/md_prop_cb.h"
#include "edit/md_prop_sle.h"
#include "edit/velmar_sle.h"
#include "key_scenarios.h"
#include "toolkit/qt/qt_custom_control.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_keys.h"
#include "toolkit/qt/qt_text.h"
#include "toolkit/qt/qt_toolkit.h"
#include "util/settings.h"

namespace zaro::edit::test {
namespace {

using namespace zaro::tk;

int argc = 1;
char name[] = "edit_qt_tests";
char* argv[] = {name, nullptr};
std::unique_ptr<QApplication> app;

QApplication& application() {
    if (!app) app = std::make_unique<QApplication>(argc, argv);
    return *app;
}

// The application goes after the last test, while Qt's globals still exist.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { app.reset(); }
};
const auto* kEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

constexpr int kGrid = 100, kEdit = 101;

class GridLog : public CustomControlHandler {
public:
    void onPaint(Canvas&, const RECT&) override {}
    std::optional<std::int64_t> onMessage(const Message& m) override {
        if (m.msg == kMsgFinEdicion) notices.emplace_back(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        return std::nullopt;
    }
    std::vector<std::pair<int, int>> notices;
};

class MaskedEditQtTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        toolkitHolder_ = std::make_unique<qt::QtToolkit>();
        setToolkit(toolkitHolder_.get());
        util::setSeparators({'.', ','});
        util::setDateFormat("DD/MM/YYYY");
        DialogTemplate t;
        t.name = "TEST";
        t.caption = "Test";
        t.width = 200;
        t.height = 120;
        t.controls.push_back(ControlTemplate{kGrid, ControlKind::Custom, "GRID", "", 4, 4, 150, 60,
                                             WS_VISIBLE | WS_TABSTOP | WS_BORDER});
        t.controls.push_back(ControlTemplate{kEdit, ControlKind::Edit, "EDIT", "", 4, 70, 80, 12,
                                             WS_VISIBLE | WS_TABSTOP | WS_BORDER});
        dialog_ = toolkit().createDialog(t, handler_);
        dialog().show();
        QApplication::setActiveWindow(dialog().widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog().widget()));
        dialog_->custom(kGrid)->setHandler(&grid_);
    }
    void TearDown() override {
        dialog_.reset();
        setToolkit(nullptr);
        toolkitHolder_.reset();
    }
    qt::QtDialog& dialog() { return static_cast<qt::QtDialog&>(*dialog_); }
    qt::EditWidget* editWidget(EditControl& e) { return static_cast<qt::QtEdit&>(e).editWidget(); }

    // Clicks the key of `step` into `w`.
    static void click(QWidget* w, const KeyStep& step) {
        if (step.ch) {
            QTest::keyClick(w, step.ch);
        } else {
            QTest::keyClick(w, static_cast<Qt::Key>(qt::qtKey(step.vk)));
        }
    }

    qt::QtToolkit& toolkit() { return *toolkitHolder_; }

    std::unique_ptr<qt::QtToolkit> toolkitHolder_;
    DialogHandler handler_;
    GridLog grid_;
    std::unique_ptr<Dialog> dialog_;
};

TEST_F(MaskedEditQtTest, TheLineEditShowsTheBufferAndCaretAfterEveryKey) {
    EditControl& edit = *dialog_->edit(kEdit);
    VelmarSle sle(edit);
    sle.setType('N');
    sle.setPicture("999,999.99");
    ASSERT_TRUE(sle.setEditBuffer("       ,00"));
    sle.setCurPos(8);
    qt::EditWidget* w = editWidget(edit);
    w->setFocus();
    for (const KeyStep& k : numberEntryKeys()) {
        click(w, k);
        const std::string after = k.ch ? std::string(1, k.ch) : "key " + std::to_string(k.vk);
        EXPECT_EQ(sle.editBuffer(), k.buffer) << "after " << after;
        EXPECT_EQ(qt::toAnsi(w->text()), sle.editBuffer()) << "after " << after;
        EXPECT_EQ(w->cursorPosition() + 1, sle.curPos()) << "after " << after;
        EXPECT_EQ(sle.curPos(), k.caret) << "after " << after;
    }
}

// Numbers typed as a person types them: the digits in the order typed,
// with their sign, whatever the template held and in both modes. "<" is
// Home, "*" selects the whole text.
TEST_F(MaskedEditQtTest, NumbersComeOutAsTyped) {
    struct Case {
        int length, decimals;
        util::Value start;
        const char* keys;
        const char* buffer;
        double value;
        const char* overwritten = nullptr;  // the buffer in overwrite mode, when it differs
        double overwrittenValue = 0;
    };
    const Case cases[] = {
        {5, 0, util::Value(), "531", "  531", 531},
        {5, 0, util::Value(0), "531", "  531", 531},
        {5, 0, util::Value(), "-531", " -531", -531},
        {5, 0, util::Value(), "531-", " -531", -531},
        {5, 0, util::Value(-7), "<8", "  -87", -87, "   -8", -8},
        {5, 0, util::Value(-7), "53", " -537", -537, "  -53", -53},
        {5, 0, util::Value(12345), "*531", "  531", 531},
        {5, 0, util::Value(12345), "*-531", " -531", -531},
        {8, 2, util::Value(0.0, 2), "531", "  531,00", 531},
        {8, 2, util::Value(0.0, 2), "531,25", "  531,25", 531.25},
        {8, 2, util::Value(-7.0, 2), "<8", "  -87,00", -87, "   -8,00", -8},
        {8, 2, util::Value(), "-12,5", "  -12,5 ", -12.5},
    };
    EditControl& edit = *dialog_->edit(kEdit);
    qt::EditWidget* w = editWidget(edit);
    w->setFocus();
    for (const bool overwrite : {false, true}) {
        for (const Case& c : cases) {
            VelmarSle sle(edit);
            sle.setOverwriteSetting(overwrite ? 2 : 0);
            sle.setFieldSpec(FieldSpec{'N', c.length, c.decimals, "", false});
            sle.setValue(c.start);
            const std::string what = std::string(overwrite ? "overwrite, " : "insert, ") + "from \"" +
                                     sle.editBuffer() + "\" typing " + c.keys;
            for (const char* k = c.keys; *k; ++k) {
                if (*k == '<')
                    QTest::keyClick(w, Qt::Key_Home);
                else if (*k == '*')
                    w->selectAll();
                else
                    QTest::keyClick(w, *k);
            }
            const bool differs = overwrite && c.overwritten;
            EXPECT_EQ(sle.editBuffer(), differs ? c.overwritten : c.buffer) << what;
            EXPECT_EQ(qt::toAnsi(w->text()), sle.editBuffer()) << what;
            sle.update();
            EXPECT_EQ(sle.value().number(), differs ? c.overwrittenValue : c.value) << what;
        }
    }
}

// Keys and gestures of the line edit that no rule of the mask handles: the
// paste and cut gestures go through the mask, the word deletions change
// nothing, drops are pasted where they land or refused, and the window
// shows the buffer after every one of them.
TEST_F(MaskedEditQtTest, NothingReachesTheWindowAroundTheMask) {
    EditControl& edit = *dialog_->edit(kEdit);
    VelmarSle sle(edit);
    sle.setType('N');
    sle.setPicture("999,999.99");
    ASSERT_TRUE(sle.setEditBuffer("    534,25"));
    qt::EditWidget* w = editWidget(edit);
    w->setFocus();
    auto same = [&](const char* after) {
        EXPECT_EQ(qt::toAnsi(w->text()), sle.editBuffer()) << after;
    };

    QGuiApplication::clipboard()->setText("7");
    sle.setCurPos(8);
    QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(sle.editBuffer(), "    534,72") << "Shift+Insert pastes through the mask, after the point";
    same("Shift+Insert");
    sle.setCurPos(4);
    QTest::keyClick(w, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(sle.editBuffer(), "    534,72") << "no word deletion";
    same("Ctrl+Delete, Ctrl+Backspace");
    w->setSelection(7, 3);  // ",72"
    QTest::keyClick(w, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(qt::toAnsi(QGuiApplication::clipboard()->text()), ",72") << "Shift+Delete cuts";
    EXPECT_EQ(sle.editBuffer(), "    534,00");
    same("Shift+Delete");

    const auto drop = [&](const QString& text, QPoint at) {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &dropped);
        return dropped.isAccepted();
    };
    const QPoint end(w->width() - 2, w->height() / 2);
    EXPECT_FALSE(drop("abc", end)) << "no position takes letters";
    EXPECT_EQ(sle.editBuffer(), "    534,00");
    same("a refused drop");
    w->setReadOnly(true);
    EXPECT_FALSE(drop("9", end)) << "a read-only edit takes no drop";
    EXPECT_EQ(sle.editBuffer(), "    534,00");
    same("a drop on a read-only edit");
    QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(sle.editBuffer(), "    534,00") << "read-only: no paste";
    same("Shift+Insert, read-only");
    w->setReadOnly(false);

    // The Insert key switches the mask between insert and overwrite.
    VelmarSle text(edit);
    text.setType('C');
    text.setPicture("XXXX");
    ASSERT_TRUE(text.setEditBuffer("abcd"));
    text.setCurPos(1);
    QTest::keyClick(w, Qt::Key_Insert);
    QTest::keyClick(w, 'z');
    EXPECT_EQ(text.editBuffer(), "zbcd") << "overwrite";
    QTest::keyClick(w, Qt::Key_Insert);
    QTest::keyClick(w, 'y');
    EXPECT_EQ(text.editBuffer(), "zybc") << "insert again";
    EXPECT_EQ(qt::toAnsi(w->text()), text.editBuffer());
}

TEST_F(MaskedEditQtTest, ClipboardControlKeysAndMouseOnTheRealEdit) {
    EditControl& edit = *dialog_->edit(kEdit);
    VelmarSle sle(edit);
    sle.setType('C');
    sle.setPicture("XXX-XXX");
    ASSERT_TRUE(sle.setEditBuffer("abc-def"));
    qt::EditWidget* w = editWidget(edit);
    w->setFocus();
    w->setSelection(1, 4);  // "bc-d"
    QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(qt::toAnsi(QGuiApplication::clipboard()->text()), "bc-d");
    EXPECT_EQ(qt::toAnsi(w->text()), "aef-   ");
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(qt::toAnsi(w->text()), "abc-def");
    QGuiApplication::clipboard()->setText("XY");
    sle.setCurPos(1);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(sle.editBuffer(), "XYa-bcd");
    EXPECT_EQ(qt::toAnsi(w->text()), sle.editBuffer());
    QTest::mouseDClick(w, Qt::LeftButton);
    EXPECT_EQ(w->selectedText().size(), 7);
    QTest::keyClick(w, Qt::Key_Insert);  // the toggle, as the toolkit keeps it
    EXPECT_TRUE(toolkit().isKeyToggled(VK_INSERT));
    QTest::keyClick(w, Qt::Key_Insert);
    EXPECT_FALSE(toolkit().isKeyToggled(VK_INSERT));
}

TEST_F(MaskedEditQtTest, CellEditorPostsItsNoticeToTheGrid) {
    CustomControl& gridControl = *dialog_->custom(kGrid);
    auto editor = std::make_unique<MdPropSle>(gridControl, 11, 21, 60, 16);
    editor->setFieldSpec(FieldSpec{'N', 10, 2, "", false});
    editor->setTextValue("12,5");
    qt::EditWidget* w = editWidget(editor->edit());
    EXPECT_FALSE(w->hasFrame());
    EXPECT_EQ(w->parentWidget(), static_cast<qt::QtCustomControl&>(gridControl).frame()->surface());
    editor->edit().setFocus();
    QTest::keyClick(w, Qt::Key_3);
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_TRUE(grid_.notices.empty());  // posted, not sent
    toolkit().processPendingMessages();
    EXPECT_EQ(grid_.notices, (std::vector<std::pair<int, int>>{{1, 3}}));
    editor->update();
    EXPECT_EQ(editor->value(), util::Value(312.5, 2));

    grid_.notices.clear();
    auto second = std::make_unique<MdPropSle>(gridControl, 11, 21, 60, 16);
    second->edit().setFocus();
    dialog_->edit(kEdit)->setFocus();
    second->edit().setFocus();
    dialog_->edit(kEdit)->setFocus();
    toolkit().processPendingMessages();
    EXPECT_EQ(grid_.notices, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(MaskedEditQtTest, ListEditorIsADropDownListOverTheGrid) {
    CustomControl& gridControl = *dialog_->custom(kGrid);
    MdPropCb list(gridControl, 10, 20, 61, 100);
    list.fillUsing({"uno", "dos", "tres"});
    auto* combo = static_cast<QComboBox*>(static_cast<qt::QtComboBox&>(list.comboBox()).widget());
    EXPECT_FALSE(combo->isEditable());
    list.comboBox().setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(list.currentItemNo(), 2);
    QTest::keyClick(combo, Qt::Key_Tab, Qt::ShiftModifier);
    toolkit().processPendingMessages();
    EXPECT_EQ(grid_.notices, (std::vector<std::pair<int, int>>{{1, 4}}));
}

}  // namespace
}  // namespace zaro::edit::test
