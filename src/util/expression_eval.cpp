// The stack machine that runs a compiled expression, and the operators on
// Values: numbers (integers stay integers while exact), texts, dates and
// logicals. Numeric work allocates nothing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "util/expression_arithmetic.h"
#include "util/expression_program.h"

namespace zaro::util {
namespace {

// Day numbers of 1 January 1 and 31 December 9999.
constexpr std::int32_t kFirstDay = 1721426;
constexpr std::int32_t kLastDay = 5373484;

// An empty base date stays empty whatever the offset. Otherwise the offset is added to the base's
// day number, and the result must land inside the date range. For example, kFirstDay minus one day
// gives 1721425, which is below kFirstDay, so the result is false.
bool setDate(Value& a, const Date& base, std::int64_t days) {
    if (base.isEmpty()) {
        a = Value(Date());
        return true;
    }
    // Offsets larger in size than the last day number are refused before the addition, which keeps
    // the sum small.
    if (days > kLastDay || days < -kLastDay) return false;
    const std::int64_t d = base.dayNumber() + days;
    if (d < kFirstDay || d > kLastDay) return false;
    a = Value(Date(static_cast<std::int32_t>(d)));
    return true;
}

// Fails instead of storing a text longer than Expression::kMaxTextLength; the string is moved into
// the Value.
bool textResult(Value& a, std::string s) {
    if (s.size() > Expression::kMaxTextLength) return false;
    a = Value(std::move(s));
    return true;
}

// Both operands go through Scaled. A fails only if either is not convertible or the operator
// fails, and a is overwritten only on success.
bool valueArithmetic(Op op, Value& a, const Value& b) {
    Scaled x, y;
    if (!toScaled(a, x) || !toScaled(b, y) || !arithmetic::applyOp(op, x, y)) return false;
    a = toValue(x);
    return true;
}

// The operand types choose the meaning: numbers do arithmetic, texts join, a date plus or minus a
// number shifts by days, number plus date also shifts, and date minus date counts days. Any other
// pairing fails.
bool additive(Op op, Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) return valueArithmetic(op, a, b);
    if (a.isText() && b.isText()) {
        const std::string& x = a.text();
        const std::string& y = b.text();
        // Checked before building the text, for both "+" and "-", since both results have the
        // combined length.
        if (x.size() + y.size() > Expression::kMaxTextLength) return false;
        if (op == Op::Add) return textResult(a, x + y);
        // "-" moves the trailing blanks of the left text to the end.
        const std::size_t kept = x.find_last_not_of(' ') + 1;  // npos + 1 == 0
        return textResult(a, x.substr(0, kept) + y + std::string(x.size() - kept, ' '));
    }
    if (a.isDate() && b.isNumber()) return setDate(a, a.date(), op == Op::Add ? b.integer() : -b.integer());
    // Only "+" accepts a number on the left; number minus date falls through to false.
    if (op == Op::Add && a.isNumber() && b.isDate()) return setDate(a, b.date(), a.integer());
    if (op == Op::Subtract && a.isDate() && b.isDate()) {
        // Both day numbers are widened to 64 bits before subtracting, and the result is an integer
        // day count.
        a = Value(static_cast<std::int64_t>(a.date().dayNumber()) - b.date().dayNumber());
        return true;
    }
    return false;
}

}  // namespace

// Refuses NaN and infinities. The comparison turns -0.0 into 0.0, and decimals are capped at
// arithmetic::kMaxDecimals. The result is stored as a non-integer Number.
bool setNumber(Number& a, double x, int decimals) {
    if (!std::isfinite(x)) return false;
    a = Number{x == 0.0 ? 0.0 : x, 0, decimals > arithmetic::kMaxDecimals ? arithmetic::kMaxDecimals : decimals, false};
    return true;
}

// Works through Scaled, so exact decimals stay exact. A is left untouched when the operator fails.
bool numberArithmetic(Op op, Number& a, const Number& b) {
    Scaled x = toScaled(a);
    if (!arithmetic::applyOp(op, x, toScaled(b))) return false;
    a = toNumber(x);
    return true;
}

