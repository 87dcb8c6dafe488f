// Test-only stand-in for the expression evaluator while the real one is not
// in this tree (see CMakeLists.txt): a field name, UPPER(field), and
// "field op literal" comparisons, which is all the engine tests use.
#include <cctype>
#include <cstdlib>

#include "util/expression.h"
#include "util/text.h"

namespace zaro::util {

// Compiles a one-node expression held in a shared Node: a bare field name, UPPER(field), or a
// field compared with a quoted text or a numeric literal. evaluate asks a NameResolver for the
// node's field and returns the value itself, its upper-cased text, or the comparison result as a
// Value. Text compares by the xBase rule, where the left side equals the right if it starts with
// it. Dates compare by day number and anything else by number. names() returns the single field
// each expression uses.
struct Expression::Node {
    Symbol field;
    bool upper = false;
    std::string op;  // empty: the field itself
    Value literal;
};

namespace {

// Shorthand for util::trim, used on every piece compile splits off.
std::string_view trimmed(std::string_view s) { return zaro::util::trim(s); }

// An identifier starts with a letter or underscore and continues with letters, digits or
// underscores. NAME_1 passes, while 1NAME and the empty string do not.
bool isIdent(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Three-way comparison returning -1, 0 or 1. For text, only the first y.size() characters of x
// take part: ABC against AB gives 0, and AB against ABC gives -1.
int compareValues(const Value& a, const Value& b) {
    if (a.isText() && b.isText()) {
        const std::string& x = a.text();
        const std::string& y = b.text();
        int c = x.compare(0, y.size(), y);  // xBase: "ABC" = "AB" holds
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Dates compare by day number and any other value by number().
    double x = a.isDate() ? a.date().dayNumber() : a.number();
    double y = b.isDate() ? b.date().dayNumber() : b.number();
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

Expression::Expression(std::string source, std::shared_ptr<const Node> root, std::vector<Symbol> names)
    : source_(std::move(source)), root_(std::move(root)), names_(std::move(names)) {}

// Operators are tried in list order, two-character ones first, so N >= 5 splits at >= into N and
// 5. Splitting at > or = first would leave a left side that is not an identifier. The first
// operator found decides the split: if its sides are bad, break skips the remaining operators, and
// the whole source falls through to the identifier check, which then fails.
std::optional<Expression> Expression::compile(std::string_view source, std::string* error) {
    auto node = std::make_shared<Node>();
    std::string_view s = trimmed(source);
    static const char* ops[] = {">=", "<=", "<>", "#", "=", ">", "<"};
    for (const char* op : ops) {
        auto at = s.find(op);
        if (at == std::string_view::npos) continue;
        std::string_view lhs = trimmed(s.substr(0, at));
        std::string_view rhs = trimmed(s.substr(at + std::string_view(op).size()));
        if (!isIdent(lhs) || rhs.empty()) break;
        node->field = Symbol(lhs);
        node->op = op;
        if (rhs.front() == '"' || rhs.front() == '\'') {
            // A quoted literal must close with the same quote mark; a lone quote or a mismatched
            // pair fails compilation.
            if (rhs.size() < 2 || rhs.back() != rhs.front()) break;
            node->literal = Value(std::string(rhs.substr(1, rhs.size() - 2)));
        } else {
            // An unquoted literal is read with strtod, so text that is not a number becomes 0.
            node->literal = Value(std::strtod(std::string(rhs).c_str(), nullptr), 0);
        }
        return Expression(std::string(source), node, {node->field});
    }
    // UPPER( is matched regardless of case. For an empty source this test fails before back() is
    // reached.
    if (upper(s.substr(0, 6)) == "UPPER(" && s.back() == ')') {
        // Drops the six characters of UPPER( and the closing parenthesis, then trims, so UPPER(
        // name ) leaves name.
        s = trimmed(s.substr(6, s.size() - 7));
        node->upper = true;
    }
    if (!isIdent(s)) {
        if (error) *error = "unsupported expression";
        return std::nullopt;
    }
    node->field = Symbol(s);
    return Expression(std::string(source), node, {node->field});
}

// A missing resolver, or a field the resolver cannot find, yields the nil Value.
Value Expression::evaluate(const NameResolver* names) const {
    if (!names) return {};
    std::optional<Value> v = names->resolve(root_->field);
    if (!v) return {};
    if (root_->op.empty()) return root_->upper ? Value(upper(v->text())) : *v;
    int c = compareValues(*v, root_->literal);
    const std::string& op = root_->op;
    // Comparison results convert to a boolean Value. Both # and <> mean not equal, and the case
    // left at the end is <=.
    if (op == "=") return c == 0;
    if (op == "#" || op == "<>") return c != 0;
    if (op == ">") return c > 0;
    if (op == "<") return c < 0;
    if (op == ">=") return c >= 0;
    return c <= 0;
}

const std::vector<Symbol>& Expression::names() const { return names_; }

}  // namespace zaro::util
