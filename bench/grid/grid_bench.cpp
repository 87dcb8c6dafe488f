// Page reads from a data source and from the cell cache, and a down-arrow
// sweep through a 65,535-row source with a paint after every step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/headless/headless_dialog.h"
#include "grid/cell_text.h"
#include "grid/jgride.h"
#include "vector_source.h"
#ifdef ZARO_HAVE_JTABLA
#include "table/jtabla.h"
#endif

namespace {

using namespace zaro;
using grid::testing::VectorSource;

constexpr int kRows = 65535;

// A device context that draws nothing.
class NullCanvas : public tk::Canvas {
public:
    tk::FontHandle selectFont(tk::FontHandle f) override { return f; }
    tk::Pen selectPen(tk::Pen p) override { return p; }
    tk::Brush selectBrush(tk::Brush b) override { return b; }
    tk::COLORREF setTextColor(tk::COLORREF c) override { return c; }
    tk::COLORREF setBkColor(tk::COLORREF c) override { return c; }
    int setBkMode(int m) override { return m; }
    std::uint32_t setTextAlign(std::uint32_t a) override { return a; }
    void extTextOut(int, int, std::uint32_t, const tk::RECT*, std::string_view text) override {
        benchmark::DoNotOptimize(text.data());
    }
    int drawText(std::string_view, const tk::RECT&, std::uint32_t) override { return 16; }
    tk::SIZE textExtent(std::string_view text) override { return {static_cast<int>(text.size()) * 7, 16}; }
    void fillRect(const tk::RECT&, const tk::Brush&) override {}
    void frameRect(const tk::RECT&, const tk::Brush&) override {}
    void roundRect(int, int, int, int, int, int) override {}
    void moveTo(int, int) override {}
    void lineTo(int, int) override {}
    void patBlt(int, int, int, int, std::uint32_t) override {}
    void drawFrameControl(const tk::RECT&, std::uint32_t, std::uint32_t) override {}
    tk::COLORREF sysColor(int) const override { return 0; }
    int logPixelsY() const override { return 96; }
};

// A custom control that keeps only what painting needs: its size and the
// bounding box of what was invalidated.
class NullControl : public tk::CustomControl {
public:
    NullControl(int width, int height) : rect_{0, 0, width, height} {}
    int id() const override { return 1; }
    std::string text() const override { return {}; }
    void setText(std::string_view) override {}
    void setFont(tk::FontHandle) override {}
    void show(bool) override {}
    bool isVisible() const override { return true; }
    void enable(bool) override {}
    bool isEnabled() const override { return true; }
    void setFocus() override { focus_ = true; }
    bool hasFocus() const override { return focus_; }
    tk::RECT rect() const override { return rect_; }
    void setRect(const tk::RECT& r) override { rect_ = r; }
    void setHandler(tk::CustomControlHandler* h) override { handler_ = h; }
    tk::RECT clientRect() const override { return rect_; }
    void invalidate(const tk::RECT* r) override {
        const tk::RECT a = r ? *r : rect_;
        invalid_ = invalid_ ? tk::RECT{std::min(invalid_->left, a.left), std::min(invalid_->top, a.top),
                                       std::max(invalid_->right, a.right), std::max(invalid_->bottom, a.bottom)}
                            : a;
    }
    void updateNow() override {
        if (!invalid_ || !handler_) return;
        const tk::RECT area = *invalid_;
        invalid_.reset();
        handler_->onPaint(canvas_, area);
    }
    std::unique_ptr<tk::Canvas> getCanvas() override { return std::make_unique<NullCanvas>(); }
    void captureMouse() override {}
    void releaseMouse() override {}
    bool hasMouseCapture() const override { return false; }
    void showScrollBar(bool) override {}
    void setScrollRange(int, int) override {}
    void setScrollPos(int) override {}
    int scrollPos() const override { return 0; }

private:
    tk::RECT rect_;
    std::optional<tk::RECT> invalid_;
    tk::CustomControlHandler* handler_ = nullptr;
    NullCanvas canvas_;
    bool focus_ = true;
};

std::vector<grid::GridField> tapeFields() {
    return {
        grid::makeField("TEXTO", grid::kKindText, 60, "Op.", grid::kAlignCenter),
        grid::makeField("NUMERO", grid::kKindWhole, 134, "Importe", grid::kAlignRight),
        grid::makeField("NUMERO", grid::kKindNumber, 134, "Total", grid::kAlignRight),
    };
}

// The rows the grid reads: TEXTO "R1".., NUMERO 1.., SI alternating.
#ifdef ZARO_HAVE_JTABLA
// The in-memory table the program's grids show, counting field reads.
class CountingTable : public table::JTabla {
public:
    using JTabla::JTabla;
    util::Value fieldGet(const util::Value& field) override {
        ++fieldGets;
        return JTabla::fieldGet(field);
    }
    int fieldGets = 0;
};

CountingTable makeSource() {
    auto field = [](const char* name, const char* type, int length) {
        return util::Value::makeList({util::Value(name), util::Value(type), util::Value(length), util::Value(0)});
    };
    util::ValueList rows;
    rows.reserve(kRows);
    for (int i = 1; i <= kRows; ++i)
        rows.push_back(util::Value::makeList(
            {util::Value("R" + std::to_string(i)), util::Value(static_cast<double>(i), 0), util::Value(i % 2 == 1)}));
    return CountingTable(util::Value::makeList({field("TEXTO", "C", 10), field("NUMERO", "N", 10), field("SI", "L", 1)})
                             .list(),
                         util::Value::makeList(std::move(rows)).list());
}
using Source = CountingTable;
constexpr const char* kSourceName = "JTabla";
#else
VectorSource makeSource() { return VectorSource::numbered(kRows); }
using Source = VectorSource;
constexpr const char* kSourceName = "vector source";
#endif

// A grid of `rows` 18-pixel rows without a header over a 65,535-row source.
struct Bench {
    explicit Bench(int rows) : control(400, 18 * rows + 8), source(makeSource()) {
        tk::setToolkit(&toolkit);
        grid = std::make_unique<grid::JGride>(control, owner, util::Symbol("HISTORICO"));
        grid->setup(&source, tapeFields(), {{1, 60}, {2, 134}, {3, 134}});
        grid->setTamCabecera(0);
        grid->setupSize();
        control.updateNow();
    }
    ~Bench() {
        grid.reset();
        tk::setToolkit(nullptr);
    }
    // Lets the next page be read, as a paint of nothing does.
    void settle() {
        grid->onPaint(canvas, tk::RECT{});
        control.updateNow();
    }