// Two integers compare as int64, so values beyond double precision still order correctly. Any
// other pair compares through value() as doubles.
int order(const Number& a, const Number& b) {
    if (a.integer && b.integer) return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    const double x = a.value(), y = b.value();
    return x < y ? -1 : x > y ? 1 : 0;
}

// Tries numbers first, then texts, dates and logicals of the same kind. Mixed kinds cannot be
// ordered and give false. Logicals order false before true: .T. against .F. gives 1 - 0 = 1.
bool order(const Value& a, const Value& b, int& result) {
    if (Number x, y; toNumber(a, x) && toNumber(b, y)) {
        result = order(x, y);
        return true;
    }
    if (a.isText() && b.isText()) {
        const int c = a.text().compare(b.text());  // bytes, unsigned
        result = c < 0 ? -1 : c > 0 ? 1 : 0;
        return true;
    }
    if (a.isDate() && b.isDate()) {
        const auto x = a.date().dayNumber(), y = b.date().dayNumber();
        result = x < y ? -1 : x > y ? 1 : 0;
        return true;
    }
    if (a.isLogical() && b.isLogical()) {
        result = static_cast<int>(a.logical()) - static_cast<int>(b.logical());
        return true;
    }
    return false;
}

namespace {

// "=" between texts: the left text begins with the right one (an empty
// right text matches anything), as xBase with SET EXACT OFF.
bool looselyEqual(const Value& a, const Value& b, bool& result) {
    // For example, "ABCD" = "AB" is true, while "AB" = "ABCD" is false.
    if (a.isText() && b.isText()) {
        const std::string& x = a.text();
        const std::string& y = b.text();
        result = x.size() >= y.size() && x.compare(0, y.size(), y) == 0;
        return true;
    }
    // Non-texts fall back to plain equality through order, and kinds that order cannot compare
    // fail.
    int c;
    if (!order(a, b, c)) return false;
    result = c == 0;
    return true;
}

// Replaces a with the logical result. "=" and "!=" are loose for texts, "==" is exact, and "$"
// tests whether the left text occurs in the right one.
bool comparison(Op op, Value& a, const Value& b) {
    bool r = false;
    int c = 0;
    switch (op) {
        case Op::Equal:
        case Op::NotEqual:
            if (!looselyEqual(a, b, r)) return false;
            if (op == Op::NotEqual) r = !r;
            break;
        case Op::ExactEqual:
            if (!order(a, b, c)) return false;
            r = c == 0;
            break;
        case Op::Less:
        case Op::Greater:
            if (!order(a, b, c)) return false;
            r = op == Op::Less ? c < 0 : c > 0;
            break;
        case Op::LessEqual:
        case Op::GreaterEqual: {
            bool equal;
            // Loose equality counts as equal here, so "ABC" <= "AB" and "ABC" >= "AB" are both
            // true.
            if (!order(a, b, c) || !looselyEqual(a, b, equal)) return false;
            r = equal || (op == Op::LessEqual ? c < 0 : c > 0);
            break;
        }
        case Op::Contains:
            if (!a.isText() || !b.isText()) return false;
            // An empty left text is never contained, even though find would report it at position
            // 0.
            r = !a.text().empty() && b.text().find(a.text()) != std::string::npos;
            break;
        // applyBinary sends every operator other than arithmetic here, so an unknown one fails.
        default: return false;
    }
    a = Value(r);
    return true;
}

// The value of the name at `index`: from its bound slot when there is one,
// else from the resolver. Nullptr when unknown or nil.
const Value* nameValue(const Expression::Program& p, std::int32_t index, const NameResolver* names,
                       const Value* const* slots, std::optional<Value>& resolved) {
    // Slots are indexed like p.names, and a null slot pointer means the name is not bound. A bound
    // slot holding nil counts as unknown and is not looked up again in the resolver.
    const auto i = static_cast<std::size_t>(index);
    if (slots && slots[i]) return slots[i]->isNil() ? nullptr : slots[i];
    if (!names) return nullptr;
    // The resolved value lives in the caller's optional, so the pointer returned stays valid only
    // as long as that optional.
    resolved = names->resolve(p.names[i]);
    return resolved && !resolved->isNil() ? &*resolved : nullptr;
}

// The stack must hold at least p.maxStack Values. Any failure ends the run with a nil Value. Jumps
// store target minus one because the loop then increments pc.
Value run(const Expression::Program& p, const NameResolver* names, const Value* const* slots, Value* stack) {
    std::size_t sp = 0;
    const std::size_t end = p.code.size();
    for (std::size_t pc = 0; pc < end; ++pc) {
        const Instruction& in = p.code[pc];
        switch (in.op) {
            case Op::Constant: stack[sp++] = p.constants[static_cast<std::size_t>(in.arg)]; break;
            case Op::Name: {
                std::optional<Value> resolved;
                const Value* v = nameValue(p, in.arg, names, slots, resolved);
                if (!v) return {};
                // A resolved value belongs to this call and is moved; a slot value is copied so
                // that the slot keeps it.
                stack[sp++] = resolved ? std::move(*resolved) : *v;
                break;
            }
            case Op::Negate:
            case Op::Identity:
            case Op::Not:
                if (!applyUnary(in.op, stack[sp - 1])) return {};
                break;
            case Op::Call: {
                // The top count values are the arguments, and the result replaces the first of
                // them. For example, sp 5 with count 2 gives base 3, arguments stack[3..4], the
                // result in stack[3], and sp 4.
                const std::size_t base = sp - in.count;
                Value r = functionAt(in.arg).call(std::span<const Value>(stack + base, in.count));
                if (r.isNil()) return {};
                stack[base] = std::move(r);
                sp = base + 1;
                break;
            }
            case Op::CallOutside: {
                // Functions outside the built-in table need a resolver. An empty answer or a nil
                // answer fails the run.
                if (!names) return {};
                const std::size_t base = sp - in.count;
                auto r = names->callFunction(p.outsideFunctions[static_cast<std::size_t>(in.arg)],
                                             std::span<const Value>(stack + base, in.count));
                if (!r || r->isNil()) return {};
                stack[base] = std::move(*r);
                sp = base + 1;
                break;
            }
            // Short-circuit: AndThen jumps on false and OrElse jumps on true, keeping the left
            // value as the result. Otherwise the left value is popped so that the right-hand side
            // becomes the result. A left value that is not logical fails.
            case Op::AndThen:
            case Op::OrElse: {
                const Value& top = stack[sp - 1];
                if (!top.isLogical()) return {};
                if (top.logical() == (in.op == Op::OrElse))
                    pc = static_cast<std::size_t>(in.arg) - 1;
                else
                    --sp;
                break;
            }
            case Op::MustBeLogical:
                // Checks the right-hand side of a short-circuit without popping it.
                if (!stack[sp - 1].isLogical()) return {};
                break;
            case Op::JumpIfFalse: {
                // The condition is popped before it is tested, so it is gone whether or not the
                // jump is taken.
                const Value& top = stack[--sp];
                if (!top.isLogical()) return {};
                if (!top.logical()) pc = static_cast<std::size_t>(in.arg) - 1;
                break;
            }
            case Op::Jump: pc = static_cast<std::size_t>(in.arg) - 1; break;
            default:
                // The result lands in the left operand's slot, then the right operand is popped.
                if (!applyBinary(in.op, stack[sp - 2], stack[sp - 1])) return {};
                --sp;
                break;
        }
    }
    // A well-formed program leaves exactly one value; any other count yields nil.
    return sp == 1 ? std::move(stack[0]) : Value();
}

}  // namespace

