// Recursive-descent parser of xBase expressions, emitting the stack-machine
// program of expression_program.h as it reads (no syntax tree).
//
// Precedence, from loosest to tightest:
//   .OR.   .AND.   .NOT. / !   comparisons (= == <> != # < <= > >= $)
//   + -    * / %   unary + -   ^ / ** (right-associative)   primaries
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "util/expression_program.h"
#include "util/text.h"

namespace zaro::util {
namespace {

// Token kinds. Power stands for both "^" and "**", and NotEqual stands for "<>", "!=" and "#", so
// the parser sees one kind for each operator.
enum class Tok {
    End, Number, String, DateLiteral, True, False, Identifier, Arrow,
    LParen, RParen, Comma, Plus, Minus, Star, Slash, Percent, Power,
    Equal, ExactEqual, NotEqual, Less, LessEqual, Greater, GreaterEqual, Dollar,
    And, Or, Not,
};

// text is a view into the source being lexed, not a separate string, so it stays valid only as
// long as that source does.
struct Token {
    Tok kind = Tok::End;
    std::string_view text;  // identifier, or string contents
    Value value;            // number or date literal
};

bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    // False with a reason on a character that starts no token.
    bool next(Token& t, std::string& error) {
        while (pos_ < s_.size() && isBlank(s_[pos_])) ++pos_;
        // The token is reset first, so once input runs out the result is a true return with kind
        // End.
        t = Token{};
        if (pos_ >= s_.size()) return true;
        const char c = s_[pos_];
        const char d = pos_ + 1 < s_.size() ? s_[pos_ + 1] : '\0';
        // ".5" lexes as a number. A "." followed by anything but a digit must start a dot word
        // such as .T. or .AND.
        if (isDigit(c) || (c == '.' && isDigit(d))) return number(t, error);
        if (c == '.') return dotWord(t, error);
        if (isIdentStart(c)) {
            const std::size_t start = pos_;
            while (pos_ < s_.size() && isIdentChar(s_[pos_])) ++pos_;
            t.kind = Tok::Identifier;
            t.text = s_.substr(start, pos_ - start);
            return true;
        }
        // A "[" string closes at "]", and a quoted string closes at the same quote character.
        // There is no escape, so the text ends at the first closing character.
        if (c == '"' || c == '\'' || c == '[') return string(c == '[' ? ']' : c, t, error);
        if (c == '{') return dateLiteral(t, error);
        // The first character is consumed before the switch, so take() below examines the
        // character after it.
        ++pos_;
        switch (c) {
            case '(': t.kind = Tok::LParen; return true;
            case ')': t.kind = Tok::RParen; return true;
            case ',': t.kind = Tok::Comma; return true;
            case '+': t.kind = Tok::Plus; return true;
            case '/': t.kind = Tok::Slash; return true;
            case '%': t.kind = Tok::Percent; return true;
            case '^': t.kind = Tok::Power; return true;
            case '$': t.kind = Tok::Dollar; return true;
            case '#': t.kind = Tok::NotEqual; return true;
            // "a->b" gives Identifier, Arrow, Identifier, while "a-b" gives Identifier, Minus,
            // Identifier.
            case '-': t.kind = take('>') ? Tok::Arrow : Tok::Minus; return true;
            case '*': t.kind = take('*') ? Tok::Power : Tok::Star; return true;
            case '=': t.kind = take('=') ? Tok::ExactEqual : Tok::Equal; return true;
            case '!': t.kind = take('=') ? Tok::NotEqual : Tok::Not; return true;
            case '<':
                // After "<", an "=" is tried first and then ">", so both "<=" and "<>" are
                // two-character tokens.
                t.kind = take('=') ? Tok::LessEqual : take('>') ? Tok::NotEqual : Tok::Less;
                return true;
            case '>': t.kind = take('=') ? Tok::GreaterEqual : Tok::Greater; return true;
            default: break;
        }
        error = "unexpected character";
        return false;
    }

private:
    bool take(char c) {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Digits with an optional "." and fraction; "1." is 1. A "." followed by
    // a letter is left alone: it begins an operator such as .AND.
    bool number(Token& t, std::string& error) {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
        // -1 marks "no dot seen"; 0 or more is the number of fraction digits.
        int decimals = -1;
        // In "1.AND.2" the dot is followed by a letter, so the number stops at "1" and ".AND." is
        // lexed next.
        if (pos_ < s_.size() && s_[pos_] == '.' &&
            !(pos_ + 1 < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_ + 1])))) {
            ++pos_;
            const std::size_t fracStart = pos_;
            while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
            decimals = static_cast<int>(pos_ - fracStart);
        }
        const char* first = s_.data() + start;
        const char* last = s_.data() + pos_;
        t.kind = Tok::Number;
        // Text without a dot is tried as an int64 first. If it overflows, for example twenty
        // digits, it falls through to the double path with 0 decimals.
        if (decimals < 0) {
            std::int64_t i = 0;
            const auto r = std::from_chars(first, last, i);
            if (r.ec == std::errc() && r.ptr == last) {
                t.value = Value(i);
                return true;
            }
        }
        double d = 0.0;
        const auto r = std::from_chars(first, last, d, std::chars_format::fixed);
        if (r.ec != std::errc() || !std::isfinite(d)) {
            error = "number out of range";
            return false;
        }
        // The decimal count is clamped to 0..15: "3.14159" keeps 5, "1." keeps 0, and an integer
        // that went through the double path gets 0.
        t.value = Value(d, decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals));
        return true;
    }

    // .T. .F. .Y. .N. .AND. .OR. .NOT., in any case.
    bool dotWord(Token& t, std::string& error) {
        // The limit of 4 between the dots admits words of at most three letters. ".AND." has close
        // - pos_ = 4 and ".T." has 2, so ".TRUE." is rejected here.
        const std::size_t close = s_.find('.', pos_ + 1);
        if (close != std::string_view::npos && close - pos_ <= 4) {
            // The word is compared in upper case against the table, which is what makes ".and."
            // and ".AND." equal.
            const std::string word = upper(s_.substr(pos_ + 1, close - pos_ - 1));
            static const std::pair<const char*, Tok> words[] = {
                {"T", Tok::True}, {"Y", Tok::True}, {"F", Tok::False}, {"N", Tok::False},
                {"AND", Tok::And}, {"OR", Tok::Or}, {"NOT", Tok::Not},
            };
            for (const auto& [w, kind] : words)
                if (word == w) {
                    t.kind = kind;
                    pos_ = close + 1;
                    return true;
                }
        }
        error = "unexpected \".\"";
        return false;
    }

    bool string(char quote, Token& t, std::string& error) {
        const std::size_t close = s_.find(quote, pos_ + 1);
        if (close == std::string_view::npos) {
            error = "unterminated text";
            return false;
        }
        t.kind = Tok::String;
        t.text = s_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        return true;
    }

    // {^yyyy-mm-dd} (also with "/"), or {} for the empty date.
    bool dateLiteral(Token& t, std::string& error) {
        // The reason is set before any check, so every early false return below carries "bad
        // date".
        const std::size_t close = s_.find('}', pos_);
        error = "bad date";
        if (close == std::string_view::npos) return false;
        const std::string_view body = trim(s_.substr(pos_ + 1, close - pos_ - 1));
        // The position moves past "}" even when the body then fails to parse.
        pos_ = close + 1;
        t.kind = Tok::DateLiteral;
        if (body.empty()) {
            t.value = Value(Date());
            return true;
        }
        if (body.front() != '^') return false;
        // Year, month and day are read in that order. Each must take at most four characters, and
        // either "-" or "/" may separate them, mixed.
        int parts[3] = {0, 0, 0};
        const char* p = body.data() + 1;
        const char* end = body.data() + body.size();
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                if (p == end || (*p != '-' && *p != '/')) return false;
                ++p;
            }
            const auto r = std::from_chars(p, end, parts[i]);
            if (r.ec != std::errc() || r.ptr - p > 4) return false;
            p = r.ptr;
        }
        // Any text after the third part rejects the literal, as does an empty result from
        // Date::fromYmd.
        const auto date = p == end ? Date::fromYmd(parts[0], parts[1], parts[2]) : std::nullopt;
        if (!date) return false;
        t.value = Value(*date);
        return true;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// This limit applies only to functions findFunction does not know, which are compiled as
