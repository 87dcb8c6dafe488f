/*
 * Tests for compiling and evaluating expressions: each case compiles a source text with
 * Expression::compile and evaluates it, mostly through eval, with or without a NameResolver.
 * Record supplies named values and a few table functions and counts its lookups. Slots extends it
 * by binding TOTAL to a slot, so a formula compiled against it reads that member at each
 * evaluation. Before each test the fixture sets the separators and the date format, under a
 * SettingsGuard. A compile failure gives an empty optional and a non-empty error text, while a
 * failure at run time gives a nil Value.
 */
#include "util/expression.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "support/settings_guard.h"
#include "util/settings.h"

using namespace zaro::util;

namespace {

// A record of named values, as a table would resolve its fields.
class Record : public NameResolver {
public:
    // Each pair is stored under Symbol(name), so a repeated name keeps only its last value.
    Record(std::initializer_list<std::pair<const char*, Value>> fields) {
        for (const auto& [name, value] : fields) fields_[Symbol(name)] = value;
    }
    // Counts every call, found or not, so tests can tell how many names reached the resolver. An
    // unknown name gives nullopt, which makes the evaluation nil.
    std::optional<Value> resolve(Symbol name) const override {
        ++lookups;
        const auto it = fields_.find(name);
        if (it == fields_.end()) return std::nullopt;
        return it->second;
    }
    // A table's own functions.
    std::optional<Value> callFunction(Symbol name, std::span<const Value> args) const override {
        // Only RECNO and DELETED called with no arguments succeed here.
        if (name == Symbol("RECNO") && args.empty()) return Value(7);
        if (name == Symbol("DELETED") && args.empty()) return Value(false);
        // FAILS gives a present but nil Value: the function exists and fails, unlike nullopt,
        // which means it is not known at all.
        if (name == Symbol("FAILS")) return Value();
        return std::nullopt;
    }
    mutable int lookups = 0;

private:
    std::map<Symbol, Value> fields_;
};

// A compile failure is reported as a test failure with the error text, so a case that expects nil
// must compile and fail only at run time.
Value eval(std::string_view source, const NameResolver* names = nullptr) {
    std::string error;
    const auto e = Expression::compile(source, &error);
    EXPECT_TRUE(e.has_value()) << source << ": " << error;
    // With names left null, every name and every function that is not built in fails.
    return e ? e->evaluate(names) : Value();
}

// Only for dates that exist, since the optional from fromYmd is dereferenced without a check.
Date ymd(int y, int m, int d) { return *Date::fromYmd(y, m, d); }

// Sets the process-wide separators and date format of the calculator for
// the duration of a test.
class ExpressionTest : public ::testing::Test {
protected:
    zaro::testsupport::SettingsGuard settings_;
    void SetUp() override {
        setSeparators({'.', ','});
        // DTOC and CTOD follow this format, so 9 March 2024 is written and read as 09/03/2024.
        setDateFormat("DD/MM/YYYY");
    }
};

}  // namespace

