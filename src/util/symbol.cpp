#include "util/symbol.h"

#include <memory>
#include <unordered_set>

#include "util/text.h"

namespace zaro::util {
namespace {

// Node-based set: the stored strings never move, so their addresses are stable.
std::unordered_set<std::string>& table() {
    static std::unordered_set<std::string> names;
    return names;
}

const std::string* intern(std::string_view name) {
    return &*table().insert(upper(name)).first;
}

}  // namespace

Symbol::Symbol() : name_(intern("")) {}
Symbol::Symbol(std::string_view name) : name_(intern(name)) {}

}  // namespace zaro::util
