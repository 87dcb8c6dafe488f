// The expression evaluator: compiles an xBase expression once and evaluates it
// many times against a resolver of names (formulas, index keys, FOR
// conditions, filters).
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/symbol.h"
#include "util/value.h"

namespace zaro::util {

// Answers the value of a name used in an expression (a field of the current
// record, a variable). An empty optional means "no such name".
class NameResolver {
public:
    virtual ~NameResolver() = default;
    virtual std::optional<Value> resolve(Symbol name) const = 0;
    // A place that holds the current value of `name` for as long as the
    // resolver lives, kept up to date by it (a variable, a record's field
    // already read): an expression bound to this resolver reads it there
    // without a call. Nullptr, the default: resolve() is asked each time.
    virtual const Value* slot(Symbol name) const { return nullptr; }
    // Answers a call of a function that the evaluator does not have itself
    // (DELETED(), RECNO() of a table, say). Empty: no such function.
    virtual std::optional<Value> callFunction(Symbol name, std::span<const Value> args) const {
        return std::nullopt;
    }
};

class Expression {
public:
    struct Program;  // compiled form, private to the evaluator
    struct Bound;    // its numeric form bound to a resolver's slots
    // What evaluate runs: chosen when compiling, so that a short formula on
    // a bound name is one routine with nothing to decide but the name's type.
    using Runner = Value (*)(const Expression& e, const NameResolver* names);

    // Longer source, or parentheses, calls and unary operators nested deeper,
    // do not compile: the parser and the evaluator stay within a small stack.
    static constexpr std::size_t kMaxSourceLength = 64 * 1024;
    static constexpr int kMaxDepth = 200;
    // Text results longer than this are a failure (nil), not an allocation;
    // it also bounds what the values pending on the stack can hold.
    static constexpr std::size_t kMaxTextLength = 64 * 1024;

    // Compiles Windows-1252 source text. Nullopt, with a short reason in
    // *error when given, for a syntax error, a wrong count of arguments to a
    // built-in function, or input too deep or too long. A function that is
    // not built in is left to the resolver's callFunction.
    static std::optional<Expression> compile(std::string_view source, std::string* error = nullptr);
    // The same, with each name that `names` has a slot for bound to it:
    // evaluate(&names) reads those slots in place of calling resolve(), as
    // fast as a number written in the text. `names` must outlive the
    // evaluations with it; another resolver is asked as usual.
    static std::optional<Expression> compile(std::string_view source, const NameResolver& names,
                                             std::string* error = nullptr);

    // Evaluates; a nil Value for any run-time failure (division by zero, an
    // unknown name or function, a type mismatch, a result that is not finite).
    // `names` may be null: then every name and outside function is unknown.
    Value evaluate(const NameResolver* names = nullptr) const { return run_(*this, names); }

    // The names the expression reads, upper case, each once (for index keys);
    // outside functions are not among them.
    const std::vector<Symbol>& names() const;

    const std::string& source() const { return source_; }

private:
    Expression(std::string source, std::shared_ptr<const Program> program);
    std::string source_;
    std::shared_ptr<const Program> program_;
    // Where each of program_->names is read when evaluating with boundTo_
    // (nullptr: ask the resolver).
    const NameResolver* boundTo_ = nullptr;
    std::vector<const Value*> slots_;
    std::shared_ptr<const Bound> bound_;  // when the program is numeric
    Runner run_;
};

}  // namespace zaro::util