// CallOutside.
constexpr int kMaxOutsideArgs = 255;

class Parser {
public:
    explicit Parser(std::string_view source) : lexer_(source) {}

    // The first advance primes tok_, because every parse routine reads the current token before it
    // consumes anything.
    bool parse(Expression::Program& program, std::string& error) {
        program_ = &program;
        if (!advance() || !expression()) {
            error = error_;
            return false;
        }
        // A leftover token after a complete expression fails, for example "1 2".
        if (tok_.kind != Tok::End) {
            error = error_.empty() ? "unexpected text after the expression" : error_;
            return false;
        }
        return true;
    }

private:
    // Counts nesting for the recursions that source text can drive deep.
    class DepthGuard {
    public:
        // depth_ is raised on construction and lowered on destruction, so it counts the guards
        // alive on the current recursion path. ok() is checked after the increment.
        explicit DepthGuard(Parser& p) : p_(p) { ++p_.depth_; }
        ~DepthGuard() { --p_.depth_; }
        bool ok() const {
            if (p_.depth_ <= Expression::kMaxDepth) return true;
            p_.error_ = "expression nested too deeply";
            return false;
        }

    private:
        Parser& p_;
    };

    bool advance() { return lexer_.next(tok_, error_); }
    // Only the first reason is kept, so the innermost failure is what gets reported.
    bool fail(const char* why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    bool expect(Tok kind, const char* why) { return tok_.kind == kind ? advance() : fail(why); }

    // The returned index lets a jump instruction be patched once its target is known.
    std::int32_t emit(Op op, std::int32_t arg = 0, std::uint16_t count = 0) {
        program_->code.push_back(Instruction{op, count, arg});
        return static_cast<std::int32_t>(program_->code.size() - 1);
    }
    // The target becomes the index of the next instruction to be emitted, that is, the one after
    // everything emitted so far.
    void patchToHere(std::int32_t at) {
        program_->code[static_cast<std::size_t>(at)].arg = static_cast<std::int32_t>(program_->code.size());
    }
    // stack_ tracks the evaluation stack depth at compile time. maxStack records its high-water
    // mark for the program.
    void push(int n = 1) {
        stack_ += n;
        if (stack_ > program_->maxStack) program_->maxStack = stack_;
    }
    void pushConstant(Value v) {
        program_->constants.push_back(std::move(v));
        emit(Op::Constant, static_cast<std::int32_t>(program_->constants.size() - 1));
        push();
    }

    // The position of symbol in list, added at the end the first time.
    static std::int32_t indexOf(std::vector<Symbol>& list, Symbol symbol) {
        std::size_t index = 0;
        while (index < list.size() && list[index] != symbol) ++index;
        if (index == list.size()) list.push_back(symbol);
        return static_cast<std::int32_t>(index);
    }

    // This is the entry for every complete subexpression: the whole source, a parenthesised group,
    // a call argument and each IIF part. The depth check here bounds that recursion.
    bool expression() {
        DepthGuard guard(*this);
        return guard.ok() && orExpr();
    }

    bool orExpr() {
        if (!andExpr()) return false;
        while (tok_.kind == Tok::Or) {
            // The jump is emitted after the left operand. stack_ drops by one so that, once the
            // right operand is pushed, the whole .OR. counts as a single value.
            const auto jump = emit(Op::OrElse);
            stack_ -= 1;
            if (!advance() || !andExpr()) return false;
            // The patch lands after MustBeLogical, so only the right operand passes through that
            // check. A short-circuited left operand skips it.
            emit(Op::MustBeLogical);
            patchToHere(jump);
        }
        return true;
    }

    bool andExpr() {
        if (!notExpr()) return false;
        while (tok_.kind == Tok::And) {
            // This mirrors orExpr with AndThen. For "A .AND. B .AND. C", each .AND. jumps past
            // only its own right operand.
            const auto jump = emit(Op::AndThen);
            stack_ -= 1;
            if (!advance() || !notExpr()) return false;
            emit(Op::MustBeLogical);
            patchToHere(jump);
        }
        return true;
    }

    bool notExpr() {
        // .NOT. binds looser than comparisons, so ".NOT. a = b" is .NOT.(a = b). Repeated ".NOT."
        // recurses, and the guard bounds it.
        if (tok_.kind != Tok::Not) return comparison();
        DepthGuard guard(*this);
        if (!guard.ok() || !advance() || !notExpr()) return false;
        emit(Op::Not);
        return true;
    }

    bool comparison() {
        if (!additive()) return false;
        // The loop makes comparisons left-associative: "a < b < c" compiles as (a < b) < c.
        for (;;) {
            Op op;
            switch (tok_.kind) {
                case Tok::Equal: op = Op::Equal; break;
                case Tok::ExactEqual: op = Op::ExactEqual; break;
                case Tok::NotEqual: op = Op::NotEqual; break;
                case Tok::Less: op = Op::Less; break;
                case Tok::LessEqual: op = Op::LessEqual; break;
                case Tok::Greater: op = Op::Greater; break;
                case Tok::GreaterEqual: op = Op::GreaterEqual; break;
                case Tok::Dollar: op = Op::Contains; break;
                default: return true;
            }
            // Each binary operator consumes two values and pushes one, hence the stack_ -= 1 after
            // emitting it.
            if (!advance() || !additive()) return false;
            emit(op);
            stack_ -= 1;
        }
    }

    bool additive() {
        if (!multiplicative()) return false;
        // Left-associative: "1-2-3" emits 1, 2, Subtract, 3, Subtract, which is (1-2)-3.
        while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
            const Op op = tok_.kind == Tok::Plus ? Op::Add : Op::Subtract;
            if (!advance() || !multiplicative()) return false;
            emit(op);
            stack_ -= 1;
        }
        return true;
    }

