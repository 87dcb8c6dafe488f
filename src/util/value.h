// The run-time's variant value: what table fields, parameters, grid cells and
// formulas pass around.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "util/date.h"
#include "util/symbol.h"

namespace zaro::util {

class Value;

struct Nil {
    friend bool operator==(Nil, Nil) { return true; }
};

// A floating number and the count of decimals it shows.
struct Float {
    double value = 0.0;
    int decimals = 0;
    friend bool operator==(const Float& a, const Float& b) { return a.value == b.value; }
};

// Lists are shared: whoever holds the pointer sees every change.
using ValueList = std::vector<Value>;
using List = std::shared_ptr<ValueList>;

// Any object of the system carried inside a Value.
class Object {
public:
    virtual ~Object() = default;
    virtual Symbol className() const = 0;
};
using ObjectRef = std::shared_ptr<Object>;

// A callable value (a code block).
using Callable = std::function<Value(std::span<const Value>)>;
using Condition = std::shared_ptr<const Callable>;

class Value {
public:
    using Variant = std::variant<Nil, std::string, std::int64_t, Float, Date, bool, List, ObjectRef,
                                 Symbol, Condition>;

    Value() = default;
    Value(Nil) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(std::int64_t i) : v_(i) {}
    Value(double d, int decimals) : v_(Float{d, decimals}) {}
    Value(Float f) : v_(f) {}
    Value(Date d) : v_(d) {}
    Value(bool b) : v_(b) {}
    Value(List l) : v_(std::move(l)) {}
    Value(ObjectRef o) : v_(std::move(o)) {}
    Value(Symbol s) : v_(s) {}
    Value(Condition c) : v_(std::move(c)) {}

    // A float showing the decimals of its shortest text (2.5 -> 1, 3.0 -> 0, capped at 15).
    static Value fromNumber(double d);
    static Value makeList(ValueList items = {});

    const Variant& variant() const { return v_; }

    bool isNil() const { return std::holds_alternative<Nil>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(v_); }
    bool isFloat() const { return std::holds_alternative<Float>(v_); }
    bool isNumber() const { return isInteger() || isFloat(); }
    bool isDate() const { return std::holds_alternative<Date>(v_); }
    bool isLogical() const { return std::holds_alternative<bool>(v_); }
    bool isList() const { return std::holds_alternative<List>(v_); }
    bool isObject() const { return std::holds_alternative<ObjectRef>(v_); }
    bool isSymbol() const { return std::holds_alternative<Symbol>(v_); }
    bool isCondition() const { return std::holds_alternative<Condition>(v_); }

    // Accessors answer a neutral value for another type: "" / 0 / empty date /
    // false / null list.
    const std::string& text() const;
    double number() const;
    std::int64_t integer() const;  // truncated toward zero
    int decimals() const;          // of a float; 0 otherwise
    Date date() const;
    bool logical() const;
    const List& list() const;
    const ObjectRef& object() const;
    Symbol symbol() const;
    const Condition& condition() const;

    // The type letter: C, N, D, L, A (list), O (object), S (symbol), B (condition), U (nil).
    char typeLetter() const;

    // Same type and same content; lists, objects and conditions by identity.
    friend bool operator==(const Value& a, const Value& b);

private:
    Variant v_;
};

}  // namespace zaro::util
