// On real Qt widgets (offscreen): STARTEDIT on a tablas grid until its text
// editor is shown and has taken the focus, and ALTLISTA of 10,000 rows from
// the call until its dialog is shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dbf/db_server.h"
#include "dialogs/alt_lista.h"
#include "tablas/tablas_window.h"
#include "toolkit/qt/qt_toolkit.h"
#include "util/settings.h"
#include "util/value.h"

using namespace zaro;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Only the variable's presence is tested, so any value, even an empty one, cuts the runs to one
// short pass.
bool smoke() { return std::getenv("ZARO_BENCH_SMOKE") != nullptr; }

// Writes a table of NOMBRE, IMPORTE and ALTA, filling only the first two: record 3 gets "Cliente
// 3" and 3.75. Any failed create, append or close aborts the run.
fs::path makeTable(const fs::path& folder, int records) {
    const fs::path file = folder / "bench.dbf";
    const dbf::Structure s{{"NOMBRE", 'C', 20, 0}, {"IMPORTE", 'N', 10, 2}, {"ALTA", 'D', 8, 0}};
    if (!dbf::DbServer::createTable(file, s)) std::abort();
    dbf::DbServer t(file, dbf::ShareMode::kExclusive);
    for (int i = 1; i <= records; ++i) {
        if (!t.append()) std::abort();
        t.fieldPut(util::Value("NOMBRE"), util::Value("Cliente " + std::to_string(i)));
        t.fieldPut(util::Value("IMPORTE"), util::Value(i * 1.25, 2));
    }
    // The table must be closed here, because main reopens the same file exclusively.
    if (!t.close()) std::abort();
    return file;
}

// Three rounds of event processing, so that posted show, focus and repaint events are handled.
// This is a fixed count, not a wait until the queue is idle.
void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tk::qt::QtToolkit toolkit;
    // The toolkit is set before any window is made, and it is unset only after the inner block has
    // destroyed the window and the server.
    tk::setToolkit(&toolkit);
    util::setSeparators({'.', ','});
    util::setDateFormat("DD/MM/YYYY");
    // The process id keeps the folders of concurrent runs apart.
    const fs::path folder = fs::temp_directory_path() / ("tablas-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = makeTable(folder, 200);

    {
        dbf::DbServer server(file, dbf::ShareMode::kExclusive);
        tablas::TablasWindow window(server, false);
        window.window().show();
        settle();
        grid::JGride& grid = window.grid();

        // The lambda captures grid and window by reference. It is only valid because the
        // benchmarks run further down, inside this same block.
        benchmark::RegisterBenchmark("BM_StartEditToShownEditor", [&](benchmark::State& state) {
            for (auto _ : state) {
                grid.setColumnaActiva(1);
                const auto start = Clock::now();
                grid.startEdit();
                QWidget* editor = QApplication::focusWidget();
                // Shown means the grid reports editing and the focused widget is visible. The
                // clock stops after this check.
                const bool shown = grid.siEditando() && editor && editor->isVisible();
                const auto end = Clock::now();
                if (!shown) state.SkipWithError("no editor was shown");
                // Only startEdit and the check are timed. stopEdit and settle fall outside the
                // measured span.
                state.SetIterationTime(std::chrono::duration<double>(end - start).count());
                grid.stopEdit(false);
                settle();
            }
        })->UseManualTime()->Iterations(smoke() ? 1 : 200)->Repetitions(smoke() ? 1 : 5)
            ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
            ->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

        // The list is built once, outside any timed span.
        const int rows = smoke() ? 100 : 10000;
        util::ValueList list;
        for (int i = 1; i <= rows; ++i) list.emplace_back("Elemento " + std::to_string(i));
        benchmark::RegisterBenchmark("BM_AltListaRowsToDialogShown", [&](benchmark::State& state) {
            for (auto _ : state) {
                Clock::time_point shown{};
                // Runs inside the dialog's modal loop, once the dialog is shown.
                QTimer::singleShot(0, [&shown] {
                    QWidget* dialog = QApplication::activeModalWidget();
                    if (dialog && dialog->isVisible()) shown = Clock::now();
                    if (dialog) dialog->close();
                });
                const auto start = Clock::now();
                (void)dialogs::altLista(&window.window(), list, util::Value(20), "Lista", false);
                // An unset time point would give a negative span, so the iteration is marked as an
                // error instead.
                if (shown == Clock::time_point{}) state.SkipWithError("the dialog was not shown");
                // This spans the call up to the moment the timer found the dialog visible. Closing
                // the dialog and returning from altLista are not counted.
                state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
                state.counters["rows"] = rows;
            }
        })->UseManualTime()->Iterations(smoke() ? 1 : 10)->Repetitions(smoke() ? 1 : 5)
            ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        window.close();
        (void)server.close();
    }
    tk::setToolkit(nullptr);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing.
    fs::remove_all(folder, ec);
    return 0;
}