    bool multiplicative() {
        if (!unary()) return false;
        while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Percent) {
            const Op op = tok_.kind == Tok::Star ? Op::Multiply : tok_.kind == Tok::Slash ? Op::Divide : Op::Modulo;
            if (!advance() || !unary()) return false;
            emit(op);
            stack_ -= 1;
        }
        return true;
    }

    bool unary() {
        if (tok_.kind != Tok::Minus && tok_.kind != Tok::Plus) return power();
        // A unary "+" is not dropped; it compiles to Identity.
        const Op op = tok_.kind == Tok::Minus ? Op::Negate : Op::Identity;
        DepthGuard guard(*this);
        if (!guard.ok() || !advance() || !unary()) return false;
        emit(op);
        return true;
    }

    // -2^2 is -(2^2); 2^-1 and 2^3^2 = 2^(3^2) are allowed.
    bool power() {
        // The base is a primary while the exponent goes through unary(). So "2^3^2" emits 2, 3, 2,
        // Power, Power, which is 2^(3^2), and a sign in front of the base belongs to unary().
        if (!primary()) return false;
        if (tok_.kind != Tok::Power) return true;
        DepthGuard guard(*this);
        if (!guard.ok() || !advance() || !unary()) return false;
        emit(Op::Power);
        stack_ -= 1;
        return true;
    }

    bool primary() {
        switch (tok_.kind) {
            case Tok::Number:
            case Tok::DateLiteral: {
                // The value is moved out before advance() overwrites tok_.
                Value v = std::move(tok_.value);
                pushConstant(std::move(v));
                return advance();
            }
            case Tok::String:
                pushConstant(Value(tok_.text));
                return advance();
            case Tok::True:
            case Tok::False:
                // .T. and .Y. give true; .F. and .N. give false.
                pushConstant(Value(tok_.kind == Tok::True));
                return advance();
            case Tok::LParen:
                if (!advance() || !expression()) return false;
                // Parentheses only group; they emit no instruction.
                return expect(Tok::RParen, "\")\" expected");
            case Tok::Identifier: return nameOrCall();
            case Tok::End: return fail("unexpected end of the expression");
            default: return fail("operand expected");
        }
    }

    bool nameOrCall() {
        // name views the source text, so it survives the advance() below.
        std::string_view name = tok_.text;
        if (!advance()) return false;
        // Function names are upper-cased, so calls match in any case. Field names are recorded as
        // written.
        if (tok_.kind == Tok::LParen) return call(upper(name));
        // The alias is discarded, so "CUST->NAME" and "NAME" share one entry in names.
        if (tok_.kind == Tok::Arrow) {  // ALIAS->FIELD reads FIELD
            if (!advance()) return false;
            if (tok_.kind != Tok::Identifier) return fail("field name expected after \"->\"");
            name = tok_.text;
            if (!advance()) return false;
        }
        emit(Op::Name, indexOf(program_->names, Symbol(name)));
        push();
        return true;
    }

    bool call(const std::string& name) {
        if (!advance()) return false;  // past "("
        // IIF and IF are compiled as jumps instead of calls, before any function lookup.
        if (name == "IIF" || name == "IF") return conditional();
        const Function* f = findFunction(name);
        // An unknown function is accepted with 0 to kMaxOutsideArgs arguments.
        const int minArgs = f ? f->minArgs : 0;
        const int maxArgs = f ? f->maxArgs : kMaxOutsideArgs;
        DepthGuard guard(*this);
        if (!guard.ok()) return false;
        int count = 0;
        // "F()" leaves count at 0 and goes straight to the argument-count check.
        if (tok_.kind != Tok::RParen) {
            for (;;) {
                if (!expression()) return false;
                // Parsing stops as soon as the count passes maxArgs. With maxArgs 1, "F(a,b)"
                // reaches count 2 and is reported as a wrong count.
                if (++count > maxArgs) break;
                if (tok_.kind != Tok::Comma) break;
                if (!advance()) return false;
            }
        }
        if (count < minArgs || count > maxArgs) {
            error_ = "wrong count of arguments for " + name;
            return false;
        }
        if (!expect(Tok::RParen, "\")\" expected")) return false;
        if (f)
            emit(Op::Call, functionIndex(*f), static_cast<std::uint16_t>(count));
        else
            emit(Op::CallOutside, indexOf(program_->outsideFunctions, Symbol(name)), static_cast<std::uint16_t>(count));
        // The count argument values are replaced by one result.
        stack_ -= count;
        push();
        return true;
    }

    // IIF(condition, then, else): only the chosen branch is evaluated.
    bool conditional() {
        // Layout for IIF(c, a, b): c, JumpIfFalse to L1, a, Jump to L2, L1: b, L2. JumpIfFalse is
        // counted as popping the condition.
        DepthGuard guard(*this);
        if (!guard.ok() || !expression() || !expect(Tok::Comma, "\",\" expected in IIF")) return false;
        const auto toElse = emit(Op::JumpIfFalse);
        stack_ -= 1;
        // Both branches start from the same depth. stack_ is reset to base before the else branch,
        // because only one branch runs and each leaves one value.
        const int base = stack_;
        if (!expression() || !expect(Tok::Comma, "\",\" expected in IIF")) return false;
        const auto toEnd = emit(Op::Jump);
        patchToHere(toElse);
        stack_ = base;
        // A fourth argument, as in "IIF(c,a,b,d)", fails here because ")" is expected after the
        // else part.
        if (!expression() || !expect(Tok::RParen, "\")\" expected")) return false;
        patchToHere(toEnd);
        return true;
    }

    Lexer lexer_;
    Token tok_;
    // program_ is set by parse() and must be set before any emit.
    Expression::Program* program_ = nullptr;
    std::string error_;
    // depth_ is shared with DepthGuard, which adjusts it and checks it against
    // Expression::kMaxDepth.
    int depth_ = 0;
    // stack_ is the simulated run-time stack depth, used only to compute maxStack.
    int stack_ = 0;
};