Value numberValue(double x, int decimals) {
    Number n;
    // Negative decimals count as 0, and a non-finite x gives nil.
    if (!setNumber(n, x, decimals < 0 ? 0 : decimals)) return {};
    return toValue(n);
}

// Integers come back as they are. NaN gives 0. Doubles are clamped to plus or minus 4e18, inside
// the int64 range, and then truncated: 2.9 gives 2, and -1e30 gives -4000000000000000000.
std::int64_t clampedInteger(const Number& n) {
    if (n.integer) return n.i;
    constexpr double kLimit = 4.0e18;
    if (std::isnan(n.x)) return 0;
    return static_cast<std::int64_t>(std::clamp(n.x, -kLimit, kLimit));
}

std::int64_t clampedInteger(const Value& v) {
    Number n;
    // Anything that is not a number gives 0.
    return toNumber(v, n) ? clampedInteger(n) : 0;
}

// Not takes only logicals. Identity only checks that a is numeric and leaves it unchanged. Negate
// goes through Scaled. Any other operator fails.
bool applyUnary(Op op, Value& a) {
    if (op == Op::Not) {
        if (!a.isLogical()) return false;
        a = Value(!a.logical());
        return true;
    }
    Scaled n;
    if (!toScaled(a, n)) return false;
    if (op == Op::Identity) return true;
    if (op != Op::Negate || !arithmetic::negate(n)) return false;
    a = toValue(n);
    return true;
}

