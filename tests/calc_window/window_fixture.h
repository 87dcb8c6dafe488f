// The calculator started by the start routine on real Qt widgets
// (offscreen), in a working folder "Bin" of its own, with its shared folder
// "Comun" beside it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../support/temp_folder.h"
#include "toolkit/qt/qt_application.h"
#include "toolkit/qt/qt_controls.h"
#include "toolkit/qt/qt_custom_control.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_toolkit.h"
#include "app/start.h"
#include "util/text.h"
#include "calc/ogrid_calculadora.h"
#include "resources/calcu_ids.h"

namespace zaro::window::testing {

namespace id = resources::calcu;

inline void ensureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "calc_window_tests";
    static char* argv[] = {name, nullptr};
    new tk::qt::QtApplication(argc, argv);  // the program's own: it catches what handlers throw
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class CalculatorWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override {
        ASSERT_FALSE(root_.path().empty());
        previous_ = std::filesystem::current_path();
        std::filesystem::create_directories(root_ / "Bin");
        std::filesystem::current_path(root_ / "Bin");
        toolkit_ = std::make_unique<tk::qt::QtToolkit>();
        tk::setToolkit(toolkit_.get());
    }
    void TearDown() override {
        calculadora_.reset();
        tk::setToolkit(nullptr);
        toolkit_.reset();
        std::filesystem::current_path(previous_);
    }

    // The start routine, then the window's first paint.
    void start() {
        calculadora_.reset();
        calculadora_ = app::start();
        QWidget* w = dialog().widget();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        QApplication::processEvents();
    }

    std::filesystem::path comun() const { return root_ / "Comun"; }
    std::filesystem::path runtime() const { return root_ / "run"; }
    std::string tapeFile() const { return readFile(comun() / "Calcu.dat"); }

    tk::qt::QtDialog& dialog() { return dynamic_cast<tk::qt::QtDialog&>(calculadora_->window()); }
    calc::Calcu& calcu() { return calculadora_->calcu(); }
    bool isOpen() { return calculadora_->isOpen(); }
    tk::Control& control(int controlId) { return *calculadora_->window().control(controlId); }
    std::string text(int controlId) { return control(controlId).text(); }

    QLineEdit* edit(int controlId) { return dynamic_cast<tk::qt::QtEdit&>(control(controlId)).editWidget(); }
    QLineEdit* entry() { return edit(id::kEntrada); }
    QPushButton* button(int controlId) {
        return static_cast<QPushButton*>(dynamic_cast<tk::qt::QtButton&>(control(controlId)).widget());
    }
    tk::qt::CustomSurface* tapeSurface() {
        return dynamic_cast<tk::qt::QtCustomControl&>(control(id::kHistorico)).frame()->surface();
    }
    calc::OGridCalculadora& grid() { return dynamic_cast<calc::OGridCalculadora&>(*tapeSurface()->handler()); }

    // Paints what is invalid and lets queued calls run.
    void settle() {
        QApplication::processEvents();
        dynamic_cast<tk::CustomControl&>(control(id::kHistorico)).updateNow();
        QApplication::processEvents();
    }

    // The tape's rows after the nine lead rows, as "IMPORTE|OPERACION|TOTAL".
    std::vector<std::string> tapeRows() {
        std::vector<std::string> rows;
        table::JTabla& t = calcu().cinta();
        t.commit();
        for (std::size_t i = calc::Calcu::kLeadRows; i < t.data()->size(); ++i) {
            const util::List& row = (*t.data())[i].list();
            rows.push_back((*row)[1].text() + "|" + (*row)[0].text() + "|" + (*row)[2].text());
        }
        return rows;
    }

    testsupport::TempFolder root_;
    std::filesystem::path previous_;
    std::unique_ptr<tk::qt::QtToolkit> toolkit_;
    std::unique_ptr<app::Calculadora> calculadora_;
};

}  // namespace zaro::window::testing
