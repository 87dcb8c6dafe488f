// The calculator's hot paths: one operation key on a long tape, the display
// text of a number, and a save and read back of a full tape file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "toolkit/headless/headless_dialog.h"
#include "toolkit/headless/scripted_shell.h"
#include "calc/calcu.h"
#include "resources/calcu_ids.h"
#include "resources/calcu_template.h"
#include "util/currency.h"
#include "util/settings.h"

namespace {

using namespace zaro;

// Reads the page the tape grid shows (the last nine rows and their three
// columns) as the grid does on every refresh.
class PageReadingTapeView : public calc::TapeView {
public:
    explicit PageReadingTapeView(table::JTabla& table) : table_(table) {}
    void ponBien() override {
        const std::int64_t last = table_.recCount();
        table_.goTo(last - 8);
        for (int row = 0; row < 9; ++row) {
            for (int field = 1; field <= 3; ++field) benchmark::DoNotOptimize(table_.fieldGet(field));
            table_.skip();
        }
        table_.goTo(last);
    }
    void refresh(grid::RefreshKind) override { ponBien(); }

private:
    table::JTabla& table_;
};

struct Window {
    tk::headless::HeadlessToolkit toolkit;
    std::filesystem::path folder;
    std::unique_ptr<calc::Calcu> calcu;
    std::unique_ptr<tk::Dialog> dialog;

    explicit Window(bool withTapeView) {
        tk::setToolkit(&toolkit);
        util::setSeparators(util::NumberSeparators{'.', ','});
        util::monedas("Pesetas", "Euros", 166.386);
        folder = std::filesystem::temp_directory_path() / ("calc-bench-" + std::to_string(std::random_device{}()));
        calc::Calcu::TapeViewFactory factory;
        if (withTapeView)
            factory = [](tk::Dialog&, table::JTabla& t) { return std::make_unique<PageReadingTapeView>(t); };
        calcu = std::make_unique<calc::Calcu>(folder, factory);
        dialog = toolkit.createDialog(resources::calcuTemplate(), *calcu);
        dialog->show();
    }
    ~Window() {
        dialog.reset();
        calcu.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        tk::setToolkit(nullptr);
    }
    tk::EditControl& entry() { return *dialog->edit(resources::calcu::kEntrada); }
};

void fillTape(calc::Calcu& calcu, std::int64_t rows) {
    table::JTabla& t = calcu.cinta();
    while (t.recCount() < rows) {
        t.append();
        t.fieldPut("OPERACION", "+");
        t.fieldPut("IMPORTE", "12,5");
        t.fieldPut("TOTAL", std::to_string(t.recNo()));
    }
    t.commit();
}

// One "+" with an amount typed: the arithmetic, its tape row, the displays
// and the grid's page read, on a tape of 65,000 rows.
void BM_OperationKeyOnLongTape(benchmark::State& state) {
    Window w(true);
    fillTape(*w.calcu, 65000);
    for (auto _ : state) {
        w.entry().setText("1");
        w.calcu->calcula('+');
        if (w.calcu->cinta().recCount() > 65400) {
            state.PauseTiming();
            w.calcu->cinta().borraDesde(65001);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_OperationKeyOnLongTape)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Val2Str(benchmark::State& state) {
    Window w(false);
    const double numbers[] = {12.5, 1000000.0 / 3, -0.1 - 0.2, 123456789012.25, 1e300, 7.0, 2.675, 0.0};
    w.calcu->setNumDecimales(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(w.calcu->val2Str(numbers[i++ % std::size(numbers)]));
}
BENCHMARK(BM_Val2Str)->Arg(-1)->Arg(2)->Repetitions(9)->ReportAggregatesOnly(true);

// GRABADB then LEEDB of a tape of 1,024 rows (a full file).
void BM_SaveAndReadTapeFile(benchmark::State& state) {
    Window w(false);
    fillTape(*w.calcu, calc::Calcu::kLeadRows + 1024);
    for (auto _ : state) {
        if (!w.calcu->grabaDb()) state.SkipWithError("the tape file could not be written");
        w.calcu->leeDb();
    }
}
BENCHMARK(BM_SaveAndReadTapeFile)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The tape's menu on a tape of 65,000 rows: "Copiar cinta" (the text on
// the clipboard), "Guardar cinta…" as text and as CSV (atomic save).
void BM_TapeMenuOnLongTape(benchmark::State& state) {
    Window w(false);
    tk::headless::ScriptedShell shell;
    tk::setShell(&shell);
    fillTape(*w.calcu, 65000);
    const std::size_t choice = state.range(0) == 0 ? 0 : 1;
    shell.saveAnswer = tk::SaveChoice{w.folder / "cinta", static_cast<std::size_t>(state.range(0) == 2 ? 1 : 0)};
    std::filesystem::create_directories(w.folder);
    for (auto _ : state) {
        shell.menuAnswers.push_back(choice);
        w.calcu->cinta().goTo(10);
        w.calcu->gridBotonDerecho(util::Symbol("HISTORICO"));
    }
    if (!w.toolkit.shown.empty()) state.SkipWithError("the tape could not be saved");
    tk::setShell(nullptr);
}
BENCHMARK(BM_TapeMenuOnLongTape)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// "Corregir importe…" on the first row of a calculation of 1,000 rows: the
// calculation worked again, then the grid's page read.
void BM_CorrectFirstRowOfLongCalculation(benchmark::State& state) {
    Window w(true);
    for (int i = 0; i < 1000; ++i) {
        w.entry().setText("12,5");
        w.calcu->calcula('+');
    }
    const char* amounts[] = {"13", "12,5"};
    std::size_t i = 0;
    for (auto _ : state) {
        if (w.calcu->corrigeImporte(calc::Calcu::kLeadRows + 1, amounts[i++ % 2]) != calc::Calcu::Correccion::Hecha)
            state.SkipWithError("the correction was refused");
    }
}
BENCHMARK(BM_CorrectFirstRowOfLongCalculation)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
