#include <QCoreApplication>
#include <QTimer>
#include <stdexcept>

#include "window_fixture.h"
#include "grid/jgride_test_peer.h"

namespace zaro::window::testing {
namespace {

using Rows = std::vector<std::string>;
const std::string kSep = "\xB7";

TEST_F(CalculatorWindow, FreshStartShowsBlankTapeAndDefaults) {
    start();
    settle();
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(dialog().caption(), "Calculadora ZARO");
    EXPECT_TRUE(std::filesystem::is_directory(comun())) << "the shared folder is created";
    EXPECT_TRUE(std::filesystem::exists(comun() / "video.dbf")) << "the layout table is created";
    EXPECT_EQ(peer(grid()).filasLeidas(), 9);
    EXPECT_EQ(peer(grid()).recVista(1), 1);
    EXPECT_EQ(peer(grid()).recVista(9), 9);
    EXPECT_EQ(peer(grid()).filaActual(), 9);
    EXPECT_TRUE(tapeRows().empty());
    EXPECT_EQ(text(id::kDecimales), "D:?");
    EXPECT_TRUE(util::isEmptyText(text(id::kMemoria)));
    EXPECT_EQ(text(id::kPesetas), "Pesetas");
    EXPECT_EQ(text(id::kEuros), "Euros");
    for (int key = 2; key <= 6; ++key) EXPECT_FALSE(button(id::functionButton(key))->isEnabled()) << "F" << key;
    EXPECT_TRUE(entry()->hasFocus()) << "the entry line takes the focus on its first paint";
}

TEST_F(CalculatorWindow, TypingFillsTheTapeTheResultLineAndTheGrid) {
    start();
    QTest::keyClicks(entry(), "12+3+4=");
    settle();
    EXPECT_EQ(tapeRows(), (Rows{"12|+|12", "3|+|15", "4|=|19", "19||"}));
    EXPECT_EQ(text(id::kResultado), "19");
    EXPECT_EQ(entry()->text(), "");
    // The last nine rows, the newest current.
    EXPECT_EQ(peer(grid()).recVista(9), 13);
    EXPECT_EQ(peer(grid()).recVista(1), 5);
    EXPECT_EQ(peer(grid()).filaActual(), 9);

    // A result row that is not current is painted in its own colours.
    QTest::keyClicks(entry(), "5+");
    settle();
    const QImage& image = tapeSurface()->backing();
    const int rowHeight = grid().alturaReg();
    const QColor resultRow = image.pixelColor(3, 7 * rowHeight + rowHeight / 2);  // row 8: "19"
    const QColor plainRow = image.pixelColor(3, 6 * rowHeight + rowHeight / 2);   // row 7: "4 = 19"
    EXPECT_EQ(resultRow, QColor(226, 230, 226));
    EXPECT_NE(plainRow, QColor(226, 230, 226));

    // A picture of the window with its tape, in the build tree.
    const QString picture = QCoreApplication::applicationDirPath() + "/calculator_window.png";
    EXPECT_TRUE(dialog().widget()->grab().save(picture, "PNG"));
}

TEST_F(CalculatorWindow, NumericKeypadActsLikeTheMainKeys) {
    start();
    QTest::keyClick(entry(), Qt::Key_1, Qt::KeypadModifier);
    QTest::keyClick(entry(), Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(entry(), Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(entry()->text(), "1,5");
    QTest::keyClick(entry(), Qt::Key_Asterisk, Qt::KeypadModifier);
    QTest::keyClick(entry(), Qt::Key_4, Qt::KeypadModifier);
    QTest::keyClick(entry(), Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(entry(), Qt::Key_1, Qt::KeypadModifier);
    QTest::keyClick(entry(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(tapeRows(), (Rows{"1,5|x|1,5", "4|-|6", "1|=|5", "5||"}));
    EXPECT_TRUE(isOpen()) << "the keypad's Enter is '=', not the dialog's default action";
}

TEST_F(CalculatorWindow, SalirWritesTheTapeFileAndTheNextStartRestoresIt) {
    start();
    QTest::keyClicks(entry(), "12+3+4=");
    QTest::mouseClick(button(id::kSalir), Qt::LeftButton);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(tapeFile(), "-1\r\n0\r\n\r\n\r\n\r\n\r\n\r\n+" + kSep + "12" + kSep + "12\r\n+" + kSep + "3" + kSep +
                              "15\r\n=" + kSep + "4" + kSep + "19\r\n" + kSep + "19" + kSep);

    start();
    settle();
    EXPECT_EQ(tapeRows(), (Rows{"12|+|12", "3|+|15", "4|=|19", "19||"}));
    EXPECT_EQ(calcu().textoImporte(), "19");
    EXPECT_EQ(peer(grid()).recVista(9), 13);
    QTest::keyClicks(entry(), "+1=");
    EXPECT_EQ(text(id::kResultado), "20") << "the engine goes on from the restored result";
}

TEST_F(CalculatorWindow, GrabarCopiesTheValueSavesAndCloses) {
    start();
    QTest::keyClicks(entry(), "7+8=");
    QTest::keyClick(entry(), Qt::Key_G);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(QApplication::clipboard()->text(), "15");
    EXPECT_NE(tapeFile().find("=" + kSep + "8" + kSep + "15"), std::string::npos);
}

TEST_F(CalculatorWindow, EscAndTheCloseBoxSaveNothing) {
    start();
    QTest::keyClicks(entry(), "1+2=");
    QTest::keyClick(entry(), Qt::Key_Escape);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(tapeFile(), "<missing>");

    start();
    QTest::keyClicks(entry(), "1+2=");
    dialog().widget()->close();
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(tapeFile(), "<missing>");

    // Esc with the focus on the tape.
    start();
    QTest::keyClicks(entry(), "1+2=");
    QTest::mouseClick(tapeSurface(), Qt::LeftButton, {}, QPoint(20, 5));
    QTest::keyClick(tapeSurface(), Qt::Key_Escape);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(tapeFile(), "<missing>");
}

TEST_F(CalculatorWindow, KeysTypedInTheTapeGoToTheEntryLineAndTheEngine) {
    start();
    settle();
    QTest::mouseClick(tapeSurface(), Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_TRUE(tapeSurface()->hasFocus());
    QTest::keyClick(tapeSurface(), Qt::Key_7);
    EXPECT_EQ(entry()->text(), "7");
    EXPECT_TRUE(entry()->hasFocus()) << "the focus goes back to the entry line";

    QTest::mouseClick(tapeSurface(), Qt::LeftButton, {}, QPoint(20, 5));
    QTest::keyClick(tapeSurface(), Qt::Key_Period);  // ignored in the tape
    QTest::keyClick(tapeSurface(), Qt::Key_D);       // ignored in the tape
    QTest::keyClick(tapeSurface(), Qt::Key_Plus);
    QTest::mouseClick(tapeSurface(), Qt::LeftButton, {}, QPoint(20, 5));
    QTest::keyClick(tapeSurface(), Qt::Key_2);
    QTest::mouseClick(tapeSurface(), Qt::LeftButton, {}, QPoint(20, 5));
    QTest::keyClick(tapeSurface(), Qt::Key_Return);
    EXPECT_EQ(tapeRows(), (Rows{"7|+|7", "2|=|9", "9||"}));
    EXPECT_EQ(text(id::kDecimales), "D:?");
}

TEST_F(CalculatorWindow, DoubleClickOnATapeRowCutsTheTapeBack) {
    start();
    QTest::keyClicks(entry(), "12+3+4=5+6+");
    settle();
    // Rows 5..15 of the table; on screen the last nine: 7..15.
    ASSERT_EQ(peer(grid()).recVista(1), 7);
    const int rowHeight = grid().alturaReg();
    // Grid row 5 shows table row 11: "3 + 15".
    QTest::mouseDClick(tapeSurface(), Qt::LeftButton, {}, QPoint(40, 4 * rowHeight + rowHeight / 2));
    settle();
    EXPECT_EQ(tapeRows(), (Rows{"12|+|12", "3|+|15"}));
    EXPECT_EQ(text(id::kResultado), "15");
    EXPECT_EQ(peer(grid()).recVista(9), 11);
    QTest::keyClicks(entry(), "1=");
    EXPECT_EQ(text(id::kResultado), "16");
}

TEST_F(CalculatorWindow, FormulasAreWrittenStoredAndEvaluated) {
    start();
    QTest::mouseClick(button(id::kFDef), Qt::LeftButton);
    EXPECT_EQ(text(id::kFDef), "Fin");
    EXPECT_FALSE(control(id::kEntrada).isVisible());
    QLineEdit* f2 = edit(id::formulaEdit(2));
    EXPECT_TRUE(control(id::formulaEdit(2)).isVisible());
    QTest::keyClicks(f2, "total*2");
    QTest::keyClicks(edit(id::formulaEdit(3)), "f2+1");
    QTest::mouseClick(button(id::kFDef), Qt::LeftButton);
    EXPECT_EQ(text(id::kFDef), "DeF");
    EXPECT_EQ(calcu().formula(2), "TOTAL*2");
    EXPECT_TRUE(button(id::functionButton(2))->isEnabled());
    EXPECT_TRUE(button(id::functionButton(3))->isEnabled());
    EXPECT_FALSE(button(id::functionButton(4))->isEnabled());

    QTest::keyClicks(entry(), "5");
    QTest::keyClick(entry(), Qt::Key_F2);
    EXPECT_EQ(entry()->text(), "10");
    QTest::mouseClick(button(id::functionButton(3)), Qt::LeftButton);
    EXPECT_EQ(entry()->text(), "21");

    QTest::mouseClick(button(id::kSalir), Qt::LeftButton);
    EXPECT_EQ(tapeFile(), "-1\r\n0\r\nTOTAL*2\r\nF2+1\r\n\r\n\r\n");
}

TEST_F(CalculatorWindow, ButtonsReachTheEngine) {
    start();
    for (int controlId : {id::kUno, id::kDos, id::kSumar, id::kTres, id::kIgual, id::kMMas, id::kDecimales})
        QTest::mouseClick(button(controlId), Qt::LeftButton);
    EXPECT_EQ(tapeRows(), (Rows{"12|+|12", "3|=|15", "15||"}));
    EXPECT_EQ(text(id::kDecimales), "D:0");
    EXPECT_EQ(calcu().valorMemoria(), 15.0);
    EXPECT_TRUE(entry()->hasFocus());
}

TEST_F(CalculatorWindow, AnUnexpectedErrorInAHandlerIsReportedAndTheWindowGoesOn) {
    start();
    // The error box is modal: close it whenever it shows, however late.
    QTimer closer;
    int closed = 0;
    QObject::connect(&closer, &QTimer::timeout, [&closed] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();
            ++closed;
        }
    });
    closer.start(20);
    ::testing::internal::CaptureStderr();
    tk::qt::postCall(dialog().widget(), [] { throw std::runtime_error("a broken handler"); });
    QApplication::processEvents();
    closer.stop();
    EXPECT_EQ(closed, 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("unexpected error in an event handler: a broken handler"), std::string::npos) << said;
    EXPECT_TRUE(isOpen());
    QTest::keyClicks(entry(), "1+1=");
    EXPECT_EQ(text(id::kResultado), "2");
}

// --- Bad input

TEST_F(CalculatorWindow, SharedFolderThatCannotBeMadeLeavesAWorkingCalculator) {
    writeFile(root_ / "Comun", "a file where the shared folder should be");
    ::testing::internal::CaptureStderr();
    start();
    QTest::keyClicks(entry(), "12+3=");
    EXPECT_EQ(text(id::kResultado), "15");
    QTest::mouseClick(button(id::kSalir), Qt::LeftButton);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(isOpen());
    EXPECT_NE(said.find("cannot create the shared folder"), std::string::npos) << said;
    EXPECT_NE(said.find("the tape could not be saved"), std::string::npos) << said;
    EXPECT_EQ(readFile(root_ / "Comun"), "a file where the shared folder should be");
}

TEST_F(CalculatorWindow, DamagedTablesLeaveAWorkingCalculatorAndStayAsTheyWere) {
    std::filesystem::create_directories(comun());
    const std::string garbage = "\x03\xFF\xFF\xFF garbage that is no table" + std::string(40, '\x7F');
    writeFile(comun() / "video.dbf", garbage);
    writeFile(comun() / "Pargen.dbf", garbage);
    ::testing::internal::CaptureStderr();
    start();
    QTest::keyClicks(entry(), "2x3=");
    EXPECT_EQ(text(id::kResultado), "6");
    EXPECT_EQ(text(id::kPesetas), "Pesetas");
    EXPECT_EQ(text(id::kEuros), "Euros");
    QTest::mouseClick(button(id::kSalir), Qt::LeftButton);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("layout table"), std::string::npos) << said;
    EXPECT_NE(said.find("general parameters"), std::string::npos) << said;
    EXPECT_EQ(readFile(comun() / "video.dbf"), garbage);
    EXPECT_EQ(readFile(comun() / "Pargen.dbf"), garbage);
    EXPECT_NE(tapeFile().find("=" + kSep + "3" + kSep + "6"), std::string::npos);
}

TEST_F(CalculatorWindow, DamagedTapeFilesLeaveAWorkingCalculator) {
    const std::string damaged[] = {
        std::string("\x00\xFF\x01", 3),                                    // not seven lines: defaults
        "x\r\ny\r\n\r\n\r\n\r\n\r\n\r\n" + std::string(5000, '\xB7') + "\r\n\xB7\xB7\xB7",  // junk rows
        "99\r\n1e999\r\n((\r\n\r\n\r\n\r\n\r\n",                           // unreadable numbers
    };
    std::filesystem::create_directories(comun());
    for (const std::string& bytes : damaged) {
        writeFile(comun() / "Calcu.dat", bytes);
        start();
        settle();
        EXPECT_TRUE(isOpen());
        QTest::keyClicks(entry(), "12+3=");
        EXPECT_EQ(text(id::kResultado), "15");
        QTest::keyClick(entry(), Qt::Key_Escape);
        EXPECT_EQ(tapeFile(), bytes) << "closing without saving keeps the file as it was";
    }
}

}  // namespace
}  // namespace zaro::window::testing

// Fontconfig keeps a few caches for the life of the process; under the leak
// checker they are not this program's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
