// The calculator window on real Qt widgets (offscreen): a key press up to
// the end of the repaint it causes, with a tape of 1,000 rows; "Corregir
// importe…" on the first row of a 1,000-row calculation up to the end of the
// window's repaint; one paint of the nine-row tape grid into an image; and
// "Salir" to the window closed.
//   QT_QPA_PLATFORM=offscreen build/release/bench/window/window_bench
#include <cstdlib>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/qt/qt_controls.h"
#include "toolkit/qt/qt_custom_control.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_toolkit.h"
#include "app/start.h"
#include "calc/ogrid_calculadora.h"
#include "resources/calcu_ids.h"
#include "grid/jgride_test_peer.h"

namespace {

namespace id = zaro::resources::calcu;

// A started calculator whose tape holds `rows` rows, in a folder of its own.
class Calculator {
public:
    explicit Calculator(int rows) {
        char pattern[] = "/tmp/zaro-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        std::filesystem::create_directories(root_ / "Bin");
        std::filesystem::create_directories(root_ / "Comun");
        std::ofstream file(root_ / "Comun" / "Calcu.dat", std::ios::binary);
        file << "-1\r\n0\r\n\r\n\r\n\r\n\r\n\r\n";
        for (int r = 1; r <= rows; ++r) file << "\r\n+\xB7" "1\xB7" << r;
        file.close();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_ / "Bin");
        zaro::tk::setToolkit(&toolkit_);
        calculadora_ = zaro::app::start();
        if (!QTest::qWaitForWindowExposed(window())) std::abort();
        QApplication::processEvents();
    }
    ~Calculator() {
        calculadora_.reset();
        zaro::tk::setToolkit(nullptr);
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    QWidget* window() { return dynamic_cast<zaro::tk::qt::QtDialog&>(calculadora_->window()).widget(); }
    QWidget* entry() {
        return dynamic_cast<zaro::tk::qt::QtEdit&>(*calculadora_->window().control(id::kEntrada)).editWidget();
    }
    zaro::tk::qt::QtCustomControl& tape() {
        return dynamic_cast<zaro::tk::qt::QtCustomControl&>(*calculadora_->window().control(id::kHistorico));
    }
    zaro::calc::OGridCalculadora& grid() {
        return dynamic_cast<zaro::calc::OGridCalculadora&>(*tape().frame()->surface()->handler());
    }
    std::int64_t tapeRows() { return calculadora_->calcu().cinta().recCount(); }
    zaro::calc::Calcu& calcu() { return calculadora_->calcu(); }
    bool isOpen() const { return calculadora_->isOpen(); }
    QWidget* button(int id) {
        return dynamic_cast<zaro::tk::qt::QtButton&>(*calculadora_->window().control(id)).widget();
    }

private:
    std::filesystem::path root_, previous_;
    zaro::tk::qt::QtToolkit toolkit_;
    std::unique_ptr<zaro::app::Calculadora> calculadora_;
};

// "+" after a digit: a new tape row, the result and operation lines, the
// entry line emptied and the tape grid repainted, all before the press returns.
void BM_KeyPressToRepaint(benchmark::State& state) {
    Calculator calculator(1000);
    QTest::keyClick(calculator.entry(), Qt::Key_1);
    for (auto _ : state) {
        QTest::keyClick(calculator.entry(), Qt::Key_Plus);
        QApplication::processEvents();  // the repaint requests the key left behind
        calculator.tape().updateNow();
        state.PauseTiming();
        QTest::keyClick(calculator.entry(), Qt::Key_1);  // the next amount
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["tape_rows"] = static_cast<double>(calculator.tapeRows());
}
BENCHMARK(BM_KeyPressToRepaint)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true)
    ->Iterations(200);

// The first row of an open 1,000-row calculation gets a new amount: the
// whole calculation is worked again, its rows and the result line rewritten,
// and the window repainted on its real widgets before the iteration ends.
void BM_CorrectFirstRowToRepaint(benchmark::State& state) {
    Calculator calculator(1000);
    // The calculation's first row: the tape file above begins with a blank row.
    const std::vector<zaro::calc::TapeRow> rows = calculator.calcu().filasCinta();
    std::int64_t first = zaro::calc::Calcu::kLeadRows + 1;
    while (static_cast<std::size_t>(first - zaro::calc::Calcu::kLeadRows - 1) < rows.size() &&
           rows[static_cast<std::size_t>(first - zaro::calc::Calcu::kLeadRows - 1)].operacion.find_first_not_of(" ") ==
               std::string::npos)
        ++first;
    int turn = 0;
    for (auto _ : state) {
        const std::string amount = turn++ % 2 ? "2" : "3";  // a real change every time
        if (calculator.calcu().corrigeImporte(first, amount) != zaro::calc::Calcu::Correccion::Hecha) std::abort();
        QApplication::processEvents();  // the calls the correction queued
        calculator.window()->repaint();
    }
    state.counters["tape_rows"] = static_cast<double>(calculator.tapeRows());
}
BENCHMARK(BM_CorrectFirstRowToRepaint)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true)
    ->Iterations(20);

// One EXPOSE of the nine-row tape grid, painted by the Qt canvas into an image.
void BM_TapeGridExpose(benchmark::State& state) {
    Calculator calculator(1000);
    const zaro::tk::RECT client = calculator.tape().clientRect();
    for (auto _ : state) {
        QImage image = zaro::tk::qt::paintToImage(calculator.grid(), client.width(), client.height());
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows"] = peer(calculator.grid()).filasLeidas();
}
BENCHMARK(BM_TapeGridExpose)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// "Salir" with a tape of 1,024 rows: the tape saved to "Calcu.dat" (atomic,
// with its syncs) and the window closed, up to the moment it is gone.
void BM_SalirToWindowClosed(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto calculator = std::make_unique<Calculator>(1024);
        QWidget* salir = calculator->button(id::kSalir);
        state.ResumeTiming();
        QTest::mouseClick(salir, Qt::LeftButton);
        QElapsedTimer waited;
        waited.start();
        while (calculator->isOpen() && waited.elapsed() < 5000) QApplication::processEvents();
        if (calculator->isOpen()) {
            state.SkipWithError("the window did not close after \"Salir\"");
            break;
        }
        state.PauseTiming();
        calculator.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SalirToWindowClosed)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