// An expression that reads no names and calls only pure functions has the
// same value every time: it becomes that value, when it has one.
void foldConstant(std::shared_ptr<Expression::Program>& program, const Expression& e) {
    // Any name read, outside call or impure call leaves the program as compiled.
    for (const Instruction& in : program->code)
        if (in.op == Op::Name || in.op == Op::CallOutside || (in.op == Op::Call && !functionAt(in.arg).pure))
            return;
    // e holds the same Program object through its shared pointer. Evaluating it runs the unfolded
    // code, and the rewrite below changes what e will run afterwards.
    Value v = e.evaluate();
    // A nil result leaves the program unfolded.
    if (v.isNil()) return;
    // The folded program is a single Constant instruction with index 0, needing one stack slot.
    program->code = {Instruction{Op::Constant, 0, 0}};
    program->constants = {std::move(v)};
    program->maxStack = 1;
}

}  // namespace

// Evaluation starts with the full interpreter. The bound compile may switch run_ to a numeric
// routine.
Expression::Expression(std::string source, std::shared_ptr<const Program> program)
    : source_(std::move(source)), program_(std::move(program)), run_(&Bound::evaluateInFull) {}

std::optional<Expression> Expression::compile(std::string_view source, std::string* error) {
    std::string why;
    // The length is checked before any lexing, so a long source is rejected without parsing.
    if (source.size() > kMaxSourceLength) {
        why = "expression too long";
    } else {
        auto program = std::make_shared<Program>();
        Parser parser(source);
        if (parser.parse(*program, why)) {
            Expression e(std::string(source), program);
            // Folding runs before markNumeric, so the numeric marking sees the final code.
            foldConstant(program, e);
            markNumeric(*program);
            return e;
        }
    }
    // A failure that left no reason is reported as "syntax error".
    if (error) *error = why.empty() ? "syntax error" : why;
    return std::nullopt;
}

std::optional<Expression> Expression::compile(std::string_view source, const NameResolver& names,
                                              std::string* error) {
    // The source is compiled as usual first. A failure is returned unchanged, with error already
    // filled.
    auto e = compile(source, error);
    if (!e) return e;
    e->boundTo_ = &names;
    e->slots_.reserve(e->program_->names.size());
    // There is one slot per entry of names, in the same order, so Name arg i maps to slots_[i].
    for (Symbol name : e->program_->names) e->slots_.push_back(names.slot(name));
    const Program& p = *e->program_;
    // The numeric routine is built only for a numeric program that reads at least one name. A
    // folded constant has no names, so it keeps the full interpreter.
    if (p.numeric && !p.names.empty()) {
        e->bound_ = std::make_shared<const Bound>(numericSteps(p, e->slots_));
        e->run_ = e->bound_->routine;
    }
    return e;
}

// The names are in first-appearance order, with no duplicates.
const std::vector<Symbol>& Expression::names() const { return program_->names; }

}  // namespace zaro::util