bool applyBinary(Op op, Value& a, const Value& b) {
    switch (op) {
        case Op::Add:
        case Op::Subtract: return additive(op, a, b);
        case Op::Multiply:
        case Op::Divide:
        case Op::Modulo:
        // These operators have no text or date forms.
        case Op::Power: return a.isNumber() && b.isNumber() && valueArithmetic(op, a, b);
        default: return comparison(op, a, b);
    }
}

// The values of a running program: in place for the usual few, on the heap
// beyond that. Only as many slots as the program needs are constructed
// (zeroing a whole fixed array cost more than evaluating a short formula).
class ValueStack {
public:
    // More than kInline values go to a heap array. Otherwise exactly size_ Values are constructed
    // in the inline buffer: a maxStack of 3 builds three, and the destructor ends those three.
    explicit ValueStack(std::size_t size) : size_(size) {
        if (size_ > kInline) {
            heap_ = std::make_unique<Value[]>(size_);
            values_ = heap_.get();
        } else {
            // This points values_ at the raw inline buffer, where the loop below constructs each
            // Value in place.
            values_ = std::launder(reinterpret_cast<Value*>(inline_));
            for (std::size_t i = 0; i < size_; ++i) new (values_ + i) Value();
        }
    }
    // The heap array is freed by heap_. Inline Values must be destroyed by hand, the same size_ of
    // them.
    ~ValueStack() {
        if (!heap_)
            for (std::size_t i = 0; i < size_; ++i) values_[i].~Value();
    }
    // A copy would leave values_ pointing into the other object's inline buffer.
    ValueStack(const ValueStack&) = delete;
    ValueStack& operator=(const ValueStack&) = delete;

    Value* data() { return values_; }

private:
    // The largest stack held without a heap allocation.
    static constexpr std::size_t kInline = 8;
    // Raw storage, aligned for Value; Values exist in it only after the constructor builds them.
    alignas(Value) unsigned char inline_[kInline * sizeof(Value)];
    // Owns the array only when size_ exceeds kInline.
    std::unique_ptr<Value[]> heap_;
    // Points at whichever storage holds the values.
    Value* values_ = nullptr;
    // The number of Values constructed, which the destructor relies on.
    std::size_t size_;
};

// A program qualifies only if it fits the fixed numeric stack and each instruction is a constant,
// a name, a sign, an arithmetic operator or a call of a function with a numeric routine. Its steps
// are then built without slots, so names become resolver lookups.
void markNumeric(Expression::Program& program) {
    program.numeric = false;
    program.numericSteps.clear();
    if (static_cast<std::size_t>(program.maxStack) > kMaxNumericStack) return;
    for (const Instruction& in : program.code) {
        switch (in.op) {
            case Op::Constant:
            case Op::Name:
            case Op::Negate:
            case Op::Identity:
            case Op::Add:
            case Op::Subtract:
            case Op::Multiply:
            case Op::Divide:
            case Op::Modulo:
            case Op::Power: break;
            case Op::Call:
                // A built-in with no numeric routine keeps the whole program on Values.
                if (!functionAt(in.arg).numeric) return;
                break;
            default: return;
        }
    }
    program.numericSteps = numericSteps(program, {});
    // numericSteps returns an empty vector when a constant is not a number, so the program then
    // stays non-numeric.
    program.numeric = !program.numericSteps.empty();
}

Value runOnValues(const Expression::Program& p, const NameResolver* names, const Value* const* slots) {
    // The stack is sized to the program's own maxStack.
    ValueStack stack(static_cast<std::size_t>(p.maxStack));
    return run(p, names, slots, stack.data());
}

}  // namespace zaro::util