    tk::headless::HeadlessToolkit toolkit;
    NullControl control;
    NullCanvas canvas;
    Source source;
    grid::GridOwner owner;
    std::unique_ptr<grid::JGride> grid;
};

// 255 rows, none in the cache: three disjoint pages read in turn evict
// each other (with two, one row of the page before would still be cached).
void BM_ReadPage255FromSource(benchmark::State& state) {
    Bench b(255);
    std::int64_t first = 1000;
    const int before = b.source.fieldGets;
    for (auto _ : state) {
        b.settle();
        first = first == 3000 ? 1000 : first + 1000;
        benchmark::DoNotOptimize(b.grid->readPage(first, 0));
    }
    state.counters["fieldGets/page"] =
        benchmark::Counter(static_cast<double>(b.source.fieldGets - before) / static_cast<double>(state.iterations()));
    state.SetLabel(kSourceName);
}
BENCHMARK(BM_ReadPage255FromSource)->Unit(benchmark::kMicrosecond);

// The same 255 rows again: every row comes from the cache.
void BM_ReadPage255FromCache(benchmark::State& state) {
    Bench b(255);
    b.settle();
    b.grid->readPage(1000, 0);
    const int before = b.source.fieldGets;
    for (auto _ : state) {
        b.settle();
        benchmark::DoNotOptimize(b.grid->readPage(1000, 0));
    }
    state.counters["fieldGets/page"] =
        benchmark::Counter(static_cast<double>(b.source.fieldGets - before) / static_cast<double>(state.iterations()));
    state.SetLabel(kSourceName);
}
BENCHMARK(BM_ReadPage255FromCache)->Unit(benchmark::kMicrosecond);

// Down arrow from the first to the last of 65,535 rows, each step followed
// by the paint it asked for; the counters give the per-step distribution of
// the whole (median_us, p99_us, max_us) and the medians of its two parts:
// the key with the page it moves (key_us) and the paint (paint_us).
void BM_DownArrowSweep(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    std::vector<double> steps, keys, paints;
    steps.reserve(kRows);
    keys.reserve(kRows);
    paints.reserve(kRows);
    for (auto _ : state) {
        state.PauseTiming();
        Bench b(rows);
        steps.clear();
        keys.clear();
        paints.clear();
        const tk::Message down{tk::WM_KEYDOWN, static_cast<std::uint64_t>(tk::VK_DOWN), 0};
        state.ResumeTiming();
        // The test command, which only checks that the program runs, takes 1,000 steps.
        const std::size_t limit = std::getenv("ZARO_BENCH_SMOKE") ? 1000 : kRows;
        while (b.grid->getCurRec() < kRows && steps.size() < limit) {
            const auto t0 = std::chrono::steady_clock::now();
            b.grid->onMessage(down);
            const auto t1 = std::chrono::steady_clock::now();
            b.control.updateNow();
            const auto t2 = std::chrono::steady_clock::now();
            keys.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            paints.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
            steps.push_back(std::chrono::duration<double, std::micro>(t2 - t0).count());
        }
    }
    std::sort(steps.begin(), steps.end());
    std::sort(keys.begin(), keys.end());
    std::sort(paints.begin(), paints.end());
    state.counters["steps"] = static_cast<double>(steps.size());
    state.counters["median_us"] = steps[steps.size() / 2];
    state.counters["p99_us"] = steps[steps.size() * 99 / 100];
    state.counters["max_us"] = steps.back();
    state.counters["key_us"] = keys[keys.size() / 2];
    state.counters["paint_us"] = paints[paints.size() / 2];
    state.SetLabel(kSourceName);
}
BENCHMARK(BM_DownArrowSweep)->Arg(20)->Arg(255)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
