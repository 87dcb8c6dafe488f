// The evaluator on a function-key formula: compile and evaluate (what
// evaluaCadena does on every key press) and the compiled evaluation alone;
// then the same with a name in place of the amount, which cannot be folded
// into a constant at compile time. muparser, when installed, evaluates the
// same expressions compiled once (with a variable for the name).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

#include "util/expression.h"
#include "util/number_helpers.h"

#ifdef ZARO_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

using zaro::util::Expression;

constexpr const char* kFormula = "(100*1.16)-MAX(100,12.5)";
constexpr const char* kFormulaWithName = "(TOTAL*1.16)-MAX(TOTAL,12.5)";
constexpr const char* kMuFormula = "(100*1.16)-max(100,12.5)";
constexpr const char* kMuFormulaWithName = "(total*1.16)-max(total,12.5)";

class Total : public zaro::util::NameResolver {
public:
    std::optional<zaro::util::Value> resolve(zaro::util::Symbol name) const override {
        if (name == total_) return zaro::util::Value(100);
        return std::nullopt;
    }

private:
    zaro::util::Symbol total_{"TOTAL"};
};

void EvaluaCadena(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(zaro::util::evaluaCadena(kFormula));
}
BENCHMARK(EvaluaCadena);

void CompiledEvaluation(benchmark::State& state) {
    const auto e = Expression::compile(kFormula);
    for (auto _ : state) benchmark::DoNotOptimize(e->evaluate());
}
BENCHMARK(CompiledEvaluation);

void CompiledEvaluationWithName(benchmark::State& state) {
    const auto e = Expression::compile(kFormulaWithName);
    const Total total;
    for (auto _ : state) benchmark::DoNotOptimize(e->evaluate(&total));
}
BENCHMARK(CompiledEvaluationWithName);

#ifdef ZARO_HAVE_MUPARSER
void MuparserEvaluation(benchmark::State& state) {
    mu::Parser parser;
    parser.SetExpr(kMuFormula);
    benchmark::DoNotOptimize(parser.Eval());  // the first Eval compiles to bytecode
    for (auto _ : state) benchmark::DoNotOptimize(parser.Eval());
}
BENCHMARK(MuparserEvaluation);

void MuparserEvaluationWithVariable(benchmark::State& state) {
    double total = 100;
    mu::Parser parser;
    parser.DefineVar("total", &total);
    parser.SetExpr(kMuFormulaWithName);
    benchmark::DoNotOptimize(parser.Eval());
    for (auto _ : state) benchmark::DoNotOptimize(parser.Eval());
}
BENCHMARK(MuparserEvaluationWithVariable);

double threadCpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// CPU nanoseconds per call of f (steady on a busy machine), best of three
// rounds of enough calls to be stable.
template <typename F>
double nanosPerCall(F&& f) {
    constexpr int kCalls = 2'000'000;
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        const double start = threadCpuNanos();
        for (int i = 0; i < kCalls; ++i) f();
        const double perCall = (threadCpuNanos() - start) / kCalls;
        if (round == 0 || perCall < best) best = perCall;
    }
    return best;
}

void printRatio(const char* ours, const char* theirs, bool withName) {
    const auto e = Expression::compile(ours);
    const Total resolver;
    const zaro::util::NameResolver* names = withName ? &resolver : nullptr;
    double total = 100;
    mu::Parser parser;
    if (withName) parser.DefineVar("total", &total);
    parser.SetExpr(theirs);
    double check = parser.Eval();
    const double ourNanos = nanosPerCall([&] { benchmark::DoNotOptimize(e->evaluate(names)); });
    const double theirNanos = nanosPerCall([&] { benchmark::DoNotOptimize(check = parser.Eval()); });
    std::printf("%s: ours %.1f ns, muparser %.1f ns (CPU time per evaluation), ratio ours/muparser %.2f (results %g and %g)\n", ours,
                ourNanos, theirNanos, ourNanos / theirNanos, e->evaluate(names).number(), check);
}

void printRatios() {
    printRatio(kFormula, kMuFormula, false);
    printRatio(kFormulaWithName, kMuFormulaWithName, true);
}
#else
void printRatios() { std::printf("muparser not installed: no ratio\n"); }
#endif

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