// Value(x, d) pairs a number with its count of decimals: exact integer operands give an integer,
// and a division gives 2 decimals when the quotient is not whole (10/4 is 2.5 with 2, 12/4 is 3).
TEST_F(ExpressionTest, ArithmeticFollowsPrecedenceAndKeepsIntegersExact) {
    struct Case {
        const char* source;
        Value expected;
    } cases[] = {
        {"2*(3+4)", Value(14)},
        {"2+3*4", Value(14)},
        {"10-4-3", Value(3)},        // left to right
        {"100/8/5", Value(2.5, 2)},  // (100/8)/5
        {"-2^2", Value(-4)},         // the power binds tighter than unary minus
        {"2^3^2", Value(512)},       // and to the right
        {"2**-1", Value(0.5, 2)},
        {"--3", Value(3)},
        {"+4 - -1", Value(5)},
        {"7%3", Value(1)},
        {"(100*1.16)-MAX(100,12.5)", Value(16.0, 2)},
        {"1.5+1.25", Value(2.75, 2)},
        {"10/4", Value(2.5, 2)},
        {"12/4", Value(3)},
        {".5*2", Value(1.0, 1)},
        {"1.", Value(1.0, 0)},
        {"9223372036854775807+1", Value(9223372036854775808.0, 0)},  // overflow goes to floating point
        {"99999999999999999999", Value(1e20, 0)},
    };
    for (const auto& c : cases) {
        const Value v = eval(c.source);
        EXPECT_EQ(v, c.expected) << c.source;
        // Even results pushed to floating point by overflow keep the type letter N.
        EXPECT_EQ(v.typeLetter(), 'N') << c.source;
    }
    // Integer operands keep the integer form, not an equal floating-point number.
    EXPECT_TRUE(eval("2*(3+4)").isInteger());
    // Sums and products of decimals are exact decimals, not binary neighbours.
    EXPECT_EQ(eval("100*1.16").number(), 116.0);
    // Compared with ==, so the sum must be the double nearest 0.3, not the binary sum
    // 0.30000000000000004.
    EXPECT_EQ(eval("0.1+0.2").number(), 0.3);
    EXPECT_EQ(eval("0.1+0.2 = 0.3"), Value(true));
    EXPECT_EQ(eval("1.1*1.1").number(), 1.21);
    EXPECT_EQ(eval("MOD(5.3, 1)").number(), 0.3);
    // A remainder of exact decimals is exact too: a multiple of the divisor
    // leaves 0, not the divisor (fmod of their binary neighbours would).
    EXPECT_EQ(eval("100%0.2").number(), 0.0);
    EXPECT_EQ(eval("1%0.1").number(), 0.0);
    EXPECT_EQ(eval("MOD(0.3, 0.1)").number(), 0.0);
    // floor(-1/0.3) is -4, and -1 - (-4 * 0.3) gives 0.2.
    EXPECT_EQ(eval("-1%0.3").number(), 0.2);  // the sign of the divisor
    // floor(7.3/-2) is -4, and 7.3 - (-4 * -2) gives -0.7.
    EXPECT_EQ(eval("7.3%-2").number(), -0.7);
    // A quotient keeps all its digits through later arithmetic.
    EXPECT_DOUBLE_EQ(eval("(1/3)*0.001").number(), 1.0 / 3.0 * 0.001);
    // 1.16 has 2 decimals and 100 has none: the product reports 2.
    EXPECT_EQ(eval("1.16*100").decimals(), 2);
    EXPECT_EQ(eval("1.5+1.25").decimals(), 2);
}

// For texts, = is true when the left begins with the right, so an empty right always matches; ==
// is exact, and <> is the negation of =. $ asks whether the left is found in the right, and an
// empty left is never found.
TEST_F(ExpressionTest, ComparisonsAndLogicalOperators) {
    struct Case {
        const char* source;
        bool expected;
    } cases[] = {
        {"1 < 2", true},
        {"2 <= 2.0", true},
        {"3 > 4", false},
        {"3 >= 4", false},
        {"1 = 1.0", true},
        {"1 <> 2", true},
        {"1 != 1", false},
        {"1 # 2", true},
        {"'abc' = 'ab'", true},    // the left text begins with the right one
        {"'ab' = 'abc'", false},
        {"'abc' = ''", true},
        {"'abc' == 'ab'", false},  // exact
        {"'abc' == 'abc'", true},
        {"'abc' <> 'ab'", false},
        {"'b' > 'a'", true},
        {"'\xE9' > 'z'", true},  // bytes compare unsigned: é after z
        {"'bc' $ 'abcd'", true},
        {"'x' $ 'abcd'", false},
        {"'' $ 'abcd'", false},
        {"{^2024-03-01} > {^2024-02-29}", true},
        {".T. .AND. .F.", false},
        {".t. .or. .f.", true},
        {".NOT. .F.", true},
        {"!(1 > 2)", true},
        {"1 < 2 .AND. 2 < 3 .OR. .F.", true},
        {".F. .AND. .T. .OR. .T.", true},  // .AND. binds tighter than .OR.
        {".NOT. 1 = 2", true},             // .NOT. is looser than comparisons
        {".Y. = .T.", true},
    };
    // Compared with Value(bool), so a nil from a failed evaluation fails the case too.
    for (const auto& c : cases) EXPECT_EQ(eval(c.source), Value(c.expected)) << c.source;
}

TEST_F(ExpressionTest, LogicalOperatorsAndIifEvaluateOnlyWhatTheyNeed) {
    // The skipped side would fail (division by zero, unknown name).
    EXPECT_EQ(eval(".F. .AND. 1/0 > 1"), Value(false));
    // NOSUCH is unknown and there is no resolver, yet .T. decides the .OR. first.
    EXPECT_EQ(eval(".T. .OR. NOSUCH"), Value(true));
    EXPECT_EQ(eval("IIF(1 > 0, 10, 1/0)"), Value(10));
    EXPECT_EQ(eval("IIF(1 < 0, 1/0, 'no')"), Value("no"));
    // IF is accepted in the same three-argument form as IIF.
    EXPECT_EQ(eval("IF(.F., 1, IIF(.T., 2, 3))"), Value(2));
    // The IIF is an operand like any other: 1 + 2 * 2 gives 5.
    EXPECT_EQ(eval("1 + IIF(.T., 2, 3) * 2"), Value(5));
    // The evaluated side still has to be logical.
    EXPECT_TRUE(eval(".T. .AND. 1").isNil());
    // The left side is evaluated first and is not logical, so the .T. on the right does not save
    // it.
    EXPECT_TRUE(eval("1 .OR. .T.").isNil());
    // A numeric condition is not taken as true: the whole IIF is nil.
    EXPECT_TRUE(eval("IIF(1, 2, 3)").isNil());
}

