/*
 * Drives the calculator through typed keys, button clicks and grid calls, then checks the tape
 * rows, the result line and the engine's state fields. Each table-driven test deletes the shared
 * folder and calls open() again for every case, so no tape file from an earlier case is read back.
 * The Val2Str cases fix the display rules: at most 12 decimals with trailing zeros dropped, an
 * 18-character cut and an empty text for values that do not fit. The floating-point headers serve
 * the random-key test, which traps division by zero on glibc and checks the flag everywhere else.
 */
#include <cfenv>
#include <cmath>
#include <random>

#include "calcu_fixture.h"

namespace zaro::calc::testing {
namespace {

using Rows = std::vector<std::string>;

// One row of the key table: result is the expected text of the result line after the keys.
struct EngineCase {
    const char* keys;  // typed into the entry line
    Rows rows;         // "amount|letter|total" rows added to the tape
    const char* result;
};

class Engine : public CalcuTest {};

TEST_F(Engine, KeysGiveTheirTapeRowsAndResultLine) {
    // Each amount is written with the operator typed after it and the running total, and '=' adds
    // a row holding only the total, so "12+3+4=" gives 12|+|12, 3|+|15, 4|=|19 and then 19||; a
    // lone "7=" with nothing pending writes nothing.
    const EngineCase cases[] = {
        {"12+3+4=", {"12|+|12", "3|+|15", "4|=|19", "19||"}, "19"},
        {"10-2x3=", {"10|-|10", "2|x|8", "3|=|24", "24||"}, "24"},
        {"100+5%", {"100|+|100", "5|%|5", "105||"}, "105"},
        {"100-5%", {"100|-|100", "5|%|5", "95||"}, "95"},
        {"100x5%", {"100|x|100", "5|%|5", "5||"}, "5"},
        {"100/5%", {"100|/|100", "5|%|20", "20||"}, "20"},
        {"200+250i", {"200|+|200", "250|I|25", "25||"}, "25"},
        {"200-250i", {"200|-|200", "250|I|20", "20||"}, "20"},
        {"200x250i", {"200|x|200", "250|I|0,25", "0,25||"}, "0,25"},
        {"200/250i", {"200|/|200", "250|I|0,2", "0,2||"}, "0,2"},
        {"10+-4=", {"10|-|10", "4|=|6", "6||"}, "6"},
        {"5+=", {"5|=|5", "5||"}, "5"},
        {"8/0=", {"8|=|8", "8||"}, "8"},
        {"7=", {}, ""},
        {"12+3+4=+1=", {"12|+|12", "3|+|15", "4|=|19", "19||", "19|+|19", "1|=|20", "20||"}, "20"},
        {"12+3+4=5+", {"12|+|12", "3|+|15", "4|=|19", "19||", "5|+|5"}, "5"},
        {"1/3=", {"1|/|1", "3|=|0,333333333333", "0,333333333333||"}, "0,333333333333"},
        // Cut to 18 characters: every digit the display holds is right.
        {"1000000/3=", {"1000000|/|1000000", "3|=|333333,33333333333", "333333,33333333333||"},
         "333333,33333333333"},
        {"0,1+0,2=", {"0,1|+|0,1", "0,2|=|0,3", "0,3||"}, "0,3"},
        {"2/3x3=", {"2|/|2", "3|x|0,666666666667", "3|=|2", "2||"}, "2"},
        {"12345678,9+0,1=", {"12345678,9|+|12345678,9", "0,1|=|12345679", "12345679||"}, "12345679"},
        {"ddd2,346+", {"2,35|+|2,35"}, "2,35"},
        {"0+i", {}, ""},                                      // nothing typed that counts
        {"5-5+5i", {"5|-|5", "5|+|0", "5|I|0", "0||"}, "0"},  // increment on a zero total keeps it
        {"5-5x5i", {"5|-|5", "5|x|0", "5|I|0", "0||"}, "0"},
        {"5+%3=", {"5|%|5", "3|=|5", "5||"}, "5"},            // after % on an empty entry the total stays
        {"5+3i", {"5|+|5", "3|I|-40", "-40||"}, "-40"},
        {"123456789012345+1=", {"123456789012345|+|123456789012345", "1|=|123456789012346",
                                "123456789012346||"}, "123456789012346"},
        {"1234567890123456+", {}, ""},                        // too long to show: no amount
        {"5-,+", {"5|+|5"}, "5"},                             // "," is zero: the operator changes
    };
    for (const EngineCase& c : cases) {
        SCOPED_TRACE(c.keys);
        std::error_code ec;
        // The error_code overload keeps a missing folder from throwing, so the first case, which
        // has no folder yet, passes through.
        std::filesystem::remove_all(folder_, ec);
        open();
        type(c.keys);
        EXPECT_EQ(tapeRows(), c.rows);
        EXPECT_EQ(result(), c.result);
    }
}

// With nothing pending, '=' leaves 7 in the entry line, and the following '+' then takes it as the
// amount and clears the entry.
TEST_F(Engine, EqualsWithNothingPendingKeepsTheEntry) {
    open();
    type("7=");
    EXPECT_EQ(entry().text(), "7");
    EXPECT_TRUE(tapeRows().empty());
    type("+");
    EXPECT_EQ(entry().text(), "");
    EXPECT_EQ(text(id::kOperacion), "+");
}

// The transitions between Ready, Holding, Pending and Pending-neutral.
TEST_F(Engine, StateTransitions) {
    struct Transition {
        const char* setup;   // reaches the starting state
        const char* keys;
        const char* pending;  // OPERACIONPENDIENTE afterwards
        bool holdsAmount;     // TEXTOIMPORTE not empty afterwards
        double total;         // VALORTOTAL afterwards
    };
    // In the neutral state that "5+%" reaches, the total stays 5 whatever amount follows, as "2+"
    // and "2=" both show.
    const Transition transitions[] = {
        // Ready
        {"", "5+", "+", true, 5}, {"", "5=", "", false, 0}, {"", "+", "", false, 0},
        {"", "=", "", false, 0}, {"", "%", "", false, 0},
        // Holding (result 8)
        {"5+3=", "2+", "+", true, 2}, {"5+3=", "2=", "", true, 8}, {"5+3=", "+", "+", true, 8},
        {"5+3=", "=", "", true, 8}, {"5+3=", "i", "", true, 8},
        // Pending
        {"5+", "2+", "+", true, 7}, {"5+", "2=", "", true, 7}, {"5+", "-", "-", true, 5},
        {"5+", "=", "", true, 5}, {"5+", "%", "%", true, 5},
        // Pending, neutral
        {"5+%", "2+", "+", true, 5}, {"5+%", "2=", "", true, 5}, {"5+%", "x", "x", true, 5},
        {"5+%", "=", "", true, 5}, {"5+%", "i", "I", true, 5},
    };
    for (const Transition& t : transitions) {
        SCOPED_TRACE(std::string(t.setup) + " then " + t.keys);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        open();
        type(t.setup);
        type(t.keys);
        EXPECT_EQ(calcu_->operacionPendiente(), t.pending);
        EXPECT_EQ(!calcu_->textoImporte().empty(), t.holdsAmount);
        // EXPECT_DOUBLE_EQ works on double, so the engine's total is narrowed before it is
        // compared.
        EXPECT_DOUBLE_EQ(static_cast<double>(calcu_->valorTotal()), t.total);
    }
}

TEST_F(Engine, Val2StrDisplayTexts) {
    struct Case {
        int decimals;
        calc::Amount x;
        const char* text;
    };
    // A negative setting gives up to 12 decimals with trailing zeros dropped and an 18-character
    // cut; 0 to 16 round to that many places; 17 or more, infinities, NaN and values too wide all
    // give an empty text.
    const Case cases[] = {
        {-1, 0.0, "0"},
        {-1, 12.5, "12,5"},
        {-1, -0.5, "-0,5"},
        {-1, 0.1 + 0.2, "0,3"},                      // a double's noise
        {-1, 0.1L + 0.2L, "0,3"},
        {-1, 1e-13, "0"},
        {-1, -1e-13, "0"},
        {-1, 0.100000000001, "0,1"},                 // a trailing ...00000001 goes
        {-1, 0.123456789012, "0,123456789012"},
        {-1, 1000000.0L / 3, "333333,33333333333"},  // cut to 18 characters
        {-1, -100000.0L / 7, "-14285,71428571428"},   // 19 characters cut to 18, not rounded
        {-1, 1.23456789012345, "1,234567890123"},    // rounded to 12 decimals
        {-1, 2.0L / 3, "0,666666666667"},
        {-1, 999999999999999.0, "999999999999999"},
        {-1, -99999999999999.0, "-99999999999999"},
        {-1, 1e15, ""},                               // 28 characters are not enough
        {-1, 1e300, ""},
        {-1, INFINITY, ""},
        {-1, -INFINITY, ""},
        {-1, NAN, ""},
        {-7, 12.5, "12,5"},                           // any negative setting is free
        {0, -0.4, "0"},
        {0, 2.5, "3"},
        {2, 2.675L, "2,68"},
        {2, calc::toAmount(2.675), "2,68"},          // a double's 2,675 too
        {2, 0.005L, "0,01"},
        {2, 12.0, "12,00"},
        {2, 99.999L, "100,00"},                      // the carry makes a new digit
        {-1, 0.99999999999999L, "1"},
        {2, 999999999999999.0, "999999999999999,00"},
        {2, 1e16, ""},
        {4, 1.23456, "1,2346"},
        {4, NAN, ""},
        {16, 0.5, "0,5000000000000000"},
        {17, 0.5, ""},
        {2147483647, 1.0, ""},                        // a setting read from a file: nothing fits
    };
    // One window serves every case, because setNumDecimales changes only the setting and val2Str
    // reads it on each call.
    open();
    for (const Case& c : cases) {
        calcu_->setNumDecimales(c.decimals);
        EXPECT_EQ(calcu_->val2Str(c.x), c.text) << c.decimals << " " << static_cast<double>(c.x);
    }
}

TEST_F(Engine, DecimalsButtonCyclesAndRoundsFromNowOn) {
    open();
    EXPECT_EQ(text(id::kDecimales), "D:?");
    // The caption starts at D:? and steps through D:0 to D:4 before coming back to D:?, so after
    // these six clicks the setting is free again.
    for (const char* caption : {"D:0", "D:1", "D:2", "D:3", "D:4", "D:?"}) {
        click(id::kDecimales);
        EXPECT_EQ(text(id::kDecimales), caption);
    }
    EXPECT_TRUE(entry().hasFocus());
    type("10/4+");
    EXPECT_EQ(result(), "2,5");
    // One more click from D:? gives D:0, so the held 2,5 is shown as 3 while the stored total
    // keeps its decimals.
    click(id::kDecimales);  // D:0: the held texts follow the setting
    EXPECT_EQ(result(), "3");
    EXPECT_EQ(calcu_->textoImporte(), "4");
    EXPECT_EQ(calcu_->valorTotal(), 2.5L) << "the value itself is not rounded";
    EXPECT_EQ(tapeRows()[1], "4|+|2,5") << "rows already written stay";
}

TEST_F(Engine, DecimalsSettingOverflowsItsSixteenCharacterField) {
    open();
    // 999999999999 × 1000 = 999999999999000, fifteen digits, which still fits the free setting.
    type("999999999999x1000=");
    EXPECT_EQ(result(), "999999999999000");
    // Five 'd' keys from D:? reach D:4, and 15 digits plus a comma and 4 decimals make 20
    // characters, more than the 16 the field holds.
    type("ddddd");  // D:4: 15 digits and 4 decimals do not fit 16 characters
    EXPECT_EQ(calcu_->textoImporte(), "****************");
    type("+");      // goes on from the held text as it is
    EXPECT_EQ(tapeRows().back(), "****************|+|****************");
    EXPECT_EQ(result(), "****************");
    EXPECT_EQ(calcu_->valorTotal(), 999999999999000.0L) << "the value itself goes on";
}

// The first 'a' clears the held amount, result and operator but keeps the typed 5 in the entry
// line; only a second 'a' empties the entry.
TEST_F(Engine, AllClearKeepsATypedAmountOnce) {
    open();
    type("5+3=");
    type("5");
    type("a");
    EXPECT_EQ(entry().text(), "5");
    EXPECT_TRUE(calcu_->textoImporte().empty());
    EXPECT_EQ(tapeRows().back(), "||");
    EXPECT_EQ(tape_->refreshModes, std::vector<grid::RefreshKind>{grid::RefreshKind::kAll});
    EXPECT_EQ(result(), "");
    EXPECT_EQ(text(id::kOperacion), "");
    type("a");
    EXPECT_EQ(entry().text(), "");
    EXPECT_EQ(tapeRows().size(), 5u);
}

TEST_F(Engine, CutBackGoesOnFromTheChosenRow) {
    open();
    type("12+3+4=");
    // Double-clicking a row cuts the tape after it and goes on with that row's operator pending
    // and its total as the result.
    calcu_->cinta().goTo(11);  // the row 3 + 15
    calcu_->gridDobleClick();
    EXPECT_EQ(tapeRows(), (Rows{"12|+|12", "3|+|15"}));
    EXPECT_EQ(calcu_->operacionPendiente(), "+");
    EXPECT_EQ(result(), "15");
    type("1=");
    EXPECT_EQ(tapeRows(), (Rows{"12|+|12", "3|+|15", "1|=|16", "16||"}));

    // On a result row nothing stays pending and its total becomes the held amount, so the next '+'
    // writes 16|+|16.
    calcu_->cinta().goTo(13);  // the result row 16: it becomes the held amount
    calcu_->gridDobleClick();
    EXPECT_EQ(calcu_->operacionPendiente(), "");
    EXPECT_EQ(calcu_->textoImporte(), "16");
    type("+");
    EXPECT_EQ(tapeRows().back(), "16|+|16");
}

TEST_F(Engine, CutBackOnTheLeadRowsOrPastTheEndDoesNothing) {
    open();
    type("12+3+4=");
    // Rows 1 and 8 fall among the lead rows and 99 lies past the end; in all three cases the four
    // rows stay.
    for (std::int64_t row : {1, 8, 99}) {
        calcu_->cinta().goTo(row);
        calcu_->gridDobleClick();
        EXPECT_EQ(tapeRows().size(), 4u) << row;
    }
}

TEST_F(Engine, CutBackToAnEqualsRowKeepsTheTotalThroughTheNextAmount) {
    open();
    type("12+3=");
    calcu_->cinta().goTo(11);  // 3 = 15
    calcu_->gridDobleClick();
    // An equals row leaves '=' pending, and the total 15 is carried into the next row as 5|+|15.
    EXPECT_EQ(calcu_->operacionPendiente(), "=");
    type("5+");
    EXPECT_EQ(tapeRows().back(), "5|+|15");
}

TEST_F(Engine, AFullTapeDropsItsOldestRowsNotTheNewest) {
    open();
    table::JTabla& t = calcu_->cinta();
    while (t.recCount() < table::JTabla::kMaxRows - 1) t.append();
    type("1+2=");
    const Rows rows = tapeRows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[rows.size() - 3], "1|+|1");
    EXPECT_EQ(rows[rows.size() - 2], "2|=|3");
    EXPECT_EQ(rows.back(), "3||");
    EXPECT_LE(t.recCount(), table::JTabla::kMaxRows);
    t.goTo(9);
    EXPECT_EQ(t.fieldGet("IMPORTE"), util::Value("")) << "the lead rows stay";
}

// Random keys: no division by zero (trapped) and no "inf" or "nan" on
// the displays or the tape.
TEST_F(Engine, NoKeysDivideByZeroOrShowNonNumbers) {
    open();
    // A fixed seed makes the 20000 keys the same on every run, so a failure can be replayed.
    std::mt19937 random(20260101);
    // Characters that appear twice here are drawn twice as often, which weights the separator, the
    // operators and the equals key.
    const std::string keys = "0123456789,,,---++xx//==%%iIcadmrM";
    // Flags raised before the loop are cleared, so the check after it sees only what the keys
    // caused.
    feclearexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
    // On glibc a division by zero now traps at once instead of only setting the flag that is
    // tested after the loop.
    feenableexcept(FE_DIVBYZERO);
#endif
    for (int i = 0; i < 20000; ++i) {
        const char k = keys[random() % keys.size()];
        type(std::string(1, k));
        // Every seventh step appends eight nines, so large amounts multiply far enough to
        // overflow.
        if (i % 7 == 0) type("99999999");  // big amounts reach overflow
    }
#if defined(__GLIBC__)
    fedisableexcept(FE_DIVBYZERO);
#endif
    EXPECT_FALSE(fetestexcept(FE_DIVBYZERO));
    for (int control : {id::kResultado, id::kOperacion, id::kMemoria, id::kEntrada}) {
        const std::string s = text(control);
        EXPECT_EQ(s.find("inf"), std::string::npos) << s;
        EXPECT_EQ(s.find("nan"), std::string::npos) << s;
    }
    for (const std::string& row : tapeRows()) {
        EXPECT_EQ(row.find("inf"), std::string::npos) << row;
        EXPECT_EQ(row.find("nan"), std::string::npos) << row;
    }
}

TEST_F(Engine, ButtonsReachTheEngineAndGiveTheFocusBack) {
    open();
    // The kPunto button gives the decimal comma, just as the '.' key does.
    for (int button : {id::kUno, id::kDos, id::kPunto, id::kCinco}) click(button);
    EXPECT_EQ(entry().text(), "12,5");
    click(id::kSumar);
    click(id::kDos);
    click(id::kSigno);
    EXPECT_EQ(entry().text(), "-2");
    click(id::kIgual);
    EXPECT_EQ(result(), "10,5");
    EXPECT_TRUE(entry().hasFocus());
    // After '=' the entry line has the focus back with the caret at the start and nothing
    // selected.
    EXPECT_EQ(entry().selection(), (std::pair<int, int>{0, 0}));
    click(id::kCuatro);
    click(id::kBorrarActual);
    EXPECT_EQ(entry().text(), "");
    click(id::kTres);
    // With nothing pending the increment button changes nothing and leaves 3 in the entry line.
    click(id::kIncremento);  // nothing pending: nothing happens
    EXPECT_EQ(entry().text(), "3");
    EXPECT_TRUE(entry().hasFocus());
}

TEST_F(Engine, TapeGridKeysAndColours) {
    open();
    calcu_->gridTeclaPulsada('7');
    EXPECT_EQ(entry().text(), "7");
    EXPECT_TRUE(entry().hasFocus());
    // In the grid, '.' and 'd' are ignored, so the entry keeps 7 and the decimals setting stays
    // -1.
    calcu_->gridTeclaPulsada('.');  // ignored in the grid
    calcu_->gridTeclaPulsada('d');
    EXPECT_EQ(entry().text(), "7");
    EXPECT_EQ(calcu_->numDecimales(), -1);
    calcu_->gridTeclaPulsada('*');
    calcu_->gridTeclaPulsada('3');
    calcu_->gridTeclaControl(tk::VK_RETURN);
    EXPECT_EQ(result(), "21");
    calcu_->cinta().goBottom();  // the result row
    // A result row gets its own text and background colours when false is passed; true, or an
    // operation row, gives -1 for both.
    EXPECT_EQ(calcu_->gridPreguntaColor(false), (std::pair<std::int64_t, std::int64_t>{tk::rgb(28, 12, 12),
                                                                                     tk::rgb(226, 230, 226)}));
    EXPECT_EQ(calcu_->gridPreguntaColor(true), (std::pair<std::int64_t, std::int64_t>{-1, -1}));
    calcu_->cinta().skip(-1);  // an operation row
    EXPECT_EQ(calcu_->gridPreguntaColor(false), (std::pair<std::int64_t, std::int64_t>{-1, -1}));
    // Escape in the grid closes the window the way Escape in the entry line does, and no tape file
    // is written.
    calcu_->gridTeclaControl(tk::VK_ESCAPE);
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_EQ(tapeFile(), "<missing>");
}

}  // namespace
}  // namespace zaro::calc::testing
