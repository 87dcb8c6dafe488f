// One typed character through the masked edit's processChar on a
// 20-position number template, on the in-memory edit: twelve digits entered
// from the right (each shifts the integer part and its separators), then
// the buffer is emptied again. The figure is the time per character.
#include <benchmark/benchmark.h>

#include "edit/velmar_sle.h"
#include "toolkit/headless/headless_dialog.h"
#include "util/settings.h"

namespace {

using namespace zaro;

constexpr const char* kTemplate = "999,999,999,999.9999";  // 20 positions
constexpr const char* kEmpty = "               ,0000";
constexpr int kDigits = 12;

void BM_ProcessChar(benchmark::State& state) {
    tk::headless::HeadlessToolkit toolkit;
    tk::setToolkit(&toolkit);
    util::setSeparators({'.', ','});
    tk::DialogHandler handler;
    tk::DialogTemplate t;
    t.controls.push_back(tk::ControlTemplate{1, tk::ControlKind::Edit, "E", "", 0, 0, 80, 10});
    auto dialog = toolkit.createDialog(t, handler);
    edit::VelmarSle sle(*dialog->edit(1));
    sle.setType('N');
    sle.setPicture(kTemplate);
    for (auto _ : state) {
        sle.setEditBuffer(kEmpty);
        sle.setCurPos(16);
        for (int i = 0; i < kDigits; ++i) sle.processChar(static_cast<char>('1' + i % 9));
        benchmark::DoNotOptimize(sle.editBuffer().data());
    }
    state.counters["per_char"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDigits,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    tk::setToolkit(nullptr);
}
BENCHMARK(BM_ProcessChar)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
