// The numeric form of a compiled expression: built once from a program that
// carries nothing but numbers, run on a fixed stack of Scaled numbers (exact
// decimals as integers) with no Value, no allocation and no call per
// operator. A name bound to a slot is read there in place; an operator
// whose right-hand side is a constant or a bound name takes it from its own
// step, which also pushes a bound name on its left (TOTAL*1.16 is one step).
// Bound to a resolver, a short program runs each step's own routine, chosen
// when compiling, and a single operator between a bound name and an exact
// constant runs a routine made for that operator and that kind of constant.
#include <optional>

#include "util/expression_arithmetic.h"
#include "util/expression_program.h"

namespace zaro::util {
namespace {

// The step that applies `op` to the top two numbers, or with `operand`
// (PushConstant or PushSlot) as its right-hand side. The operators run in
// the same order in Op and in each group of Step.
static_assert(static_cast<int>(Op::Power) - static_cast<int>(Op::Add) == 5);
static_assert(static_cast<int>(Step::Power) - static_cast<int>(Step::Add) == 5);
static_assert(static_cast<int>(Step::PowerConstant) - static_cast<int>(Step::AddConstant) == 5);
static_assert(static_cast<int>(Step::PowerSlot) - static_cast<int>(Step::AddSlot) == 5);
Step binaryStep(Op op, Step operand) {
    const int base = operand == Step::PushConstant ? static_cast<int>(Step::AddConstant)
                     : operand == Step::PushSlot   ? static_cast<int>(Step::AddSlot)
                                                   : static_cast<int>(Step::Add);
    return static_cast<Step>(base + static_cast<int>(op) - static_cast<int>(Op::Add));
}

// When the last step (one with a constant) has a bound name pushed just
// before it as its left-hand side, merges that push into it.
void mergeLeftSlot(std::vector<NumericStep>& steps) {
    if (steps.size() < 2) return;
    NumericStep& left = steps[steps.size() - 2];
    if (left.step != Step::PushSlot) return;
    NumericStep merged = steps.back();
    merged.pushSlot = left.slot;
    steps.pop_back();
    steps.back() = merged;
}

// Appends the binary operator `op`, merged into the step that pushed its
// right-hand side when that is a constant or a bound name; two constants
// become one (unless the operation fails: then it fails at each run).
void addBinary(std::vector<NumericStep>& steps, Op op) {
    NumericStep& right = steps.back();
    if (right.step == Step::PushConstant && steps.size() >= 2) {
        NumericStep& left = steps[steps.size() - 2];
        Scaled folded = left.constant;
        if (left.step == Step::PushConstant && arithmetic::applyOp(op, folded, right.constant)) {
            left.constant = folded;
            steps.pop_back();
            return;
        }
    }
    if (right.step == Step::PushConstant || right.step == Step::PushSlot) {
        right.step = binaryStep(op, right.step);
        if (right.step >= Step::AddConstant && right.step <= Step::PowerConstant) mergeLeftSlot(steps);
        return;
    }
    steps.push_back(NumericStep{binaryStep(op, Step::Add)});
}

}  // namespace

std::vector<NumericStep> numericSteps(const Expression::Program& program, std::span<const Value* const> slots) {
    std::vector<NumericStep> steps;
    steps.reserve(program.code.size());
    for (const Instruction& in : program.code) {
        const auto index = static_cast<std::size_t>(in.arg);
        switch (in.op) {
            case Op::Constant: {
                NumericStep s{Step::PushConstant};
                if (!toScaled(program.constants[index], s.constant)) return {};
                steps.push_back(s);
                break;
            }
            case Op::Name:
                if (index < slots.size() && slots[index])
                    steps.push_back(NumericStep{Step::PushSlot, 0, in.arg, slots[index]});
                else
                    steps.push_back(NumericStep{Step::PushName, 0, in.arg});
                break;
            case Op::Identity: break;  // every value here is a number already
            case Op::Negate:
                if (steps.back().step == Step::PushConstant && arithmetic::negate(steps.back().constant)) break;
                steps.push_back(NumericStep{Step::Negate});
                break;
            case Op::Add:
            case Op::Subtract:
            case Op::Multiply:
            case Op::Divide:
            case Op::Modulo:
            case Op::Power: addBinary(steps, in.op); break;
            case Op::Call: {
                // MAX and MIN pick one of their arguments: no conversion, no call.
                const Function& f = functionAt(in.arg);
                const std::string_view name = f.name;
                const Step step = name == "MAX" ? Step::Maximum : name == "MIN" ? Step::Minimum : Step::Call;
                if (step != Step::Call && in.count == 2 && steps.back().step == Step::PushConstant) {
                    // MAX(x, constant): one step on the top, as a binary operator.
                    steps.back().step = step == Step::Maximum ? Step::MaximumConstant : Step::MinimumConstant;
                    mergeLeftSlot(steps);
                    break;
                }
                steps.push_back(NumericStep{step, in.count, in.arg});
                break;
            }
            default: return {};  // not a numeric program
        }
    }
    steps.push_back(NumericStep{Step::End});
    return steps;
}

namespace {

enum class NumericRun { Done, Failed, NotNumbers };

// The number a name holds: Failed for nil, NotNumbers for another type.
inline NumericRun read(const Value& v, Scaled& n) {
    if (toScaled(v, n)) return NumericRun::Done;
    return v.isNil() ? NumericRun::Failed : NumericRun::NotNumbers;
}

inline NumericRun pushNumber(const Value& v, Scaled* stack, std::size_t& sp) {
    const NumericRun got = read(v, stack[sp]);
    if (got == NumericRun::Done) ++sp;
    return got;
}

// A step of `op` with a constant, on the top or on the bound name the step
// pushes first.
template <Op op>
[[gnu::always_inline]] inline NumericRun withConstant(const NumericStep& s, Scaled* stack, std::size_t& sp) {
    if (s.pushSlot)
        if (const NumericRun got = pushNumber(*s.pushSlot, stack, sp); got != NumericRun::Done) return got;
    return arithmetic::apply<op>(stack[sp - 1], s.constant) ? NumericRun::Done : NumericRun::Failed;
}

// The same for MAX (sign 1) and MIN (sign -1) of the top and the constant;
// the first argument wins a tie.
template <int sign>
[[gnu::always_inline]] inline NumericRun extremeWithConstant(const NumericStep& s, Scaled* stack, std::size_t& sp) {
    if (s.pushSlot)
        if (const NumericRun got = pushNumber(*s.pushSlot, stack, sp); got != NumericRun::Done) return got;
    if (arithmetic::order(s.constant, stack[sp - 1]) * sign > 0) stack[sp - 1] = s.constant;
    return NumericRun::Done;
}

template <Op op>
[[gnu::always_inline]] inline NumericRun withSlot(const NumericStep& s, Scaled* stack, std::size_t sp) {
    Scaled b;
    if (const NumericRun got = read(*s.slot, b); got != NumericRun::Done) return got;
    return arithmetic::apply<op>(stack[sp - 1], b) ? NumericRun::Done : NumericRun::Failed;
}

template <Op op>
[[gnu::always_inline]] inline bool onTopTwo(Scaled* stack, std::size_t& sp) {
    --sp;
    return arithmetic::apply<op>(stack[sp - 1], stack[sp]);
}

// Runs numeric steps, up to Step::End, on `stack`, leaving the result in
// stack[0]. Failed on a run-time failure (an unknown or nil name among
// them); NotNumbers when a name holds something other than a number: the
// caller then runs the program on Values. A result stays in place when it
// can: copying a number whole just after its fields were written stalls
// the processor. In line in its callers: a call of its own cost more than
// a short formula's work.
[[gnu::always_inline]] inline NumericRun runNumeric(const NumericStep* s, const Expression::Program& program,
                                                    const NameResolver* names, Scaled* stack) {
    constexpr NumericRun kDone = NumericRun::Done;
    constexpr NumericRun kFailed = NumericRun::Failed;
    std::size_t sp = 0;
    NumericRun got;
    // Each step ends in continue; a failure returns at once.
    for (;; ++s) {
        switch (s->step) {
            case Step::PushConstant: stack[sp++] = s->constant; continue;
            case Step::PushSlot:
                if ((got = pushNumber(*s->slot, stack, sp)) != kDone) return got;
                continue;
            case Step::PushName: {
                if (!names) return kFailed;
                const std::optional<Value> v = names->resolve(program.names[static_cast<std::size_t>(s->arg)]);
                if (!v) return kFailed;
                if ((got = read(*v, stack[sp])) != kDone) return got;
                ++sp;
                continue;
            }
            case Step::Negate:
                if (!arithmetic::negate(stack[sp - 1])) return kFailed;
                continue;
            case Step::Add:
                if (!onTopTwo<Op::Add>(stack, sp)) return kFailed;
                continue;
            case Step::Subtract:
                if (!onTopTwo<Op::Subtract>(stack, sp)) return kFailed;
                continue;
            case Step::Multiply:
                if (!onTopTwo<Op::Multiply>(stack, sp)) return kFailed;
                continue;
            case Step::Divide:
                if (!onTopTwo<Op::Divide>(stack, sp)) return kFailed;
                continue;
            case Step::Modulo:
                if (!onTopTwo<Op::Modulo>(stack, sp)) return kFailed;
                continue;
            case Step::Power:
                if (!onTopTwo<Op::Power>(stack, sp)) return kFailed;
                continue;
            case Step::AddConstant:
                if ((got = withConstant<Op::Add>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::SubtractConstant:
                if ((got = withConstant<Op::Subtract>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::MultiplyConstant:
                if ((got = withConstant<Op::Multiply>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::DivideConstant:
                if ((got = withConstant<Op::Divide>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::ModuloConstant:
                if ((got = withConstant<Op::Modulo>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::PowerConstant:
                if ((got = withConstant<Op::Power>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::AddSlot:
                if ((got = withSlot<Op::Add>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::SubtractSlot:
                if ((got = withSlot<Op::Subtract>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::MultiplySlot:
                if ((got = withSlot<Op::Multiply>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::DivideSlot:
                if ((got = withSlot<Op::Divide>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::ModuloSlot:
                if ((got = withSlot<Op::Modulo>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::PowerSlot:
                if ((got = withSlot<Op::Power>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::Call: {
                const std::size_t base = sp - s->count;
                Number args[kMaxNumericStack];
                for (std::size_t i = 0; i < s->count; ++i) args[i] = toNumber(stack[base + i]);
                Number r;
                if (!functionAt(s->arg).numeric(std::span<const Number>(args, s->count), r)) return kFailed;
                stack[base] = toScaled(r);
                sp = base + 1;
                continue;
            }
            case Step::Maximum:
            case Step::Minimum: {
                const std::size_t base = sp - s->count;
                std::size_t best = base;
                for (std::size_t i = base + 1; i < sp; ++i) {
                    const int c = arithmetic::order(stack[i], stack[best]);
                    if (s->step == Step::Maximum ? c > 0 : c < 0) best = i;
                }
                if (best != base) stack[base] = stack[best];
                sp = base + 1;
                continue;
            }
            case Step::MaximumConstant:
                if ((got = extremeWithConstant<1>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::MinimumConstant:
                if ((got = extremeWithConstant<-1>(*s, stack, sp)) != kDone) return got;
                continue;
            case Step::End: return sp == 1 ? kDone : kFailed;
        }
        __builtin_unreachable();  // every step is handled above
    }
}

// The threaded form: each step's routine does its work, then calls the
// next step's in tail position (a jump, when optimised), so that what each
// step has (a bound name to push first, say) is settled once, when the
// routines are chosen. Programs are kept short (kMaxThreadedSteps), so that
// an unoptimised build, which calls in place of jumping, stays within a
// small stack.
constexpr std::size_t kMaxThreadedSteps = 32;

inline int outcome(NumericRun r) { return static_cast<int>(r); }

[[gnu::always_inline]] inline int next(const NumericStep* s, Scaled* stack, std::size_t sp) {
    return s[1].routine(s + 1, stack, sp);
}

int pushConstant(const NumericStep* s, Scaled* stack, std::size_t sp) {
    stack[sp] = s->constant;
    return next(s, stack, sp + 1);
}

int pushSlot(const NumericStep* s, Scaled* stack, std::size_t sp) {
    if (const NumericRun got = read(*s->slot, stack[sp]); got != NumericRun::Done) return outcome(got);
    return next(s, stack, sp + 1);
}

int negate(const NumericStep* s, Scaled* stack, std::size_t sp) {
    if (!arithmetic::negate(stack[sp - 1])) return outcome(NumericRun::Failed);
    return next(s, stack, sp);
}

// The slow ends of the routines below, out of line and reached in tail
// position, so that the usual exact path saves no registers: the operator
// in doubles (apply tries the exact path again, which fails at once).
template <Op op>
[[gnu::noinline]] int onTopTwoInDoubles(const NumericStep* s, Scaled* stack, std::size_t sp) {
    if (!arithmetic::apply<op>(stack[sp - 2], stack[sp - 1])) return outcome(NumericRun::Failed);
    return next(s, stack, sp - 1);
}

template <Op op>
[[gnu::noinline]] int withConstantInDoubles(const NumericStep* s, Scaled* stack, std::size_t sp) {
    if (!arithmetic::apply<op>(stack[sp - 1], s->constant)) return outcome(NumericRun::Failed);
    return next(s, stack, sp);
}

template <Op op>
[[gnu::noinline]] int withSlotInDoubles(const NumericStep* s, Scaled* stack, std::size_t sp) {
    if (const NumericRun got = withSlot<op>(*s, stack, sp); got != NumericRun::Done) return outcome(got);
    return next(s, stack, sp);
}

template <Op op>
int onTopTwo(const NumericStep* s, Scaled* stack, std::size_t sp) {
    if (!arithmetic::applyExactly<op>(stack[sp - 2], stack[sp - 1])) return onTopTwoInDoubles<op>(s, stack, sp);
    return next(s, stack, sp - 1);
}

// `decimal`: the constant is known to be an exact decimal that is not an
// integer (1.16), which the exact path then need not test.
template <Op op, bool push, bool decimal>
int withConstant(const NumericStep* s, Scaled* stack, std::size_t sp) {
    if constexpr (push) {
        if (const NumericRun got = read(*s->pushSlot, stack[sp]); got != NumericRun::Done) return outcome(got);
        ++sp;
    }
    Scaled c = s->constant;
    if constexpr (decimal) {
        c.integer = false;
        c.exact = true;
        if (c.scale < 0 || c.scale > arithmetic::kMaxDecimals) __builtin_unreachable();
    }
    if (!arithmetic::applyExactly<op>(stack[sp - 1], c)) return withConstantInDoubles<op>(s, stack, sp);
    return next(s, stack, sp);
}

template <Op op>
int withSlot(const NumericStep* s, Scaled* stack, std::size_t sp) {
    Scaled b;
    if (!toScaled(*s->slot, b) || !arithmetic::applyExactly<op>(stack[sp - 1], b))
        return withSlotInDoubles<op>(s, stack, sp);  // also what is not a number
    return next(s, stack, sp);
}

template <int sign, bool push>
int extremeWithConstant(const NumericStep* s, Scaled* stack, std::size_t sp) {
    if constexpr (push) {
        if (const NumericRun got = read(*s->pushSlot, stack[sp]); got != NumericRun::Done) return outcome(got);
        ++sp;
    }
    if (arithmetic::order(s->constant, stack[sp - 1]) * sign > 0) stack[sp - 1] = s->constant;
    return next(s, stack, sp);
}

int end(const NumericStep*, Scaled*, std::size_t sp) {
    return outcome(sp == 1 ? NumericRun::Done : NumericRun::Failed);
}

template <Op op>
StepRoutine withConstantRoutine(bool push, const Scaled& c) {
    if (c.exact && !c.integer) return push ? &withConstant<op, true, true> : &withConstant<op, false, true>;
    return push ? &withConstant<op, true, false> : &withConstant<op, false, false>;
}

// The routine of a step; null for one that runs only in runNumeric.
StepRoutine routineOf(const NumericStep& s) {
    const bool push = s.pushSlot != nullptr;
    switch (s.step) {
        case Step::PushConstant: return &pushConstant;
        case Step::PushSlot: return &pushSlot;
        case Step::Negate: return &negate;
        case Step::Add: return &onTopTwo<Op::Add>;
        case Step::Subtract: return &onTopTwo<Op::Subtract>;
        case Step::Multiply: return &onTopTwo<Op::Multiply>;
        case Step::Divide: return &onTopTwo<Op::Divide>;
        case Step::Modulo: return &onTopTwo<Op::Modulo>;
        case Step::Power: return &onTopTwo<Op::Power>;
        case Step::AddConstant: return withConstantRoutine<Op::Add>(push, s.constant);
        case Step::SubtractConstant: return withConstantRoutine<Op::Subtract>(push, s.constant);
        case Step::MultiplyConstant: return withConstantRoutine<Op::Multiply>(push, s.constant);
        case Step::DivideConstant: return withConstantRoutine<Op::Divide>(push, s.constant);
        case Step::ModuloConstant: return withConstantRoutine<Op::Modulo>(push, s.constant);
        case Step::PowerConstant: return withConstantRoutine<Op::Power>(push, s.constant);
        case Step::AddSlot: return &withSlot<Op::Add>;
        case Step::SubtractSlot: return &withSlot<Op::Subtract>;
        case Step::MultiplySlot: return &withSlot<Op::Multiply>;
        case Step::DivideSlot: return &withSlot<Op::Divide>;
        case Step::ModuloSlot: return &withSlot<Op::Modulo>;
        case Step::PowerSlot: return &withSlot<Op::Power>;
        case Step::MaximumConstant: return push ? &extremeWithConstant<1, true> : &extremeWithConstant<1, false>;
        case Step::MinimumConstant: return push ? &extremeWithConstant<-1, true> : &extremeWithConstant<-1, false>;
        case Step::End: return &end;
        case Step::PushName:  // needs the resolver
        case Step::Call:      // rarer: left to runNumeric
        case Step::Maximum:
        case Step::Minimum: return nullptr;
    }
    return nullptr;
}

// evaluateInFull, called from the short routines' exits, which set
// nothing up for a call in their usual path.
[[gnu::cold, gnu::noinline]] Value evaluateOutOfLine(const Expression& e, const NameResolver* names) {
    return Expression::Bound::evaluateInFull(e, names);
}

template <bool integerConstant>
Expression::Runner slotOpConstantFor(Step step) {
    using B = Expression::Bound;
    switch (step) {
        case Step::AddConstant: return &B::slotOpConstant<Op::Add, integerConstant>;
        case Step::SubtractConstant: return &B::slotOpConstant<Op::Subtract, integerConstant>;
        case Step::MultiplyConstant: return &B::slotOpConstant<Op::Multiply, integerConstant>;
        case Step::DivideConstant: return &B::slotOpConstant<Op::Divide, integerConstant>;
        case Step::ModuloConstant: return &B::slotOpConstant<Op::Modulo, integerConstant>;
        default: return nullptr;  // a power is never exact arithmetic: nothing to gain
    }
}

}  // namespace

Expression::Bound::Bound(std::vector<NumericStep> numericSteps) : steps(std::move(numericSteps)) {
    bool threaded = steps.size() <= kMaxThreadedSteps;
    for (NumericStep& s : steps) threaded = threaded && (s.routine = routineOf(s)) != nullptr;
    if (threaded) routine = &runThreaded;
    if (steps.size() != 2 || !steps[0].pushSlot || !steps[0].constant.exact) return;
    if (steps[0].step == Step::MultiplyConstant && steps[0].constant.units == 0) return;  // rare: not worth a routine
    slot = steps[0].pushSlot;
    constant = steps[0].constant;
    const Runner r =
        constant.integer ? slotOpConstantFor<true>(steps[0].step) : slotOpConstantFor<false>(steps[0].step);
    if (r) routine = r;
}

// The exact path in line, with what is known of the constant folded in; the
// rest (doubles, a slot without a number, another resolver, a failure) in
// the whole run.
template <Op op, bool integerConstant>
Value Expression::Bound::slotOpConstant(const Expression& e, const NameResolver* names) {
    if (names == e.boundTo_) [[likely]] {
        const Bound& b = *e.bound_;
        Scaled c = b.constant;
        c.integer = integerConstant;  // as checked when choosing this routine
        c.exact = true;
        // What choosing this routine checked.
        if (c.scale < 0 || c.scale > arithmetic::kMaxDecimals || !b.slot) __builtin_unreachable();
        if (op == Op::Multiply && c.units == 0) __builtin_unreachable();
        Scaled a;
        if (const auto* i = std::get_if<std::int64_t>(&b.slot->variant())) {
            a = arithmetic::ofInteger(*i);
            // A product by a constant other than zero is at least as large as
            // the integer: the limit on the product is the only one to check.
            if (op == Op::Multiply) a.exact = true;
            if (arithmetic::applyExactly<op>(a, c)) return toValue(a);
        } else if (toScaled(*b.slot, a) && arithmetic::applyExactly<op>(a, c)) {
            return toValue(a);
        }
    }
    return evaluateOutOfLine(e, names);
}

Value Expression::Bound::runBound(const Expression& e, const NameResolver* names) {
    if (names != e.boundTo_) [[unlikely]] return evaluateOutOfLine(e, names);
    Scaled stack[kMaxNumericStack];
    switch (runNumeric(e.bound_->steps.data(), *e.program_, names, stack)) {
        case NumericRun::Done: return toValue(stack[0]);
        case NumericRun::Failed: return {};
        case NumericRun::NotNumbers: break;
    }
    return runOnValues(*e.program_, names, e.slots_.data());
}

Value Expression::Bound::runThreaded(const Expression& e, const NameResolver* names) {
    if (names != e.boundTo_) [[unlikely]] return evaluateOutOfLine(e, names);
    Scaled stack[kMaxNumericStack];
    const NumericStep* steps = e.bound_->steps.data();
    const auto run = static_cast<NumericRun>(steps->routine(steps, stack, 0));
    if (run == NumericRun::Done) [[likely]] return toValue(stack[0]);
    if (run == NumericRun::Failed) return {};
    return runOnValues(*e.program_, names, e.slots_.data());
}

Value Expression::Bound::evaluateInFull(const Expression& e, const NameResolver* names) {
    const Program& p = *e.program_;
    const bool bound = names && names == e.boundTo_;
    if (p.code.size() == 1 && p.code[0].op == Op::Constant) return p.constants[0];
    if (p.numeric) {
        Scaled stack[kMaxNumericStack];
        switch (runNumeric(bound && e.bound_ ? e.bound_->steps.data() : p.numericSteps.data(), p, names, stack)) {
            case NumericRun::Done: return toValue(stack[0]);
            case NumericRun::Failed: return {};
            case NumericRun::NotNumbers: break;
        }
    }
    return runOnValues(p, names, bound ? e.slots_.data() : nullptr);
}

}  // namespace zaro::util
