// The evaluator on a function-key formula: compile and evaluate (what
// evaluaCadena does on every key press) and the compiled evaluation alone;
// then the same with a name in place of the amount, which cannot be folded
// into a constant at compile time: asked of the resolver at each evaluation,
// and bound at compile time to the slot the resolver keeps it in. muparser,
// when installed, evaluates the same expressions compiled once (with a
// variable for the name).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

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
constexpr const char* kShortWithName = "TOTAL*1.16";
constexpr const char* kMuShortWithName = "total*1.16";

// TOTAL is 100, kept in a slot as a variable would be.
class Total : public zaro::util::NameResolver {
public:
    std::optional<zaro::util::Value> resolve(zaro::util::Symbol name) const override {
        if (name == name_) return value_;
        return std::nullopt;
    }
    const zaro::util::Value* slot(zaro::util::Symbol name) const override { return name == name_ ? &value_ : nullptr; }

private:
    zaro::util::Symbol name_{"TOTAL"};
    zaro::util::Value value_{100};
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

void CompiledEvaluationWithBoundName(benchmark::State& state) {
    const Total total;
    const auto e = Expression::compile(kFormulaWithName, total);
    for (auto _ : state) benchmark::DoNotOptimize(e->evaluate(&total));
}
BENCHMARK(CompiledEvaluationWithBoundName);

void ShortWithBoundName(benchmark::State& state) {
    const Total total;
    const auto e = Expression::compile(kShortWithName, total);
    for (auto _ : state) benchmark::DoNotOptimize(e->evaluate(&total));
}
BENCHMARK(ShortWithBoundName);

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

void MuparserShortWithVariable(benchmark::State& state) {
    double total = 100;
    mu::Parser parser;
    parser.DefineVar("total", &total);
    parser.SetExpr(kMuShortWithName);
    benchmark::DoNotOptimize(parser.Eval());
    for (auto _ : state) benchmark::DoNotOptimize(parser.Eval());
}
BENCHMARK(MuparserShortWithVariable);

double threadCpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Set by the test command, which only checks that the program runs.
const bool kSmoke = std::getenv("ZARO_BENCH_SMOKE") != nullptr;

// CPU nanoseconds per call of f over enough calls to be stable.
template <typename F>
double nanosPerCall(F&& f) {
    const int kCalls = kSmoke ? 1000 : 1'000'000;
    const double start = threadCpuNanos();
    for (int i = 0; i < kCalls; ++i) f();
    return (threadCpuNanos() - start) / kCalls;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

enum class Names { None, Resolved, Bound };

// Ours and muparser's in alternating rounds, so that a load on the machine
// weighs on both alike; the medians of the rounds and their ratio.
void printRatio(const char* ours, const char* theirs, Names how) {
    const Total resolver;
    const auto e = how == Names::Bound ? Expression::compile(ours, resolver) : Expression::compile(ours);
    const zaro::util::NameResolver* names = how == Names::None ? nullptr : &resolver;
    double total = 100;
    mu::Parser parser;
    if (how != Names::None) parser.DefineVar("total", &total);
    parser.SetExpr(theirs);
    double check = parser.Eval();
    const int kRounds = kSmoke ? 1 : 11;
    std::vector<double> ourNanos, theirNanos;
    for (int round = 0; round < kRounds; ++round) {
        ourNanos.push_back(nanosPerCall([&] { benchmark::DoNotOptimize(e->evaluate(names)); }));
        theirNanos.push_back(nanosPerCall([&] { benchmark::DoNotOptimize(check = parser.Eval()); }));
    }
    const double a = median(ourNanos), b = median(theirNanos);
    const char* label = how == Names::None ? "" : how == Names::Resolved ? " (name resolved)" : " (name bound)";
    std::printf("%s%s: ours %.1f ns, muparser %.1f ns (CPU time per evaluation, median of %d rounds), "
                "ratio ours/muparser %.2f (results %s and %g)\n",
                ours, label, a, b, kRounds, a / b, e->evaluate(names).typeLetter() == 'N' ? std::to_string(e->evaluate(names).number()).c_str() : "not a number", check);
}

void printRatios() {
    printRatio(kFormula, kMuFormula, Names::None);
    printRatio(kFormulaWithName, kMuFormulaWithName, Names::Resolved);
    printRatio(kFormulaWithName, kMuFormulaWithName, Names::Bound);
    printRatio(kShortWithName, kMuShortWithName, Names::Resolved);
    printRatio(kShortWithName, kMuShortWithName, Names::Bound);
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