// Brackets delimit texts as quotes do. Subtracting texts moves the left text's trailing blanks to
// the end. A date plus a number adds days, and 2024 is a leap year: 28 February plus 2 is 1 March.
// A date minus a date counts days, 366 across 29 February 2024. The empty date {} stays empty when
// days are added.
TEST_F(ExpressionTest, TextsAndDates) {
    struct Case {
        const char* source;
        Value expected;
    } cases[] = {
        {"\"ab\" + 'cd' + [ef]", Value("abcdef")},
        {"'ab  ' - 'cd'", Value("abcd  ")},  // trailing blanks move to the end
        {"{^2024-02-28} + 2", Value(ymd(2024, 3, 1))},
        {"3 + {^2024-02-28}", Value(ymd(2024, 3, 2))},
        {"{^2024/03/01} - 1", Value(ymd(2024, 2, 29))},
        {"{^2024-03-01} - {^2023-03-01}", Value(366)},
        {"{} + 5", Value(Date())},
        {"\"it's\"", Value("it's")},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.source), c.expected) << c.source;
    // Doubled quotes are no escape: the text 'it' ends and the rest cannot be parsed.
    EXPECT_FALSE(Expression::compile("'it''s'"));  // a quote ends the text
}

// A numeric result keeps the form of its operands or winner: MAX(100, 12.5) is the integer 100.
// ROUND with negative places rounds to tens or hundreds, 1250 to 1300, and its decimals stop at 15
// even when 40 are asked for. MOD takes the divisor's sign: -7 is -3*3 + 2. SUBSTR treats start 0
// as 1, counts a negative start from the end, and gives empty text past the end or for a negative
// length. STR fills its width with asterisks when the number does not fit. CHR(321) gives A, since
// 321 - 256 is 65. DOW gives 7 for a Saturday.
TEST_F(ExpressionTest, FunctionsFollowXbaseMeanings) {
    struct Case {
        const char* source;
        Value expected;
    } cases[] = {
        {"ABS(-3)", Value(3)},
        {"ABS(-2.5)", Value(2.5, 1)},
        {"INT(-7.9)", Value(-7)},
        {"INT(7.9)", Value(7)},
        {"ROUND(2.675, 2)", Value(2.68, 2)},  // halves away from zero on the decimal text
        {"ROUND(-2.5, 0)", Value(-3)},
        {"ROUND(1250, -2)", Value(1300)},
        {"ROUND(1.23456, 40)", Value(1.23456, 15)},
        {"MAX(100, 12.5)", Value(100)},
        {"MIN(3, 1.5, 2)", Value(1.5, 1)},
        {"MAX('abc', 'abd')", Value("abd")},
        {"MIN({^2024-01-02}, {^2023-05-06})", Value(ymd(2023, 5, 6))},
        {"SQRT(16)", Value(4.0, 2)},
        {"EXP(0)", Value(1.0, 2)},
        {"LOG(1)", Value(0.0, 2)},
        {"MOD(7, 3)", Value(1)},
        {"MOD(-7, 3)", Value(2)},  // the sign of the divisor
        {"MOD(7, -3)", Value(-2)},
        {"MOD(7.5, 2)", Value(1.5, 1)},
        {"CEILING(1.2)", Value(2)},
        {"FLOOR(-1.2)", Value(-2)},
        {"UPPER('a\xF1o')", Value("A\xD1O")},
        {"LOWER('ABC')", Value("abc")},
        {"TRIM('  a  ')", Value("  a")},
        {"RTRIM('a  ')", Value("a")},
        {"LTRIM('  a ')", Value("a ")},
        {"ALLTRIM('  a b  ')", Value("a b")},
        {"SUBSTR('hello', 2, 3)", Value("ell")},
        {"SUBSTR('hello', 4)", Value("lo")},
        {"SUBSTR('hello', 0, 2)", Value("he")},
        {"SUBSTR('hello', -3)", Value("llo")},
        {"SUBSTR('hello', 9)", Value("")},
        {"SUBSTR('hello', 2, -1)", Value("")},
        {"LEFT('hello', 2)", Value("he")},
        {"LEFT('hello', 99)", Value("hello")},
        {"RIGHT('hello', 3)", Value("llo")},
        {"RIGHT('hello', -3)", Value("")},
        {"STR(12.5)", Value("      12.5")},  // width 10, the decimals of the number
        {"STR(42)", Value("        42")},
        {"STR(3.14159, 6, 2)", Value("  3.14")},
        {"STR(2.5, 3)", Value("  3")},
        {"STR(123456, 3)", Value("***")},
        {"STR(-1.5, 5, 1)", Value(" -1.5")},
        {"STRZERO(42, 5)", Value("00042")},
        {"STRZERO(-4.5, 6, 1)", Value("-004.5")},
        {"VAL('12.50')", Value(12.5, 2)},
        {"VAL('  -7')", Value(-7)},
        {"VAL('abc')", Value(0)},
        {"LEN('hello')", Value(5)},
        {"LEN('')", Value(0)},
        {"SPACE(3)", Value("   ")},
        {"SPACE(-3)", Value("")},
        {"REPLICATE('ab', 3)", Value("ababab")},
        {"PADR('ab', 4)", Value("ab  ")},
        {"PADL('ab', 4, '*')", Value("**ab")},
        {"PADC('ab', 5)", Value(" ab  ")},
        {"PADR('abcdef', 3)", Value("abc")},
        {"PADL(42, 4)", Value("  42")},
        {"AT('l', 'hello')", Value(3)},
        {"AT('z', 'hello')", Value(0)},
        {"CHR(65) + CHR(321)", Value("AA")},
        {"ASC('A')", Value(65)},
        {"DTOS({^2024-03-09})", Value("20240309")},
        {"DTOC({^2024-03-09})", Value("09/03/2024")},
        {"CTOD('09/03/2024')", Value(ymd(2024, 3, 9))},
        {"STOD('20240309')", Value(ymd(2024, 3, 9))},
        {"YEAR({^2024-03-09})", Value(2024)},
        {"MONTH({^2024-03-09})", Value(3)},
        {"DAY({^2024-03-09})", Value(9)},
        {"DOW({^2024-03-09})", Value(7)},  // a Saturday
        {"DATE() - DATE()", Value(0)},
        {"EMPTY('  ')", Value(true)},
        {"EMPTY(0.0)", Value(true)},
        {"EMPTY({})", Value(true)},
        {"EMPTY(.F.)", Value(true)},
        {"EMPTY('x')", Value(false)},
        {"abs(-1) + Abs(-1)", Value(2)},  // function names in any case
    };
    for (const auto& c : cases) {
        const Value v = eval(c.source);
        EXPECT_EQ(v, c.expected) << c.source;
        // The type letter is checked apart from the value, so a text and a number cannot pass for
        // each other.
        EXPECT_EQ(v.typeLetter(), c.expected.typeLetter()) << c.source;
    }
    // The result carries the requested count of places, 2, as its decimals.
    EXPECT_EQ(eval("ROUND(2.675, 2)").decimals(), 2);
}

