// Compiles and evaluates arbitrary text as an expression, against a resolver
// that knows a few names of every type, and through evaluaCadena.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/expression.h"
#include "util/number_helpers.h"

namespace {

class Names : public zaro::util::NameResolver {
public:
    std::optional<zaro::util::Value> resolve(zaro::util::Symbol name) const override {
        using zaro::util::Value;
        const std::string& n = name.name();
        if (n == "N") return Value(42);
        if (n == "F") return Value(-2.5, 1);
        if (n == "C") return Value("Ab c ");
        if (n == "D") return Value(zaro::util::Date(2460000));
        if (n == "L") return Value(true);
        if (n == "G") return Value(1.5, -3);       // decimals that no literal has
        if (n == "H") return Value(2.25, 1 << 30);
        return std::nullopt;
    }
    std::optional<zaro::util::Value> callFunction(zaro::util::Symbol name,
                                                  std::span<const zaro::util::Value> args) const override {
        if (name.name() == "RECNO") return zaro::util::Value(static_cast<int>(args.size()));
        if (name.name() == "FIRST" && !args.empty()) return args[0];
        return std::nullopt;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const Names names;
    if (const auto e = zaro::util::Expression::compile(text)) {
        const zaro::util::Value v = e->evaluate(&names);
        (void)v.typeLetter();
        (void)e->names();
    }
    const auto result = zaro::util::evaluaCadena(text);
    if (result.empty() || result.size() > 2) __builtin_trap();
    return 0;
}
