// Interned upper-case names: field, method, control and callback names.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zaro::util {

// A Symbol is an upper-case name stored once per process; two symbols are
// equal exactly when they point at the same stored name.
class Symbol {
public:
    Symbol();  // the empty name
    explicit Symbol(std::string_view name);  // upper-cased (ASCII) and interned

    const std::string& name() const { return *name_; }
    bool empty() const { return name_->empty(); }

    friend bool operator==(Symbol a, Symbol b) { return a.name_ == b.name_; }
    friend bool operator!=(Symbol a, Symbol b) { return a.name_ != b.name_; }
    // Alphabetical, for sorted containers; identity stays pointer equality.
    friend bool operator<(Symbol a, Symbol b) { return *a.name_ < *b.name_; }

    std::size_t hash() const { return std::hash<const void*>{}(name_); }

private:
    const std::string* name_;
};

}  // namespace zaro::util

template <>
struct std::hash<zaro::util::Symbol> {
    std::size_t operator()(zaro::util::Symbol s) const noexcept { return s.hash(); }
};