// Each source compiles but fails at run time. Dates cannot pass 31 December 9999 or go before 1
// January 0001. EXP(1000) and 10^400 are beyond double. A text result has a length limit: 80000
// characters fail here, while TextsUpToTheLimitAreBuilt builds 65536.
TEST_F(ExpressionTest, RunTimeFailuresGiveNil) {
    const char* failures[] = {
        "1/0",
        "1 % 0",
        "MOD(5, 0)",
        "1.5/0",
        "'a' + 1",
        "1 + 'a'",
        "'a' * 2",
        "-'a'",
        "+'a'",
        ".NOT. 1",
        "1 = 'a'",
        "1 < .T.",
        "{^2024-01-01} + 'x'",
        "{^9999-12-31} + 1",  // beyond the calendar
        "{^0001-01-01} - 1",
        "{^2024-01-01} + 1000000000000000",
        "SQRT(-1)",
        "LOG(0)",
        "EXP(1000)",
        "10^400",
        "UPPER(1)",
        "LEN(5)",
        "SUBSTR(1, 1)",
        "STR('a')",
        "STR(1, 0)",
        "STR(1, 100000)",
        "SPACE(99999999999)",
        "REPLICATE('ab', 40000)",
        "SPACE(40000) + SPACE(40000)",
        "PADR('a', 70000)",
        "MAX(1, 'a')",
        "YEAR('x')",
        "X + 1",
        "FIELD->X",
    };
    for (const char* source : failures) EXPECT_TRUE(eval(source).isNil()) << source;
}

