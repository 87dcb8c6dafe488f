// The table browser on real Qt widgets, offscreen: cells typed through
// QTest reach the table file, Esc in an editor leaves the record alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

#include "dbf/db_server.h"
#include "support/temp_folder.h"
#include "tablas/tablas_window.h"
#include "toolkit/qt/qt_custom_control.h"
#include "toolkit/qt/qt_toolkit.h"
#include "util/settings.h"
#include "grid/jgride_test_peer.h"

namespace zaro::tablas {
namespace {

// QApplication keeps references to argc and argv, so they must live as long as it does, hence
// namespace scope.
int argc = 1;
char name[] = "tablas_tests";
char* argv[] = {name, nullptr};
// One application per process, made by the first SetUp and shared by every later test.
std::unique_ptr<QApplication> app;

class ApplicationEnvironment : public ::testing::Environment {
public:
    // Runs once after all tests, so the application is destroyed at the very end rather than
    // between tests.
    void TearDown() override { app.reset(); }
};
// Held only so registration happens during static initialization, before any test runs.
const auto* kEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

class TablasQt : public ::testing::Test {
protected:
    void SetUp() override {
        if (!app) app = std::make_unique<QApplication>(argc, argv);
        toolkit = std::make_unique<tk::qt::QtToolkit>();
        tk::setToolkit(toolkit.get());
        // With these separators a comma is the decimal mark: typing 4 then 2,5 below gives 42.5.
        util::setSeparators(util::NumberSeparators{'.', ','});
        util::setDateFormat("DD/MM/YYYY");
        file = folder / "clientes.dbf";
        // One field of each type, so each kind of cell editor is exercised.
        const dbf::Structure s{{"NOMBRE", 'C', 10, 0}, {"IMPORTE", 'N', 8, 2}, {"ALTA", 'D', 8, 0}, {"ACTIVO", 'L', 1, 0}};
        ASSERT_TRUE(dbf::DbServer::createTable(file, s));
        dbf::DbServer t(file, dbf::ShareMode::kExclusive);
        ASSERT_TRUE(t.isOpen());
        for (const char* n : {"Ana", "Luis"}) {
            ASSERT_TRUE(t.append());
            t.fieldPut(util::Value("NOMBRE"), util::Value(n));
            t.fieldPut(util::Value("IMPORTE"), util::Value(1.5, 2));
            t.fieldPut(util::Value("ACTIVO"), util::Value(false));
        }
        ASSERT_TRUE(t.close());
    }
    void TearDown() override {
        // Unhooks the toolkit before destroying it, so nothing reaches a destroyed toolkit through
        // the global.
        tk::setToolkit(nullptr);
        toolkit.reset();
    }
    // Returns null when the control's widget is not a CustomFrame.
    QWidget* gridWidget(TablasWindow& w) {
        // Keys and the focus go to the surface inside the control's frame.
        auto* frame = dynamic_cast<tk::qt::CustomFrame*>(dynamic_cast<tk::qt::QtCustomControl&>(w.gridControl()).widget());
        return frame ? static_cast<QWidget*>(frame->surface()) : nullptr;
    }
    static void settle() {
        // Several rounds let events posted while handling earlier events, such as focus changes,
        // be handled too.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Types `first` on the grid's current cell, the rest into the editor it
    // opens, then `leave` in the editor.
    void typeCell(TablasWindow& w, char first, const char* rest, Qt::Key leave) {
        // The first key goes to the grid, which opens an editor. 'B' followed by "eatriz" reads
        // back as Beatriz, so that first key is kept as the editor's first character.
        QTest::keyClick(gridWidget(w), first);
        settle();
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, gridWidget(w)) << "an editor took the focus";
        QTest::keyClicks(editor, rest);
        QTest::keyClick(editor, leave);
        settle();
    }
    util::Value readBack(std::int64_t record, const char* field) {
        // A fresh connection per read, opened only after the window's exclusive server has closed.
        dbf::DbServer t(file, dbf::ShareMode::kShared, true);
        EXPECT_TRUE(t.isOpen());
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // returns a value.
        EXPECT_TRUE(t.goTo(record));
        return t.fieldGet(util::Value(field));
    }

