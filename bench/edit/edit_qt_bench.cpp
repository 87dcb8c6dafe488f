// A character typed into the real Qt edit (offscreen) through the masked
// edit, until the edit has repainted: the key press, the masked edit's
// handling, the text pushed into the line edit and its paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include "edit/velmar_sle.h"
#include "toolkit/qt/qt_controls.h"
#include "toolkit/qt/qt_toolkit.h"
#include "util/settings.h"

using namespace zaro;

// The QApplication must exist before the Qt toolkit creates any widget.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tk::qt::QtToolkit toolkit;
    tk::setToolkit(&toolkit);
    util::setSeparators({'.', ','});
    tk::DialogHandler handler;
    tk::DialogTemplate t;
    t.caption = "bench";
    t.width = 120;
    t.height = 40;
    t.controls.push_back(tk::ControlTemplate{1, tk::ControlKind::Edit, "E", "", 4, 4, 100, 12,
                                             tk::WS_VISIBLE | tk::WS_TABSTOP | tk::WS_BORDER});
    auto dialog = toolkit.createDialog(t, handler);
    dialog->show();
    tk::EditControl& edit = *dialog->edit(1);
    edit::VelmarSle sle(edit);
    sle.setType('N');
    sle.setPicture("999,999,999,999.9999");
    int paints = 0;
    edit.setPaintedHook([&paints] { ++paints; });
    // The static_cast relies on the Qt toolkit's edit controls being QtEdit objects.
    QWidget* widget = static_cast<tk::qt::QtEdit&>(edit).editWidget();
    widget->setFocus();
    // Lets the show and the focus change take effect before anything is timed.
    QApplication::processEvents();

    // The lambda captures sle, widget and paints by reference; they live in main until the
    // benchmarks have run.
    benchmark::RegisterBenchmark("BM_QtTypedCharRepainted", [&](benchmark::State& state) {
        int typed = 0;
        for (auto _ : state) {
            // Before keys 1, 13, 25 and so on, the buffer is reset untimed to the empty template
            // with the cursor at 16, so each run of 12 digits fills the template's 12 integer
            // positions.
            if (typed++ % 12 == 0) {
                state.PauseTiming();
                sle.setEditBuffer("               ,0000");
                sle.setCurPos(16);
                QApplication::processEvents();
                state.ResumeTiming();
            }
            const int before = paints;
            // typed is already incremented here, so the keys run 2, 3, … 9, 1, and then repeat.
            QTest::keyClick(widget, static_cast<char>('1' + typed % 9));
            // The event loop is spun until the paint hook has counted a paint, up to 1,000 spins;
            // if none comes, the iteration is reported as an error.
            for (int spins = 0; paints == before && spins < 1000; ++spins) QApplication::processEvents();
            if (paints == before) state.SkipWithError("the edit did not repaint");
        }
    })->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tk::setToolkit(nullptr);
    return 0;
}
