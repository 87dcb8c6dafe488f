// The compiled form of an expression: a flat program for a small stack
// machine, built by the parser and run by the evaluator. Internal to util.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "util/expression.h"
#include "util/symbol.h"
#include "util/value.h"

namespace zaro::util {

enum class Op : std::uint8_t {
    Constant,  // push constants[arg]
    Name,      // push the value of names[arg]
    Negate,    // unary minus on the top
    Identity,  // unary plus: the top must be a number
    Not,       // the top must be logical
    Add,       // binary operators: pop two, push one
    Subtract,
    Multiply,
    Divide,
    Modulo,
    Power,
    Equal,       // = (a text equals when it begins with the right-hand text)
    ExactEqual,  // ==
    NotEqual,    // <> != #
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Contains,     // a $ b: text a occurs in text b
    Call,         // call built-in function arg on the top `count` values
    CallOutside,  // ask the resolver to call outsideFunctions[arg] likewise
    AndThen,      // top logical; false: jump to arg keeping it; true: pop it
    OrElse,       // top logical; true: jump to arg keeping it; false: pop it
    MustBeLogical,  // the right-hand side of .AND. / .OR.
    JumpIfFalse,  // pop a logical; jump to arg when false
    Jump,         // jump to arg
};

struct Instruction {
    Op op;
    std::uint16_t count = 0;
    std::int32_t arg = 0;
};

// A number as the built-in functions take it, without a Value around it:
// an integer, or a float with the decimals it shows (as given, unclamped).
// Left uninitialised by default, so that an array of them costs nothing.
struct Number {
    double x;        // a float's value
    std::int64_t i;  // an integer's value
    int decimals;    // a float's decimals
    bool integer;

    static Number ofInteger(std::int64_t v) { return Number{0.0, v, 0, true}; }
    double value() const { return integer ? static_cast<double>(i) : x; }
};

// False when v is not a number.
inline bool toNumber(const Value& v, Number& n) {
    if (const auto* i = std::get_if<std::int64_t>(&v.variant())) {
        n = Number::ofInteger(*i);
        return true;
    }
    if (const auto* f = std::get_if<Float>(&v.variant())) {
        n = Number{f->value, 0, f->decimals, false};
        return true;
    }
    return false;
}

inline Value toValue(const Number& n) { return n.integer ? Value(n.i) : Value(Float{n.x, n.decimals}); }

// A number as the evaluator computes with it (see expression_arithmetic.h):
// an exact decimal as a count of its last place. Left uninitialised by
// default, so that a stack of them costs nothing.
struct Scaled {
    std::int64_t units;  // an integer's value; an exact decimal's value in units of 10^-scale
    double x;            // the value, when hasDouble (always so for an inexact float)
    int decimals;        // the decimals it shows (as given for a value read, unclamped)
    int scale;           // the decimals it computes with: 0 for an integer, else decimals in 0..15
    bool integer;
    bool exact;          // an integer within kExactIntegerLimit, or a float that units stands for
    bool hasDouble;
};

// A built-in function: fixed or ranged argument count; a nil result is a
// failure of the whole evaluation. `numeric`, when there, is the same
// function on numbers only (false: the call fails), for programs that
// carry nothing but numbers.
struct Function {
    const char* name;
    int minArgs;
    int maxArgs;
    Value (*call)(std::span<const Value> args);
    bool pure = true;  // same arguments, same result (DATE() is not)
    bool (*numeric)(std::span<const Number> args, Number& result) = nullptr;
};

// Nullptr when there is no function of that (upper-case) name.
const Function* findFunction(std::string_view upperName);
const Function& functionAt(std::int32_t index);
std::int32_t functionIndex(const Function& f);

constexpr std::size_t kMaxNumericStack = 16;

// A step of the numeric form of a program: the same stack machine, with
// the value a binary operator takes from a constant or a bound name carried
// in the step itself, a bound name on its left pushed by the same step
// (TOTAL*1.16 is one step: see NumericStep::pushSlot), and constant
// operands folded.
enum class Step : std::uint8_t {
    PushConstant,  // push constant
    PushSlot,      // push the number in *slot
    PushName,      // push the number the resolver answers for names[arg]
    Negate,
    Add,  // pop two, push one
    Subtract,
    Multiply,
    Divide,
    Modulo,
    Power,
    AddConstant,  // top = top op constant
    SubtractConstant,
    MultiplyConstant,
    DivideConstant,
    ModuloConstant,
    PowerConstant,
    AddSlot,  // top = top op *slot
    SubtractSlot,
    MultiplySlot,
    DivideSlot,
    ModuloSlot,
    PowerSlot,
    Call,     // built-in function arg on the top `count` numbers
    Maximum,  // MAX and MIN of the top `count` numbers
    Minimum,
    MaximumConstant,  // top = MAX(top, constant)
    MinimumConstant,
    End,  // the last step: the result is the one number on the stack
};

struct NumericStep;
// A step's own routine in a bound program (see Expression::Bound): does the
// step and goes on to the next one's; the outcome of the whole run.
using StepRoutine = int (*)(const NumericStep* s, Scaled* stack, std::size_t sp);

struct NumericStep {
    Step step;
    std::uint16_t count = 0;
    std::int32_t arg = 0;
    const Value* slot = nullptr;
    Scaled constant{};
    // A step with a constant (AddConstant to MinimumConstant) whose left-hand
    // side is a bound name: the number in this slot is pushed first, so that
    // TOTAL*1.16 is a single step.
    const Value* pushSlot = nullptr;
    StepRoutine routine = nullptr;  // set in a bound program that runs so
};

struct Expression::Program {
    std::vector<Instruction> code;
    std::vector<Value> constants;
    std::vector<Symbol> names;
    std::vector<Symbol> outsideFunctions;
    int maxStack = 0;
    // Set when every constant is a number, every operator arithmetic and
    // every call has a numeric form, with a stack of at most
    // kMaxNumericStack: then names that hold numbers let the program run on
    // numbers.
    bool numeric = false;
    // The numeric form, every name asked of the resolver.
    std::vector<NumericStep> numericSteps;
};

// The numeric form of a program bound to a resolver's slots.
struct Expression::Bound {
    explicit Bound(std::vector<NumericStep> numericSteps);
    std::vector<NumericStep> steps;
    // What evaluate runs: runThreaded when each step has its routine
    // (short programs that ask the resolver nothing), else runBound; or,
    // for the usual formula, one operator between a bound name and an exact
    // constant (TOTAL*1.16, a single step), a routine made for that
    // operator and that kind of constant, which applies it to the number in
    // `slot` and `constant` without the stack machine.
    Runner routine = &runBound;
    const Value* slot = nullptr;
    Scaled constant{};