    std::unique_ptr<tk::qt::QtToolkit> toolkit;
    testsupport::TempFolder folder;
    std::filesystem::path file;
};

TEST_F(TablasQt, TypedCellsReachTheFileAndEscLeavesTheRecordAlone) {
    {
        // The scope ends the window and closes the server before readBack opens the file again.
        dbf::DbServer server(file, dbf::ShareMode::kExclusive);
        ASSERT_TRUE(server.isOpen());
        TablasWindow w(server, false);
        w.window().show();
        gridWidget(w)->setFocus();
        settle();
        EXPECT_EQ(w.window().caption(), "CLIENTES - Tablas ZARO");
        EXPECT_EQ(peer(w.grid()).numCols(), 4);
        ASSERT_GT(peer(w.grid()).filasLeidas(), 0) << "painted";
        ASSERT_EQ(peer(w.grid()).filaActual(), 1);
        ASSERT_TRUE(w.grid().siEditable());

        w.grid().setColumnaActiva(2);
        typeCell(w, '4', "2,5", Qt::Key_Return);  // IMPORTE of record 1; Enter moves to ALTA
        EXPECT_EQ(peer(w.grid()).columnaActiva(), 3);
        // 1 then 5032024 under DD/MM/YYYY is 15/03/2024, checked below.
        typeCell(w, '1', "5032024", Qt::Key_Return);  // ALTA
        // Record 1's ACTIVO was stored false, so after the toggle it reads back true.
        QTest::keyClick(gridWidget(w), Qt::Key_Space);  // ACTIVO toggles
        settle();
        w.grid().setColumnaActiva(1);
        // Tab leaves the editor and stores the name.
        typeCell(w, 'B', "eatriz", Qt::Key_Tab);  // NOMBRE

        // Record 2: typed, then Esc.
        QTest::keyClick(gridWidget(w), Qt::Key_Down);
        w.grid().setColumnaActiva(1);
        settle();
        // Esc in the editor drops the typed ZZZ, so record 2's NOMBRE stays Luis.
        typeCell(w, 'Z', "zz", Qt::Key_Escape);
        QTest::keyClick(gridWidget(w), Qt::Key_Escape);  // closes the window
        settle();
        EXPECT_FALSE(w.window().isOpen());
        ASSERT_TRUE(server.close());
    }
    EXPECT_EQ(readBack(1, "IMPORTE").number(), 42.5);
    const util::Date alta = readBack(1, "ALTA").date();
    EXPECT_EQ(alta.year(), 2024);
    EXPECT_EQ(alta.month(), 3);
    EXPECT_EQ(alta.day(), 15);
    EXPECT_EQ(readBack(1, "ACTIVO"), util::Value(true));
    // A character field reads back blank-padded to its width of 10.
    EXPECT_EQ(readBack(1, "NOMBRE").text(), "Beatriz   ");
    EXPECT_EQ(readBack(2, "NOMBRE").text(), "Luis      ");
    EXPECT_EQ(readBack(2, "IMPORTE").number(), 1.5);
}

// Runs the python3-dbf / python3-dbfread helper; its output lines.
std::vector<std::string> runPython(const std::string& command, const std::filesystem::path& table) {
    // The script path, known at build time, and the table path are quoted for the shell.
    const std::string cmd = std::string("/usr/bin/python3 '") + ZARO_TABLAS_INTEROP_SCRIPT + "' " + command + " '" +
                            table.string() + "'";
    std::vector<std::string> lines;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return lines;
    std::string line;
    // Splits the output on newlines; only lines that end in a newline are returned.
    for (int c; (c = std::fgetc(p)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    // pclose gives the helper's exit status, and a non-zero status fails the test. The lines read
    // so far are still returned.
    EXPECT_EQ(pclose(p), 0) << cmd;
    return lines;
}

// A table other programs wrote, typed into on real widgets, read back by
// another program: a number, a date, a text and a logical.
TEST_F(TablasQt, TableFromPythonDbfTypedIntoReadsBackInDbfread) {
    const std::filesystem::path people = folder / "gente.dbf";
    // The helper builds gente.dbf; only its existence is checked before the table is opened.
    runPython("make", people);
    ASSERT_TRUE(std::filesystem::exists(people)) << "python3-dbf made no table";
    {
        dbf::DbServer server(people, dbf::ShareMode::kExclusive);
        ASSERT_TRUE(server.isOpen()) << server.lastError().description;
        TablasWindow w(server, false);
        w.window().show();
        gridWidget(w)->setFocus();
        settle();
        EXPECT_EQ(w.window().caption(), "GENTE - Tablas ZARO");

        // Record 2: every kind of cell, from the first column on.
        QTest::keyClick(gridWidget(w), Qt::Key_Down);
        w.grid().setColumnaActiva(1);
        settle();
        QTest::keyClick(gridWidget(w), 'M');  // NOMBRE: María, the í as the key a Spanish keyboard sends
        settle();
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, gridWidget(w));
        QTest::keyClicks(editor, "ar");
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_Iacute, QStringLiteral("\u00ed"), Qt::NoModifier);
        QTest::keyClicks(editor, "a");
        QTest::keyClick(editor, Qt::Key_Tab);
        settle();
        // Tab in the NOMBRE editor stored it and moved to column 2.
        EXPECT_EQ(peer(w.grid()).columnaActiva(), 2);
        // 3 then 0,75 gives 30.75, and 2 then 9022024 gives 29/02/2024, a leap day.
        typeCell(w, '3', "0,75", Qt::Key_Tab);  // IMPORTE
        typeCell(w, '2', "9022024", Qt::Key_Tab);  // ALTA
        QTest::keyClick(gridWidget(w), Qt::Key_Space);  // ACTIVO: true becomes false
        settle();
        QTest::keyClick(gridWidget(w), Qt::Key_Escape);  // closes the window
        settle();
        EXPECT_FALSE(w.window().isOpen());
        ASSERT_TRUE(server.close());
    }
    const std::vector<std::string> rows = runPython("read", people);
    // Record 1 comes back as the helper wrote it. Record 2 has the typed values, with the date in
    // the reader's year-month-day form.
    EXPECT_EQ(rows, (std::vector<std::string>{"Ana|1.5|2001-02-03|False", "Mar\xC3\xAD" "a|30.75|2024-02-29|False"}));
}

}  // namespace
}  // namespace zaro::tablas