// Names are matched without regard to case, and an alias before -> is dropped: Clientes->Nombre
// reads NOMBRE, and 'Ana  ' - '!' gives 'Ana!  '.
TEST_F(ExpressionTest, NamesAreResolvedCaseInsensitivelyAndThroughAliases) {
    const Record record{{"TOTAL", Value(100)}, {"NOMBRE", Value("Ana  ")}, {"ALTA", Value(ymd(2024, 1, 31))}};
    EXPECT_EQ(eval("total * 1.16", &record), Value(116.0, 2));
    EXPECT_EQ(eval("Clientes->Nombre - '!'", &record), Value("Ana!  "));
    EXPECT_EQ(eval("DTOS(ALTA + 1)", &record), Value("20240201"));
    // One unknown name makes the whole result nil.
    EXPECT_TRUE(eval("TOTAL + PRECIO", &record).isNil());  // PRECIO unknown
    EXPECT_TRUE(eval("TOTAL").isNil());                    // no resolver: nothing is known

    const auto e = Expression::compile("UPPER(c->nombre) + STR(Total) + DTOS(alta) + nombre");
    ASSERT_TRUE(e);
    // NOMBRE appears twice, with and without an alias, but is listed once, upper-cased; the
    // functions UPPER, STR and DTOS are not names.
    ASSERT_EQ(e->names().size(), 3u);  // each name once, in order
    EXPECT_EQ(e->names()[0], Symbol("NOMBRE"));
    EXPECT_EQ(e->names()[1], Symbol("TOTAL"));
    EXPECT_EQ(e->names()[2], Symbol("ALTA"));
}

// The resolver hands over decimals of -3 and 1 << 30. A product then reports 15 decimals, as
// ROUND(1.23456, 40) does, and A + 1 reports 0.
TEST_F(ExpressionTest, NumbersWithOutlandishDecimalsFromNamesStillCompute) {
    const Record record{{"A", Value(1.5, -3)}, {"B", Value(2.25, 1 << 30)}};
    EXPECT_EQ(eval("A * B * B", &record), Value(1.5 * 2.25 * 2.25, 15));
    EXPECT_EQ(eval("A + 1", &record), Value(2.5, 0));
    // STR's default width of 10 cannot hold B's decimals, so it is all asterisks.
    EXPECT_EQ(eval("STR(B)", &record), Value("**********"));
    EXPECT_EQ(eval("STR(A, 5, 1)", &record), Value("  1.5"));
}

// A function that is not built in goes to callFunction with its name upper-cased, so recno()
// reaches RECNO. !DELETED() is .T., and 7 + 100 = 107 > 100.
TEST_F(ExpressionTest, FunctionsThatAreNotBuiltInAreLeftToTheResolver) {
    const Record record{{"TOTAL", Value(100)}};
    EXPECT_EQ(eval("!DELETED() .AND. RECNO() + TOTAL > 100", &record), Value(true));
    EXPECT_EQ(eval("STR(recno(), 3)", &record), Value("  7"));
    EXPECT_TRUE(eval("NOSUCH(1)", &record).isNil());  // the resolver does not have it
    EXPECT_TRUE(eval("FAILS()", &record).isNil());    // it has it, and it fails
    EXPECT_TRUE(eval("RECNO()").isNil());             // no resolver at all
    const auto e = Expression::compile("RECNO(TOTAL, 'x', 1+2)");
    ASSERT_TRUE(e);
    // Arguments of a resolver function are scanned for names like any others, while the function's
    // own name is not listed.
    EXPECT_EQ(e->names(), std::vector<Symbol>{Symbol("TOTAL")});
}

TEST_F(ExpressionTest, CompiledOnceEvaluatedManyTimes) {
    const auto e = Expression::compile("IIF(TOTAL > 50, TOTAL * 2, -TOTAL)");
    ASSERT_TRUE(e);
    // At 51 the IIF doubles to 102; at 0 it negates to 0.
    for (int total : {10, 60, 51, 0}) {
        const Record record{{"TOTAL", Value(total)}};
        EXPECT_EQ(e->evaluate(&record), Value(total > 50 ? total * 2 : -total)) << total;
    }
    // source() gives back the text exactly as it was compiled.
    EXPECT_EQ(e->source(), "IIF(TOTAL > 50, TOTAL * 2, -TOTAL)");
}

