#include "util/value.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zaro::util {

Value Value::fromNumber(double d) {
    int decimals = 0;
    if (std::isfinite(d)) {
        char buf[512];
        const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
        if (r.ec == std::errc()) {
            const char* dot = static_cast<const char*>(std::memchr(buf, '.', static_cast<std::size_t>(r.ptr - buf)));
            if (dot) decimals = static_cast<int>(r.ptr - dot - 1);
        }
    }
    return Value(d, decimals > 15 ? 15 : decimals);
}

Value Value::makeList(ValueList items) { return Value(std::make_shared<ValueList>(std::move(items))); }

const std::string& Value::text() const {
    static const std::string empty;
    const auto* s = std::get_if<std::string>(&v_);
    return s ? *s : empty;
}

double Value::number() const {
    if (const auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (const auto* f = std::get_if<Float>(&v_)) return f->value;
    return 0.0;
}

std::int64_t Value::integer() const {
    if (const auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    if (const auto* f = std::get_if<Float>(&v_)) {
        if (!std::isfinite(f->value) || std::fabs(f->value) >= 9.2e18) return 0;
        return static_cast<std::int64_t>(f->value);
    }
    return 0;
}

int Value::decimals() const {
    const auto* f = std::get_if<Float>(&v_);
    return f ? f->decimals : 0;
}

Date Value::date() const {
    const auto* d = std::get_if<Date>(&v_);
    return d ? *d : Date();
}

bool Value::logical() const {
    const auto* b = std::get_if<bool>(&v_);
    return b && *b;
}

const List& Value::list() const {
    static const List none;
    const auto* l = std::get_if<List>(&v_);
    return l ? *l : none;
}

const ObjectRef& Value::object() const {
    static const ObjectRef none;
    const auto* o = std::get_if<ObjectRef>(&v_);
    return o ? *o : none;
}

Symbol Value::symbol() const {
    const auto* s = std::get_if<Symbol>(&v_);
    return s ? *s : Symbol();
}

const Condition& Value::condition() const {
    static const Condition none;
    const auto* c = std::get_if<Condition>(&v_);
    return c ? *c : none;
}

char Value::typeLetter() const {
    static constexpr char letters[] = {'U', 'C', 'N', 'N', 'D', 'L', 'A', 'O', 'S', 'B'};
    return letters[v_.index()];
}

bool operator==(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) return a.number() == b.number();
    return a.v_ == b.v_;
}

}  // namespace zaro::util
