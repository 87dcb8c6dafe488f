// The Qt canvas's cost for a tape-like page: nine rows of three cells with
// right-aligned clipped text, row lines and a highlighted row, painted into
// an offscreen image as the calculator's tape would be.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>

#include "toolkit/qt/qt_custom_control.h"

namespace {

using namespace zaro::tk;

// Handler for the benchmark: its paint draws the same fixed page whatever rectangle it is given,
// so every call costs the same.
class TapePage : public CustomControlHandler {
public:
    void onPaint(Canvas& c, const RECT& r) override {
        // Static, so the font is built on the first paint only and later iterations time just its
        // selection and use.
        static const auto font = std::make_shared<Font>(Font{LogFont{-11, 0, 0, 0, FW_BOLD, 0, 0, 0, "MS Sans Serif"}});
        c.selectFont(font);
        // The widths sum to 292 px, so each row line ends 18 px short of the 310-pixel image.
        const int widths[] = {134, 24, 134};
        for (int row = 0; row < 9; ++row) {
            // Rows sit 18 px apart: 17 px of cells plus a 1-pixel line, so row 8 spans 144 to 162,
            // inside the 169-pixel image.
            const int top = row * 18;
            const COLORREF back = row == 8 ? rgb(239, 241, 239) : rgb(255, 255, 255);
            c.setBkColor(back);
            c.setTextColor(rgb(28, 12, 12));
            int left = 0;
            for (int col = 0; col < 3; ++col) {
                const RECT cell{left, top, left + widths[col], top + 17};
                c.setTextAlign(col == 1 ? TA_CENTER : TA_RIGHT);
                // Right-aligned text is anchored 3 px inside the cell's right edge, so column 2
                // gives x = 292 - 3 = 289; the "+" is centred at 134 + 12 = 146.
                const int x = col == 1 ? left + widths[col] / 2 : cell.right - 3;
                // ETO_OPAQUE fills the cell with the row's background and ETO_CLIPPED keeps the
                // text inside it; row 1's amount is 123456 + 7919 = 131375, drawn as "131375,25".
                c.extTextOut(x, top + 2, ETO_OPAQUE | ETO_CLIPPED, &cell,
                             col == 1 ? "+" : std::to_string(123456 + row * 7919) + ",25");
                left += widths[col];
            }
            c.fillRect(RECT{0, top + 17, left, top + 18}, Brush{rgb(150, 171, 171)});
        }
        (void)r;
    }
};

void BM_PaintTapePage(benchmark::State& state) {
    TapePage page;
    for (auto _ : state) {
        QImage image = zaro::tk::qt::paintToImage(page, 310, 169);
        // Reading the pixel buffer through DoNotOptimize keeps the paint from being optimised
        // away.
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintTapePage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is constructed, because the platform is chosen then; it lets the
    // benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
