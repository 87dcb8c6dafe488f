// Compiles and evaluates arbitrary text as an expression, against a resolver
// that knows a few names of every type, and through evaluaCadena. The same
// text compiled with its names bound to the resolver's slots must give the
// same value, of the same kind and decimals, as the names asked one by one
// (the bound form runs routines made for the program when it is short).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "util/expression.h"
#include "util/number_helpers.h"

namespace {

using zaro::util::Value;

class Names : public zaro::util::NameResolver {
public:
    std::optional<Value> resolve(zaro::util::Symbol name) const override {
        if (const Value* v = find(name)) return *v;
        return std::nullopt;
    }
    const Value* slot(zaro::util::Symbol name) const override { return slots_ ? find(name) : nullptr; }
    void offerSlots(bool offer) { slots_ = offer; }
    std::optional<zaro::util::Value> callFunction(zaro::util::Symbol name,
                                                  std::span<const zaro::util::Value> args) const override {
        if (name.name() == "RECNO") return zaro::util::Value(static_cast<int>(args.size()));
        if (name.name() == "FIRST" && !args.empty()) return args[0];
        return std::nullopt;
    }

private:
    const Value* find(zaro::util::Symbol name) const {
        static const Value n(42), f(-2.5, 1), c("Ab c "), d(zaro::util::Date(2460000)), l(true),
            g(1.5, -3),       // decimals that no literal has
            h(2.25, 1 << 30);
        static const std::pair<const char*, const Value*> known[] = {
            {"N", &n}, {"F", &f}, {"C", &c}, {"D", &d}, {"L", &l}, {"G", &g}, {"H", &h}};
        for (const auto& [label, value] : known)
            if (name.name() == label) return value;
        return nullptr;
    }
    bool slots_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static Names names;
    if (const auto e = zaro::util::Expression::compile(text)) {
        names.offerSlots(false);
        const Value asked = e->evaluate(&names);
        (void)asked.typeLetter();
        (void)e->names();
        names.offerSlots(true);
        const auto bound = zaro::util::Expression::compile(text, names);
        if (!bound) __builtin_trap();
        const Value read = bound->evaluate(&names);
        if (!(read == asked) && !(read.isNil() && asked.isNil())) __builtin_trap();
        // The same number, not only the same value: integer or not, and its decimals.
        if (read.isInteger() != asked.isInteger() || read.decimals() != asked.decimals()) __builtin_trap();
    }
    const auto result = zaro::util::evaluaCadena(text);
    if (result.empty() || result.size() > 2) __builtin_trap();
    return 0;
}
