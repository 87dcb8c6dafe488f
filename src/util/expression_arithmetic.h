// The arithmetic of the evaluator. Integers stay integers while the result
// is exact. A decimal of at most 15 places (a literal such as 1.16, a
// field's amount) is carried as a whole count of its last place, so that
// the sum, difference, product and remainder of such decimals are exact
// integer arithmetic and give the decimal they stand for (100*1.16 gives
// 116, 0.1+0.2 gives 0.3, not a binary neighbour); its double is worked
// out, by one correctly rounded division, only when something needs it.
// Quotients, powers and results beyond that range are doubles. Inline, one
// function per operator, so that the numeric runner compiles each step
// without a switch on the operator. Internal to util.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "util/expression_program.h"

namespace zaro::util {

namespace arithmetic {

constexpr int kMaxDecimals = 15;
// Shown decimals of a quotient or power that is not whole, as SET DECIMALS 2.
constexpr int kQuotientDecimals = 2;

inline constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
inline constexpr std::int64_t kUnitPowers[] = {
    1,           10,           100,           1000,           10000,           100000,
    1000000,     10000000,     100000000,     1000000000,     10000000000,     100000000000,
    1000000000000, 10000000000000, 100000000000000, 1000000000000000};
// Exact decimals stay below this many units (below 2^51, where
// nearestInteger works and a double holds every count exactly).
constexpr double kExactLimit = 2.0e15;
constexpr std::int64_t kExactIntegerLimit = 2'000'000'000'000'000;

inline bool withinExactLimit(std::int64_t units) { return units > -kExactIntegerLimit && units < kExactIntegerLimit; }

// The integer nearest to x (halves to even) for |x| < 2^51, without a call
// into the maths library: adding 1.5 * 2^52 leaves no bits for a fraction.
inline double nearestInteger(double x) {
    constexpr double kShift = 6755399441055744.0;
    const double shifted = x + kShift;  // not folded: IEEE addition is not associative
    return shifted - kShift;
}

inline Scaled ofInteger(std::int64_t v) { return Scaled{v, 0.0, 0, 0, true, withinExactLimit(v), false}; }

// A float as given: exact when x is a decimal of at most `scale` places, as
// 1.16 (but not a quotient such as 1/3) is: within a few units in the last
// place of a whole number once scaled (1.16 * 100 is 115.99999999999999,
// 1/3 * 100 is far from 33).
inline Scaled ofFloat(double x, int decimals) {
    const int scale = std::clamp(decimals, 0, kMaxDecimals);  // a field may claim anything
    const double scaled = x * kPowersOfTen[scale];
    const double magnitude = std::fabs(scaled);
    const double nearest = nearestInteger(scaled);
    const bool exact = magnitude < kExactLimit && std::fabs(scaled - nearest) <= magnitude * 1e-15;
    return Scaled{exact ? static_cast<std::int64_t>(nearest) : 0, x, decimals, scale, false, exact, true};
}

inline double toDouble(const Scaled& n) {
    if (n.integer) return static_cast<double>(n.units);
    if (n.hasDouble) return n.x;
    return static_cast<double>(n.units) / kPowersOfTen[n.scale];
}

// A float computed in doubles: false when not finite; -0 becomes 0.
inline bool setFloat(Scaled& a, double x, int decimals) {
    if (!std::isfinite(x)) return false;
    a = ofFloat(x == 0.0 ? 0.0 : x, decimals > kMaxDecimals ? kMaxDecimals : decimals);
    return true;
}

// Both integers: exact integer arithmetic where it fits, else false so that
// the caller goes on as with floats.
template <Op op>
inline bool integerArithmetic(std::int64_t x, std::int64_t y, Scaled& a) {
    std::int64_t r = 0;
    if constexpr (op == Op::Add) {
        if (__builtin_add_overflow(x, y, &r)) return false;
    } else if constexpr (op == Op::Subtract) {
        if (__builtin_sub_overflow(x, y, &r)) return false;
    } else if constexpr (op == Op::Multiply) {
        if (__builtin_mul_overflow(x, y, &r)) return false;
    } else if constexpr (op == Op::Divide) {
        if (y == 0 || (y == -1 && x == std::numeric_limits<std::int64_t>::min()) || x % y != 0) return false;
        r = x / y;
    } else if constexpr (op == Op::Modulo) {
        if (y == 0) return false;
        if (y == -1) {
            r = 0;
        } else {
            r = x % y;
            if (r != 0 && ((r < 0) != (y < 0))) r += y;  // the sign of the divisor
        }
    } else {
        return false;
    }
    a = ofInteger(r);
    return true;
}

// The units of n at `scale` places (at least its own); false on overflow.
inline bool unitsAt(const Scaled& n, int scale, std::int64_t& units) {
    if (n.scale == scale) {  // the usual case for one side: no multiplication
        units = n.units;
        return true;
    }
    return !__builtin_mul_overflow(n.units, kUnitPowers[scale - n.scale], &units);
}

// Add, Subtract, Multiply or Modulo of two exact numbers, exactly, when
// the result stays an exact decimal; false otherwise (the caller then
// works in doubles). A zero divisor is the caller's to refuse.
template <Op op>
inline bool exactArithmetic(const Scaled& a, const Scaled& b, Scaled& result) {
    std::int64_t x, y, r;
    int scale;
    if constexpr (op == Op::Multiply) {
        scale = a.scale + b.scale;
        if (scale > kMaxDecimals || __builtin_mul_overflow(a.units, b.units, &r)) return false;
    } else {
        scale = std::max(a.scale, b.scale);
        if (!unitsAt(a, scale, x) || !unitsAt(b, scale, y)) return false;
        if constexpr (op == Op::Add) {
            if (__builtin_add_overflow(x, y, &r)) return false;
        } else if constexpr (op == Op::Subtract) {
            if (__builtin_sub_overflow(x, y, &r)) return false;
        } else {
            static_assert(op == Op::Modulo);
            r = y == -1 ? 0 : x % y;
            if (r != 0 && ((r < 0) != (y < 0))) r += y;  // the sign of the divisor
        }
    }
    if (!withinExactLimit(r)) return false;
    result.units = r;  // x is left alone: hasDouble is false
    result.decimals = result.scale = scale;
    result.integer = false;
    result.exact = true;
    result.hasDouble = false;
    return true;
}

// a = a op b in doubles, for operands that are not both exact, results
// that leave the exact range, quotients and powers. Out of line, so that
// the exact paths stay short where they are inlined.
// (Operands by value: a caller's number whose address is never taken can
// live in registers.)
template <Op op>
[[gnu::noinline]] bool inDoubles(Scaled a, Scaled b, Scaled& result) {
    const int dx = a.scale;
    const int dy = b.scale;
    const double x = toDouble(a);
    const double y = toDouble(b);
    if constexpr (op == Op::Add) {
        return setFloat(result, x + y, std::max(dx, dy));
    } else if constexpr (op == Op::Subtract) {
        return setFloat(result, x - y, std::max(dx, dy));
    } else if constexpr (op == Op::Multiply) {
        return setFloat(result, x * y, dx + dy);
    } else if constexpr (op == Op::Divide) {
        if (y == 0.0) return false;
        return setFloat(result, x / y, std::max({dx, dy, kQuotientDecimals}));
    } else if constexpr (op == Op::Modulo) {
        if (y == 0.0) return false;
        double r = std::fmod(x, y);
        if (r != 0.0 && ((r < 0) != (y < 0))) r += y;
        return setFloat(result, r, std::max(dx, dy));
    } else {
        static_assert(op == Op::Power);
        const double r = std::pow(x, y);
        if (a.integer && b.integer && b.units >= 0 && std::fabs(r) < 9.0e15) {
            result = ofInteger(static_cast<std::int64_t>(r));
            return true;
        }
        return setFloat(result, r, std::max(dx, kQuotientDecimals));
    }
}

// a = a op b where that is integer arithmetic: both integers, or both exact
// and the result exact. False otherwise (a quotient, a power, an inexact
// operand, a zero divisor), leaving a as it was.
template <Op op>
inline bool applyExactly(Scaled& a, const Scaled& b) {
    if (a.integer && b.integer && integerArithmetic<op>(a.units, b.units, a)) return true;
    if constexpr (op == Op::Add || op == Op::Subtract || op == Op::Multiply || op == Op::Modulo)
        return a.exact && b.exact && (op != Op::Modulo || b.units != 0) && exactArithmetic<op>(a, b, a);
    return false;
}

// a = a op b for Add, Subtract, Multiply, Divide, Modulo and Power. False on
// a division by zero or a result that is not finite, leaving a unspecified.
template <Op op>
inline bool apply(Scaled& a, const Scaled& b) {
    if (applyExactly<op>(a, b)) return true;
    Scaled result;
    if (!inDoubles<op>(a, b, result)) return false;
    a = result;
    return true;
}

// The same for an operator known only at run time; false for one that is
// not arithmetic.
inline bool applyOp(Op op, Scaled& a, const Scaled& b) {
    switch (op) {
        case Op::Add: return apply<Op::Add>(a, b);
        case Op::Subtract: return apply<Op::Subtract>(a, b);
        case Op::Multiply: return apply<Op::Multiply>(a, b);
        case Op::Divide: return apply<Op::Divide>(a, b);
        case Op::Modulo: return apply<Op::Modulo>(a, b);
        case Op::Power: return apply<Op::Power>(a, b);
        default: return false;
    }
}

// Unary minus; false only when the result is not finite.
inline bool negate(Scaled& a) {
    if (a.integer) {
        if (a.units == std::numeric_limits<std::int64_t>::min()) return setFloat(a, -static_cast<double>(a.units), 0);
        a.units = -a.units;
        return true;
    }
    if (a.hasDouble) a.x = a.x == 0.0 ? 0.0 : -a.x;
    a.units = -a.units;
    a.decimals = std::min(a.decimals, kMaxDecimals);
    return true;
}

// -1, 0 or 1: integers exactly, otherwise as doubles.
inline int order(const Scaled& a, const Scaled& b) {
    if (a.integer && b.integer) return a.units < b.units ? -1 : a.units > b.units ? 1 : 0;
    const double x = toDouble(a), y = toDouble(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace arithmetic

// Conversions from and to Values and Numbers; false when v is not a number.
inline bool toScaled(const Value& v, Scaled& n) {
    if (const auto* i = std::get_if<std::int64_t>(&v.variant())) {
        n.units = *i;  // x is left alone: an integer has no double to keep
        n.decimals = n.scale = 0;
        n.integer = true;
        n.exact = arithmetic::withinExactLimit(*i);
        n.hasDouble = false;
        return true;
    }
    if (const auto* f = std::get_if<Float>(&v.variant())) {
        n = arithmetic::ofFloat(f->value, f->decimals);
        return true;
    }
    return false;
}

inline Value toValue(const Scaled& n) {
    return n.integer ? Value(n.units) : Value(Float{arithmetic::toDouble(n), n.decimals});
}

inline Scaled toScaled(const Number& n) {
    return n.integer ? arithmetic::ofInteger(n.i) : arithmetic::ofFloat(n.x, n.decimals);
}

inline Number toNumber(const Scaled& n) {
    return n.integer ? Number::ofInteger(n.units) : Number{arithmetic::toDouble(n), 0, n.decimals, false};
}

}  // namespace zaro::util