// Among these, ABS() and MAX(1) fail on their count of arguments, {^2024-02-30} is not a calendar
// date, a date without ^ is not accepted, and 1e400 is beyond double at compile time, while
// 99999999999999999999 compiles to 1e20.
TEST_F(ExpressionTest, SyntaxErrorsDoNotCompile) {
    const char* errors[] = {
        "",          "   ",        "2*",        "(1",          "1)",         "1 2",
        "1 +* 2",    "'abc",       "[abc",      "ABS()",       "ABS(1, 2)",
        "MAX(1)",    "IIF(.T., 1)", "IIF(.T.,1,2,3)", "a->",    "a->1",       "{^2024-02-30}",
        "{2024-01-01}", "{^2024-01-01", ".X.",   "1 .AND",      "@",          "1..2",
        "SUBSTR('a',)", "f(",      "1e400",
    };
    for (const char* source : errors) {
        std::string error;
        EXPECT_FALSE(Expression::compile(source, &error)) << source;
        EXPECT_FALSE(error.empty()) << source;
    }
    std::string error;
    EXPECT_FALSE(Expression::compile("SUBSTR('a')", &error));
    // The error text for a wrong count of arguments names the function.
    EXPECT_EQ(error, "wrong count of arguments for SUBSTR");
}

// Each source nests 100000 or 20000 deep. The power chain nests too, since ^ groups to the right
// (2^3^2 is 512), so 1^1^...^1 is 20000 levels deep.
TEST_F(ExpressionTest, DeepNestingAndHugeInputFailWithoutCrashing) {
    const int deep = 100000;
    for (const std::string& source : {
             std::string(deep, '(') + "1" + std::string(deep, ')'),
             std::string(deep, '-') + "1",
             std::string(deep, '!') + ".T.",
             [] {
                 std::string s;
                 for (int i = 0; i < 20000; ++i) s += "ABS(";
                 return s + "1" + std::string(20000, ')');
             }(),
             [] {
                 std::string s = "1";
                 for (int i = 0; i < 20000; ++i) s += "^1";
                 return s;
             }(),
         }) {
        std::string error;
        // Only the first 20 characters are printed, to keep failure messages short.
        EXPECT_FALSE(Expression::compile(source, &error)) << source.substr(0, 20);
        EXPECT_FALSE(error.empty());
    }
    // Nesting within the limit works.
    const std::string nested = std::string(150, '(') + "1" + std::string(150, ')');
    EXPECT_EQ(eval(nested), Value(1));

    // Long flat input within the size limit compiles and evaluates...
    std::string sum = "0";
    while (sum.size() < Expression::kMaxSourceLength - 2) sum += "+1";
    // Every +1 adds two characters after the leading 0, so (size - 1) / 2 is their count and the
    // total.
    EXPECT_EQ(eval(sum), Value(static_cast<int>((sum.size() - 1) / 2)));
    // ...and one character more than the limit does not compile.
    std::string error;
    EXPECT_FALSE(Expression::compile(std::string(Expression::kMaxSourceLength + 1, '1'), &error));
    EXPECT_EQ(error, "expression too long");
}

TEST_F(ExpressionTest, TextsUpToTheLimitAreBuilt) {
    // 30000 blanks plus 15000 pairs make 60000 characters, below the limit that rejects 80000.
    EXPECT_EQ(eval("LEN(SPACE(30000) + REPLICATE('ab', 15000))"), Value(60000));
    EXPECT_EQ(eval("LEN(PADL('', 65536))"), Value(65536));
}

TEST_F(ExpressionTest, ManyArgumentsUseTheStackBeyondTheInlineBuffer) {
    std::string source = "MAX(";
    for (int i = 1; i <= 200; ++i) source += std::to_string(i) + (i < 200 ? "," : ")");
    // Evaluated with 200 argument values, the largest being 200.
    EXPECT_EQ(eval(source), Value(200));
}

namespace {

// Keeps TOTAL in a slot, as a variable would; other names are only resolved.
class Slots : public Record {
public:
    // RATE is an ordinary field with 2 decimals; TOTAL lives in the member total.
    Slots() : Record{{"RATE", Value(1.16, 2)}} {}
    // Compiling against this resolver binds TOTAL to the address of total, so each evaluation
    // reads its current value; other names get no slot and are resolved at evaluation.
    const Value* slot(Symbol name) const override { return name == Symbol("TOTAL") ? &total : nullptr; }
    // TOTAL is answered here without reaching Record::resolve, so lookups counts only other names.
    std::optional<Value> resolve(Symbol name) const override {
        if (name == Symbol("TOTAL")) return total;
        return Record::resolve(name);
    }
    Value total{100};
};

}  // namespace

