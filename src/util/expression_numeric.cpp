// The numeric form of a compiled expression: built once from a program that
// carries nothing but numbers, run on a fixed stack of Numbers with no
// Value, no allocation and no call per operator. A name bound to a slot is
// read there in place, and an operator whose right-hand side is a constant
// or a bound name takes it from its own step.
#include <optional>

#include "util/expression_arithmetic.h"
#include "util/expression_program.h"

namespace zaro::util {
namespace {

// The step that applies `op` to the top two numbers, or with `operand`
// (PushConstant or PushSlot) as its right-hand side.
Step binaryStep(Op op, Step operand) {
    const int base = operand == Step::PushConstant ? static_cast<int>(Step::AddConstant)
                     : operand == Step::PushSlot   ? static_cast<int>(Step::AddSlot)
                                                   : static_cast<int>(Step::Add);
    return static_cast<Step>(base + static_cast<int>(op) - static_cast<int>(Op::Add));
}

bool fold(Op op, Scaled& a, const Scaled& b) {
    switch (op) {
        case Op::Add: return arithmetic::apply<Op::Add>(a, b);
        case Op::Subtract: return arithmetic::apply<Op::Subtract>(a, b);
        case Op::Multiply: return arithmetic::apply<Op::Multiply>(a, b);
        case Op::Divide: return arithmetic::apply<Op::Divide>(a, b);
        case Op::Modulo: return arithmetic::apply<Op::Modulo>(a, b);
        default: return arithmetic::apply<Op::Power>(a, b);
    }
}

// Appends the binary operator `op`, merged into the step that pushed its
// right-hand side when that is a constant or a bound name; two constants
// become one (unless the operation fails: then it fails at each run).
void addBinary(std::vector<NumericStep>& steps, Op op) {
    NumericStep& right = steps.back();
    if (right.step == Step::PushConstant && steps.size() >= 2) {
        NumericStep& left = steps[steps.size() - 2];
        Scaled folded = left.constant;
        if (left.step == Step::PushConstant && fold(op, folded, right.constant)) {
            left.constant = folded;
            steps.pop_back();
            return;
        }
    }
    if (right.step == Step::PushConstant || right.step == Step::PushSlot) {
        right.step = binaryStep(op, right.step);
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
                steps.push_back(NumericStep{step, in.count, in.arg});
                break;
            }
            default: return {};  // not a numeric program
        }
    }
    return steps;
}