    template <Op op, bool integerConstant>
    static Value slotOpConstant(const Expression& e, const NameResolver* names);
    // The steps, with the resolver bound to: in the dispatch loop, or
    // running from each step's routine to the next one's, with no loop and
    // no test of what each step has.
    static Value runBound(const Expression& e, const NameResolver* names);
    static Value runThreaded(const Expression& e, const NameResolver* names);
    // What evaluate does for every other program, and where the short
    // routine cannot give the result exactly.
    static Value evaluateInFull(const Expression& e, const NameResolver* names);
};

// Marks a parsed program numeric when it is (see Program::numeric), and
// gives it its numeric steps.
void markNumeric(Expression::Program& program);

// The numeric steps of a numeric program, ending in Step::End (none when
// the program is not numeric); names[i] is read from slots[i] when that is
// not null (slots may be empty: no name is bound).
std::vector<NumericStep> numericSteps(const Expression::Program& program, std::span<const Value* const> slots);

// Runs a program on Values: what evaluate does when the numeric steps do
// not apply. `slots` (null: none) as Expression::slots_.
Value runOnValues(const Expression::Program& p, const NameResolver* names, const Value* const* slots);

// Operators shared by the evaluator and the functions. Each returns false
// on a type mismatch or a result that cannot be represented, leaving `a`
// unspecified; otherwise `a` holds the result.
bool applyBinary(Op op, Value& a, const Value& b);
bool applyUnary(Op op, Value& a);
// The same on numbers: Add to Power.
bool numberArithmetic(Op op, Number& a, const Number& b);
// -1, 0 or 1: integers exactly, otherwise as doubles.
int order(const Number& a, const Number& b);
// -1, 0 or 1 in `result`; false when the two cannot be ordered (numbers,
// texts by their bytes, dates, logicals).
bool order(const Value& a, const Value& b, int& result);

// A number as a Value: nil when not finite.
Value numberValue(double x, int decimals);
// The same as a Number: false when not finite.
bool setNumber(Number& a, double x, int decimals);
// Doubles clamped into a safe integer range, for counts and positions.
std::int64_t clampedInteger(const Value& v);
std::int64_t clampedInteger(const Number& n);

}  // namespace zaro::util