TEST_F(ExpressionTest, BoundNamesAreReadFromTheirSlots) {
    Slots names;
    // Compiled against names, so TOTAL is bound to its slot.
    const auto e = Expression::compile("TOTAL * RATE - MAX(TOTAL, 12.5)", names);
    ASSERT_TRUE(e);
    names.lookups = 0;
    // 100 * 1.16 - MAX(100, 12.5) = 116 - 100 = 16, with 2 decimals.
    EXPECT_EQ(e->evaluate(&names), Value(16.0, 2));
    EXPECT_EQ(names.lookups, 1);  // RATE only: TOTAL comes from its slot
    names.total = Value(0.1, 1);  // a change of the slot is seen at the next evaluation
    // 0.1 * 1.16 = 0.116, and 0.116 - MAX(0.1, 12.5) = -12.384, with 3 decimals.
    EXPECT_EQ(e->evaluate(&names), Value(-12.384, 3));
    names.total = Value();  // nil: the evaluation fails
    EXPECT_TRUE(e->evaluate(&names).isNil());
    names.total = Value("ab");  // not a number: evaluated on Values, and failing as text * number does
    EXPECT_TRUE(e->evaluate(&names).isNil());

    // Another resolver is asked, not the slots bound to the first.
    const Record other{{"TOTAL", Value(10)}, {"RATE", Value(2)}};
    // 10 * 2 - MAX(10, 12.5) = 20 - 12.5 = 7.5, with 1 decimal.
    EXPECT_EQ(e->evaluate(&other), Value(7.5, 1));
    // With no resolver at all the result is nil.
    EXPECT_TRUE(e->evaluate().isNil());
}

TEST_F(ExpressionTest, ArithmeticOnNamesFallsBackToValuesForTexts) {
    Slots names;
    const auto e = Expression::compile("TOTAL + TOTAL", names);
    ASSERT_TRUE(e);
    // Two integer 100s give the integer 200.
    EXPECT_EQ(e->evaluate(&names), Value(std::int64_t{200}));
    names.total = Value("ab ");
    // Two texts concatenate, blanks kept.
    EXPECT_EQ(e->evaluate(&names), Value("ab ab "));
    names.total = Value(0.1, 1);
    // 0.1 + 0.1 gives exactly 0.2 with 1 decimal.
    EXPECT_EQ(e->evaluate(&names), Value(0.2, 1));
}

