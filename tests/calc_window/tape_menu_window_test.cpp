// The tape's right-button menu on real widgets: the Qt menu, the correction
// dialog and a PDF printed through Qt Print Support.
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QTimer>
#include <cstdio>

#include "toolkit/qt/qt_printing.h"
#include "toolkit/qt/qt_shell.h"
#include "window_fixture.h"

namespace zaro::window::testing {
namespace {

using Rows = std::vector<std::string>;

// Printing with the print dialog answered: a PDF file.
class PdfPrinting : public tk::qt::QtPrinting {
public:
    std::string pdfPath;

protected:
    bool choosePrinter(QPrinter& printer, QWidget*) override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdfPath));
        return true;
    }
};

// The Qt shell with a scripted menu and a printer that writes a PDF file.
class TestShell : public tk::qt::QtShell {
public:
    TestShell()
        : QtShell([this](QWidget* parent, const tk::qt::QtPrintDocument& document) {
              printing_.pdfPath = pdfPath;
              return printing_.print(parent, document);
          }) {}
    std::optional<std::size_t> popupMenu(const tk::Dialog* owner, const std::vector<tk::MenuItem>& items) override {
        if (realMenu) return QtShell::popupMenu(owner, items);
        return menuAnswer;
    }
    bool realMenu = false;
    std::optional<std::size_t> menuAnswer;
    std::string pdfPath;

private:
    PdfPrinting printing_;
};

class TapeMenuWindow : public CalculatorWindow {
protected:
    void SetUp() override {
        CalculatorWindow::SetUp();
        tk::setShell(&shell_);
    }
    void TearDown() override {
        tk::setShell(nullptr);
        CalculatorWindow::TearDown();
    }
    // The right button on grid row `gridRow` (1 at the top).
    void rightClickRow(int gridRow) {
        const int rowHeight = grid().alturaReg();
        QTest::mouseClick(tapeSurface(), Qt::RightButton, {}, QPoint(40, (gridRow - 1) * rowHeight + rowHeight / 2));
        settle();
    }
    // Runs `action` on the modal dialog once it is shown.
    static void whenModal(std::function<void(QWidget*)> action) {
        QTimer::singleShot(0, [action] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            action(modal);
        });
    }

    TestShell shell_;
};

std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
        ::pclose(pipe);
    }
    return out;
}

TEST_F(TapeMenuWindow, TheRightButtonOpensTheMenuAndCopyPutsTheTapeOnTheClipboard) {
    start();
    QTest::keyClicks(entry(), "12+3=");
    settle();
    shell_.realMenu = true;
    bool shown = false;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        shown = true;
        ASSERT_EQ(menu->actions().size(), 4);
        EXPECT_EQ(menu->actions()[0]->text(), "Copiar cinta");
        EXPECT_EQ(menu->actions()[1]->text(), QString::fromUtf8("Guardar cinta…"));
        EXPECT_FALSE(menu->actions()[3]->isEnabled()) << "the result row is not an operation row";
        // A picture of the window with its menu open where the mouse was, in
        // the build tree (the offscreen cursor does not follow QTest's clicks).
        menu->move(tapeSurface()->mapToGlobal(QPoint(60, 4 * grid().alturaReg())));
        QApplication::processEvents();
        QPixmap picture = dialog().widget()->grab();
        QPainter painter(&picture);
        painter.drawPixmap(dialog().widget()->mapFromGlobal(menu->pos()), menu->grab());
        painter.end();
        picture.save(QCoreApplication::applicationDirPath() + "/calculator_tape_menu.png", "PNG");
        menu->setActiveAction(menu->actions()[0]);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    rightClickRow(9);  // the result row "15"
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "12 + 12\n 3 = 15\n15 *\n");
    EXPECT_TRUE(entry()->hasFocus());
}

TEST_F(TapeMenuWindow, CorrectionDialogTakesTheNumberFormAndRecomputes) {
    start();
    QTest::keyClicks(entry(), "10-2x3=");
    settle();
    shell_.menuAnswer = 3;  // "Corregir importe…"
    std::string shownAmount;
    whenModal([&](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        shownAmount = edit->text().toStdString();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, "4a.5");  // the letter is not taken; "." is the decimal comma
        QTest::keyClick(edit, Qt::Key_Return);
    });
    rightClickRow(7);  // grid rows 6..9 show the calculation: "2 x 8" is row 7
    EXPECT_EQ(shownAmount, "2");
    EXPECT_EQ(tapeRows(), (Rows{"10|-|10", "4,5|x|5,5", "3|=|16,5", "16,5||"}));
    EXPECT_EQ(text(id::kResultado), "16,5");

    whenModal([](QWidget* modal) { QTest::keyClick(modal->findChild<QLineEdit*>(), Qt::Key_Escape); });
    rightClickRow(6);
    EXPECT_EQ(tapeRows(), (Rows{"10|-|10", "4,5|x|5,5", "3|=|16,5", "16,5||"})) << "Esc changes nothing";
    EXPECT_TRUE(isOpen()) << "Esc in the dialog does not close the calculator";
}

// The correction dialog belongs to the calculator's window and opens centred
// over it, with the row's amount selected: typing replaces it.
TEST_F(TapeMenuWindow, CorrectionDialogOpensOverItsWindowWithTheAmountSelected) {
    start();
    QTest::keyClicks(entry(), "12+3=");
    settle();
    shell_.menuAnswer = 3;  // "Corregir importe…"
    bool owned = false;
    QPoint offCentre(-1000, -1000);
    QString selected;
    whenModal([&](QWidget* modal) {
        owned = modal->parentWidget() == dialog().widget();
        offCentre = modal->frameGeometry().center() - dialog().widget()->frameGeometry().center();
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        selected = edit->selectedText();
        QTest::keyClicks(edit, "20");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    rightClickRow(7);  // grid rows 7..9 show the calculation: "12 +" is row 7
    EXPECT_TRUE(owned);
    EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << "," << offCentre.y();
    EXPECT_EQ(selected, "12");
    EXPECT_EQ(tapeRows(), (Rows{"20|+|20", "3|=|23", "23||"}));
}

TEST_F(TapeMenuWindow, PrintedPdfReadsBackWithTheTapesAmountsInOrder) {
    start();
    QTest::keyClicks(entry(), "12+3+4=");
    QTest::keyClicks(entry(), "1000000/3=");
    settle();
    shell_.pdfPath = (root_ / "cinta.pdf").string();
    shell_.menuAnswer = 2;  // "Imprimir cinta…"
    rightClickRow(9);
    ASSERT_TRUE(std::filesystem::exists(shell_.pdfPath));
    const std::string text = commandOutput("pdftotext -layout '" + shell_.pdfPath + "' -");
    EXPECT_NE(text.find("Calculadora ZARO"), std::string::npos) << text;
    std::size_t at = 0;
    for (const char* amount : {"12", "3", "4", "19", "1000000", "333333,33333333333"}) {
        const std::size_t found = text.find(amount, at);
        EXPECT_NE(found, std::string::npos) << amount << " after " << at << " in\n" << text;
        if (found != std::string::npos) at = found + 1;
    }
}

}  // namespace
}  // namespace zaro::window::testing