namespace {

enum class NumericRun { Done, Failed, NotNumbers };

// The number a name holds: Failed for nil, NotNumbers for another type.
inline NumericRun read(const Value& v, Scaled& n) {
    if (toScaled(v, n)) return NumericRun::Done;
    return v.isNil() ? NumericRun::Failed : NumericRun::NotNumbers;
}


// Runs numeric steps on `stack`, leaving the result in stack[0]. Failed on
// a run-time failure (an unknown or nil name among them); NotNumbers when a
// name holds something other than a number: the caller then runs the
// program on Values. (The result stays in place: copying a number whole
// just after its fields were written stalls the processor.)
NumericRun runNumeric(std::span<const NumericStep> steps, const Expression::Program& program,
                      const NameResolver* names, Scaled* stack) {
    using arithmetic::apply;
    std::size_t sp = 0;
    for (const NumericStep& s : steps) {
        bool ok = true;
        Scaled operand;
        NumericRun got = NumericRun::Done;
        switch (s.step) {
            case Step::PushConstant: stack[sp++] = s.constant; continue;
            case Step::PushSlot:
                got = read(*s.slot, stack[sp]);
                if (got != NumericRun::Done) return got;
                ++sp;
                continue;
            case Step::PushName: {
                if (!names) return NumericRun::Failed;
                const std::optional<Value> v = names->resolve(program.names[static_cast<std::size_t>(s.arg)]);
                if (!v) return NumericRun::Failed;
                got = read(*v, stack[sp]);
                if (got != NumericRun::Done) return got;
                ++sp;
                continue;
            }
            case Step::Negate: ok = arithmetic::negate(stack[sp - 1]); break;
            case Step::Add: ok = apply<Op::Add>(stack[sp - 2], stack[sp - 1]), --sp; break;
            case Step::Subtract: ok = apply<Op::Subtract>(stack[sp - 2], stack[sp - 1]), --sp; break;
            case Step::Multiply: ok = apply<Op::Multiply>(stack[sp - 2], stack[sp - 1]), --sp; break;
            case Step::Divide: ok = apply<Op::Divide>(stack[sp - 2], stack[sp - 1]), --sp; break;
            case Step::Modulo: ok = apply<Op::Modulo>(stack[sp - 2], stack[sp - 1]), --sp; break;
            case Step::Power: ok = apply<Op::Power>(stack[sp - 2], stack[sp - 1]), --sp; break;
            case Step::AddConstant: ok = apply<Op::Add>(stack[sp - 1], s.constant); break;
            case Step::SubtractConstant: ok = apply<Op::Subtract>(stack[sp - 1], s.constant); break;
            case Step::MultiplyConstant: ok = apply<Op::Multiply>(stack[sp - 1], s.constant); break;
            case Step::DivideConstant: ok = apply<Op::Divide>(stack[sp - 1], s.constant); break;
            case Step::ModuloConstant: ok = apply<Op::Modulo>(stack[sp - 1], s.constant); break;
            case Step::PowerConstant: ok = apply<Op::Power>(stack[sp - 1], s.constant); break;
            case Step::AddSlot:
            case Step::SubtractSlot:
            case Step::MultiplySlot:
            case Step::DivideSlot:
            case Step::ModuloSlot:
            case Step::PowerSlot: {
                got = read(*s.slot, operand);
                if (got != NumericRun::Done) return got;
                Scaled& a = stack[sp - 1];
                switch (s.step) {
                    case Step::AddSlot: ok = apply<Op::Add>(a, operand); break;
                    case Step::SubtractSlot: ok = apply<Op::Subtract>(a, operand); break;
                    case Step::MultiplySlot: ok = apply<Op::Multiply>(a, operand); break;
                    case Step::DivideSlot: ok = apply<Op::Divide>(a, operand); break;
                    case Step::ModuloSlot: ok = apply<Op::Modulo>(a, operand); break;
                    default: ok = apply<Op::Power>(a, operand); break;
                }
                break;
            }
            case Step::Call: {
                const std::size_t base = sp - s.count;
                Number args[kMaxNumericStack];
                for (std::size_t i = 0; i < s.count; ++i) args[i] = toNumber(stack[base + i]);
                Number r;
                if (!functionAt(s.arg).numeric(std::span<const Number>(args, s.count), r)) return NumericRun::Failed;
                stack[base] = toScaled(r);
                sp = base + 1;
                break;
            }
            case Step::Maximum:
            case Step::Minimum: {
                const std::size_t base = sp - s.count;
                std::size_t best = base;
                for (std::size_t i = base + 1; i < sp; ++i) {
                    const int c = arithmetic::order(stack[i], stack[best]);
                    if (s.step == Step::Maximum ? c > 0 : c < 0) best = i;
                }
                if (best != base) stack[base] = stack[best];
                sp = base + 1;
                break;
            }
        }
        if (!ok) return NumericRun::Failed;
    }
    return sp == 1 ? NumericRun::Done : NumericRun::Failed;
}

}  // namespace

Expression::Bound::Bound(std::vector<NumericStep> numericSteps) : steps(std::move(numericSteps)) {
    if (steps.size() != 2 || steps[0].step != Step::PushSlot) return;
    switch (steps[1].step) {
        case Step::AddConstant: nameOpConstant = &runNameOpConstant<Op::Add>; break;
        case Step::SubtractConstant: nameOpConstant = &runNameOpConstant<Op::Subtract>; break;
        case Step::MultiplyConstant: nameOpConstant = &runNameOpConstant<Op::Multiply>; break;
        case Step::DivideConstant: nameOpConstant = &runNameOpConstant<Op::Divide>; break;
        case Step::ModuloConstant: nameOpConstant = &runNameOpConstant<Op::Modulo>; break;
        default: return;  // a power is never exact arithmetic: nothing to gain
    }
    slot = steps[0].slot;
    constant = steps[1].constant;
}

// The exact path in line, with no call and so no registers to save; the
// rest (doubles, a slot without a number, a failure) in the whole run.
template <Op op>
Value Expression::Bound::runNameOpConstant(const Expression& e) {
    const Bound& b = *e.bound_;
    Scaled a;
    if (toScaled(*b.slot, a) && arithmetic::applyExactly<op>(a, b.constant)) return toValue(a);
    return evaluateInFull(e, e.boundTo_);
}

Value Expression::Bound::evaluateInFull(const Expression& e, const NameResolver* names) {
    const Program& p = *e.program_;
    const bool bound = names && names == e.boundTo_;
    if (p.code.size() == 1 && p.code[0].op == Op::Constant) return p.constants[0];
    if (p.numeric) {
        Scaled stack[kMaxNumericStack];
        switch (runNumeric(bound && e.bound_ ? e.bound_->steps : p.numericSteps, p, names, stack)) {
            case NumericRun::Done: return toValue(stack[0]);
            case NumericRun::Failed: return {};
            case NumericRun::NotNumbers: break;
        }
    }
    return runOnValues(p, names, bound ? e.slots_.data() : nullptr);
}

Value Expression::evaluate(const NameResolver* names) const {
    if (bound_ && bound_->nameOpConstant && names == boundTo_) return bound_->nameOpConstant(*this);
    return Bound::evaluateInFull(*this, names);
}

}  // namespace zaro::util