// Three formulas share one slot, so each change of total is seen by all three. The product's
// decimals add up those of its operands (2 + 2 = 4 for the third-of-one case), and the sum keeps
// the larger count.
TEST_F(ExpressionTest, FormulaOnABoundNameKeepsExactDecimalsAndSeesEachChange) {
    Slots names;
    const auto times = Expression::compile("TOTAL * 1.16", names);
    const auto plus = Expression::compile("TOTAL + 0.2", names);
    const auto over = Expression::compile("TOTAL / 0", names);
    ASSERT_TRUE(times && plus && over);
    struct Case {
        Value total;
        Value times, plus;
    } cases[] = {
        {Value(100), Value(116.0, 2), Value(100.2, 1)},
        {Value(0.1, 1), Value(0.116, 3), Value(0.3, 1)},  // exact decimals, not binary neighbours
        {Value(-7), Value(-8.12, 2), Value(-6.8, 1)},
        {Value(std::int64_t{9'000'000'000'000'000}), Value(1.044e16, 2), Value(9e15 + 0.2, 1)},  // beyond the exact range
        {Value(1.0 / 3.0, 2), Value(1.0 / 3.0 * 1.16, 4), Value(1.0 / 3.0 + 0.2, 2)},         // not an exact decimal
        {Value(), Value(), Value()},
        {Value("ab"), Value(), Value()},  // text: run on Values, and failing as text * number does
    };
    for (const auto& c : cases) {
        names.total = c.total;
        const Value t = times->evaluate(&names);
        const Value p = plus->evaluate(&names);
        EXPECT_EQ(t, c.times) << c.total.number();
        EXPECT_EQ(t.decimals(), c.times.decimals()) << c.total.number();
        EXPECT_EQ(p, c.plus) << c.total.number();
        // Division by zero is nil whatever TOTAL holds.
        EXPECT_TRUE(over->evaluate(&names).isNil());
    }
    names.total = Value(100);
    EXPECT_EQ(times->evaluate(&names).number(), 116.0);
    names.total = Value(std::numeric_limits<std::int64_t>::max());  // integer overflow goes to floating point
    // int64 max plus 0.2 cannot stay an integer and goes to floating point with 1 decimal.
    EXPECT_EQ(plus->evaluate(&names), Value(9223372036854775807.0 + 0.2, 1));
    names.total = Value("ab ");
    // Compiled while TOTAL holds text, giving 'ab ' + 'x' = 'ab x'.
    const auto concatenated = Expression::compile("TOTAL + 'x'", names);
    ASSERT_TRUE(concatenated);
    EXPECT_EQ(concatenated->evaluate(&names), Value("ab x"));
}

// On a tie the first argument wins: MAX(TOTAL, 100) with TOTAL 100.0 returns TOTAL and its 2
// decimals, while MAX(100, TOTAL) returns the integer constant.
TEST_F(ExpressionTest, MaxAndMinOfANameAndAConstantKeepTheFirstOnATie) {
    Slots names;
    const auto max = Expression::compile("MAX(TOTAL, 100)", names);
    const auto min = Expression::compile("MIN(TOTAL, 12.5)", names);
    const auto maxFirst = Expression::compile("MAX(100, TOTAL)", names);
    ASSERT_TRUE(max && min && maxFirst);
    names.total = Value(100.0, 2);
    EXPECT_EQ(max->evaluate(&names).decimals(), 2);  // TOTAL itself, not the constant
    EXPECT_TRUE(maxFirst->evaluate(&names).isInteger());
    EXPECT_EQ(min->evaluate(&names), Value(12.5, 1));
    names.total = Value(10);
    EXPECT_EQ(max->evaluate(&names), Value(100));
    EXPECT_EQ(min->evaluate(&names), Value(10));
    names.total = Value("x");
    // A text against a number fails and gives nil.
    EXPECT_TRUE(max->evaluate(&names).isNil());
}

// The same arithmetic whichever way a formula runs: with its name bound
// (a routine made for one operator and its constant, each step's own
// routine, or the step loop), asked of the resolver, or on Values (an IIF
// keeps a program off the numeric runner); failures included.
TEST_F(ExpressionTest, BoundResolvedAndValueRunsAgree) {
    // Each formula mixes TOTAL with decimal, integer or zero constants, or is a longer program
    // with functions and RATE.
    const char* formulas[] = {
        // one operator and a constant: decimal, integer, zero
        "TOTAL * 1.16", "TOTAL - 0.05", "TOTAL + 0.2", "TOTAL % 0.3", "TOTAL / 0.5", "TOTAL * 3", "TOTAL + 7",
        "TOTAL - 2", "TOTAL / 3", "TOTAL / 4", "TOTAL % 3", "TOTAL * 0", "TOTAL ^ 2", "TOTAL * 1.0",
        // longer programs
        "-TOTAL + 1.5 * 2", "(TOTAL * 1.16) - MAX(TOTAL, 12.5)", "MIN(TOTAL, 0.1) * 10", "MAX(TOTAL, 3, -1)",
        "TOTAL * RATE + TOTAL", "2 * 3.5 - TOTAL", "2 - TOTAL * TOTAL", "(TOTAL + 1) * (TOTAL - 0.5) / 2",
        "TOTAL % TOTAL", "ABS(TOTAL) + 1", "TOTAL ^ 0.5 + TOTAL",
    };
    // Totals cover integers, decimals, the int64 extremes, values far beyond the exact range, a
    // non-exact fraction, nil and text.
    const Value totals[] = {
        Value(100), Value(0.1, 1), Value(-2.75, 2), Value(1e17, 0), Value(0), Value(1.0 / 7.0, 2), Value(-7),
        Value(std::numeric_limits<std::int64_t>::max()), Value(std::numeric_limits<std::int64_t>::min()),
        Value(std::int64_t{1'999'999'999'999'999}), Value(std::int64_t{-2'000'000'000'000'000}),  // the exact range's edge
        Value(0.1 + 0.2, 1), Value(1e300, 2), Value(2.5, 20), Value(), Value("ab"),
    };
    Slots names;
    for (const char* formula : formulas) {
        const auto bound = Expression::compile(formula, names);
        // Compiled without a resolver, so TOTAL is not bound and goes through Slots::resolve at
        // evaluation.
        const auto resolved = Expression::compile(formula);
        const auto onValues = Expression::compile(std::string("IIF(.T., ") + formula + ", 0)");
        ASSERT_TRUE(bound && resolved && onValues) << formula;
        for (const Value& total : totals) {
            names.total = total;
            // The IIF-wrapped run is the reference: the bound and the resolved runs must match its
            // value, decimals, type letter and integer form for every total, failures included.
            const Value expected = onValues->evaluate(&names);
            for (const Value& got : {bound->evaluate(&names), resolved->evaluate(&names)}) {
                EXPECT_EQ(got, expected) << formula << " with " << total.number();
                EXPECT_EQ(got.decimals(), expected.decimals()) << formula << " with " << total.number();
                EXPECT_EQ(got.typeLetter(), expected.typeLetter()) << formula << " with " << total.number();
                EXPECT_EQ(got.isInteger(), expected.isInteger()) << formula << " with " << total.number();
            }
        }
    }
}
