// How text and focus reach the calculator's edits: Tab, a button click over
// a selection, text that arrives without a key, Esc.
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>

#include <cstring>

#include "window_fixture.h"

namespace zaro::window::testing {
namespace {

// A drop of `text` at the edit's left edge, as a drag from another program ends.
void dropText(QWidget* target, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPointF at(2, target->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

TEST_F(CalculatorWindow, TabLeavesTheFocusInTheEntryLine) {
    start();
    QTest::keyClicks(entry(), "12");
    QTest::keyClick(entry(), Qt::Key_Tab);
    EXPECT_TRUE(entry()->hasFocus());
    QTest::keyClicks(entry(), "3");
    EXPECT_TRUE(entry()->text().endsWith("3")) << "the digit typed after Tab is not lost";
    QTest::keyClick(entry(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClicks(entry(), "4");
    EXPECT_TRUE(entry()->hasFocus());
    EXPECT_TRUE(entry()->text().endsWith("4"));
    // Clicking a key gives it the focus for the click only.
    QTest::mouseClick(button(id::kSiete), Qt::LeftButton);
    EXPECT_TRUE(entry()->hasFocus());
}

TEST_F(CalculatorWindow, ADigitButtonReplacesTheSelectionOfTheEntryLine) {
    start();
    QTest::keyClicks(entry(), "123");
    entry()->selectAll();
    QTest::mouseClick(button(id::kCinco), Qt::LeftButton);
    EXPECT_EQ(entry()->text(), "5");
    EXPECT_TRUE(entry()->hasFocus());

    // Part of the text, selected backwards.
    QTest::keyClicks(entry(), "678");
    entry()->setSelection(3, -2);  // "67" with the caret before it
    QTest::mouseClick(button(id::kCero), Qt::LeftButton);
    EXPECT_EQ(entry()->text(), "508");
}

TEST_F(CalculatorWindow, TextArrivingWithoutAKeyIsAnAmountOrRefused) {
    start();
    QTest::keyClicks(entry(), "12");
    QApplication::clipboard()->setText("3.5");
    QTest::keyClick(entry(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(entry()->text(), "123,5");

    QApplication::clipboard()->setText("7+1");  // would be an operation if typed
    QTest::keyClick(entry(), Qt::Key_Insert, Qt::ShiftModifier);
    QMetaObject::invokeMethod(entry(), "paste");  // the context menu's "Paste"
    dropText(entry(), "x9");
    EXPECT_EQ(entry()->text(), "123,5");
    EXPECT_TRUE(tapeRows().empty());

    entry()->clear();
    dropText(entry(), "4,25");
    EXPECT_EQ(entry()->text(), "4,25");

    // No length limit of the edit's own.
    const std::string longAmount(40000, '9');
    calcu().entrada().edit().setText(longAmount);
    EXPECT_EQ(calcu().entrada().edit().text().size(), longAmount.size());
}

TEST_F(CalculatorWindow, EscInTheEntryLineClosesTheWindowOnce) {
    start();
    QSignalSpy finished(dialog().widget(), &QDialog::finished);
    QTest::keyClick(entry(), Qt::Key_Escape);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(CalculatorWindow, PastedFormulasAreUpperCase) {
    start();
    QTest::mouseClick(button(id::kFDef), Qt::LeftButton);
    QLineEdit* f2 = edit(id::formulaEdit(2));
    QApplication::clipboard()->setText("total*1,16");
    f2->setFocus();
    QTest::keyClick(f2, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f2->text(), "TOTAL*1,16");

    struct Way {
        const char* name;
        std::function<void(QLineEdit*)> paste;
    };
    const Way ways[] = {
        {"Shift+Insert", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"context menu", [](QLineEdit* e) { QMetaObject::invokeMethod(e, "paste"); }},
        {"drop", [](QLineEdit* e) { dropText(e, "memoria+f2"); }},
    };
    QApplication::clipboard()->setText("memoria+f2");
    for (int key = 3; key <= 5; ++key) {
        const Way& way = ways[key - 3];
        QLineEdit* f = edit(id::formulaEdit(key));
        f->setFocus();
        way.paste(f);
        EXPECT_EQ(f->text(), "MEMORIA+F2") << way.name;
    }
    if (QApplication::clipboard()->supportsSelection()) {
        QApplication::clipboard()->setText("total/2", QClipboard::Selection);
        QLineEdit* f6 = edit(id::formulaEdit(6));
        QTest::mouseClick(f6, Qt::MiddleButton);
        EXPECT_EQ(f6->text(), "TOTAL/2");
    }

    QTest::mouseClick(button(id::kFDef), Qt::LeftButton);
    EXPECT_EQ(calcu().formula(2), "TOTAL*1,16");
    QTest::keyClicks(entry(), "100");
    QTest::keyClick(entry(), Qt::Key_F2);
    EXPECT_EQ(entry()->text(), "116");
}

TEST_F(CalculatorWindow, TheWindowCarriesItsSmallAndLargeIcons) {
    start();
    QWidget* window = dialog().widget();
    EXPECT_TRUE(window->testAttribute(Qt::WA_SetWindowIcon)) << "the window's own icon, not the program's";
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    const QImage large(":/icons/icocalc.png"), small(":/icons/icocalcpeque.png");
    EXPECT_EQ(large.size(), QSize(32, 32));
    EXPECT_EQ(large.format(), QImage::Format_Indexed8);
    EXPECT_EQ(large.colorCount(), 256);
    EXPECT_EQ(small.size(), QSize(16, 16));
    EXPECT_LE(small.colorCount(), 16);
}

}  // namespace
}  // namespace zaro::window::testing
