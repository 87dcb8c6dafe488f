#include <random>

#include "calc/number_helpers.h"
#include "util/text.h"
#include "calcu_fixture.h"

namespace zaro::calc::testing {
namespace {

class FunctionKeys : public CalcuTest {
protected:
    void pressF(int key) { entry().pressKey(tk::VK_F2 + key - 2); }
};

TEST_F(FunctionKeys, FormulasSeeTotalMemoryAndTheOtherKeys) {
    open();
    calcu_->setFormula(2, "TOTAL*1,16");
    calcu_->setFormula(3, "F2-TOTAL");
    calcu_->setFormula(4, "MAX(TOTAL;12,5)");
    EXPECT_EQ(calcu_->funcionTexto(2, "100"), "100*1.16");
    EXPECT_EQ(calcu_->funcionTexto(3, "100"), "(100*1.16)-100");
    EXPECT_EQ(calcu_->funcionTexto(4, "100"), "MAX(100,12.5)");
    struct Case {
        int key;
        const char* result;
    };
    for (const Case c : {Case{2, "116"}, Case{3, "16"}, Case{4, "100"}}) {
        entry().setText("100");
        pressF(c.key);
        EXPECT_EQ(entry().text(), c.result) << c.key;
        EXPECT_EQ(entry().selection(), (std::pair<int, int>{static_cast<int>(entry().text().size()),
                                                            static_cast<int>(entry().text().size())}));
    }
    EXPECT_TRUE(tapeRows().empty());
}

TEST_F(FunctionKeys, MemoryAndHeldResult) {
    open();
    type("2,5m");
    type("c7+3=");
    calcu_->setFormula(2, "MEMORIA+TOTAL");
    EXPECT_EQ(calcu_->funcionTexto(2, "10"), "2.5+10");
    pressF(2);
    EXPECT_EQ(entry().text(), "12,5");
    EXPECT_EQ(calcu_->textoImporte(), "10") << "the engine's state is not touched";
}

TEST_F(FunctionKeys, ChainsAndCycles) {
    open();
    calcu_->setFormula(2, "1");
    calcu_->setFormula(3, "F2+1");
    calcu_->setFormula(4, "F3+1");
    calcu_->setFormula(5, "F4+1");
    calcu_->setFormula(6, "F5+1");
    pressF(6);
    EXPECT_EQ(entry().text(), "5");

    calcu_->setFormula(2, "F3");
    calcu_->setFormula(3, "F2");
    EXPECT_EQ(calcu_->funcionTexto(2, ""), "(F2)");
    entry().setText("9");
    pressF(2);
    EXPECT_EQ(entry().text(), "");

    calcu_->setFormula(3, "F4");
    calcu_->setFormula(4, "F3");
    EXPECT_EQ(calcu_->funcionTexto(2, ""), std::nullopt);
    entry().setText("9");
    pressF(2);
    EXPECT_EQ(entry().text(), "");
}

TEST_F(FunctionKeys, TotalIsZeroOnlyWhenTheFormulaNamesIt) {
    open();
    calcu_->setFormula(2, "TOTAL+4");
    calcu_->setFormula(3, "F2");
    calcu_->setFormula(4, "TOTAL*2");
    calcu_->setFormula(5, "F4");
    pressF(2);
    EXPECT_EQ(entry().text(), "4");
    entry().setText("");
    pressF(5);  // (*2): TOTAL reached through F4 is empty, and fails
    EXPECT_EQ(entry().text(), "");
}

// Whatever a formula holds, a failure ends in an empty entry line and
// nothing else: no tape row, no change of the engine or the memory.
TEST_F(FunctionKeys, AFailedFormulaOnlyEmptiesTheEntry) {
    open();
    type("4m");
    type("c12+");
    const std::string failing[] = {
        "2*", "X+1", "1/0", "TOTAL-TOTAL", "\"abc\"", "DATE()", "F2", "1=1", ".T.", "(((((",
        "99999999999999999999*99999999999999", "SQRT(-1)", "LOG(0)", "MAX(1)", "TOTAL;TOTAL",
        std::string("\x00\xFF\x80\xB7", 4), std::string(100000, '('), "1" + std::string(5000, '0'),
        "MEMORIA/0", "F7", "ZZZ(1)", "10000000000000000",
    };
    for (const std::string& formula : failing) {
        calcu_->setFormula(2, formula);
        entry().setText("7");
        pressF(2);
        EXPECT_EQ(entry().text(), "") << formula.substr(0, 40);
        EXPECT_EQ(calcu_->operacionPendiente(), "+");
        EXPECT_EQ(calcu_->valorTotal(), 12.0L);
        EXPECT_EQ(calcu_->valorMemoria(), 4.0);
        EXPECT_EQ(tapeRows().size(), 1u);
    }
}

TEST_F(FunctionKeys, FormulasThatMultiplyEachOtherFailInsteadOfGrowing) {
    open();
    std::string many2, many3;
    for (int i = 0; i < 300; ++i) {
        many2 += "F3+";
        many3 += "F4+";
    }
    calcu_->setFormula(2, many2 + "1");
    calcu_->setFormula(3, many3 + "1");
    calcu_->setFormula(4, many2 + "1");
    entry().setText("3");
    pressF(2);
    EXPECT_EQ(entry().text(), "");
}

TEST_F(FunctionKeys, RandomFormulasNeverLeaveAnythingButTheirResult) {
    open();
    type("4m");
    type("c12+");
    std::mt19937 random(7);
    const std::string pieces[] = {"F2", "F3", "F4", "F5", "F6", "TOTAL", "MEMORIA", "1", "0", ",", ";",
                                  "+", "-", "*", "/", "(", ")", "MAX(", "SQRT(", "9999999", "\"", " ", "\xB7"};
    for (int i = 0; i < 3000; ++i) {
        const int key = 2 + static_cast<int>(random() % 5);
        std::string formula;
        for (int n = static_cast<int>(random() % 12); n > 0; --n) formula += pieces[random() % std::size(pieces)];
        calcu_->setFormula(key, formula);
        entry().setText("3");
        pressF(key);
        const std::optional<std::string> text = calcu_->funcionTexto(key, "3");
        std::string expected = "3";  // an empty formula does nothing
        if (!util::isEmptyText(formula)) {
            expected = "";
            if (text) {
                const util::List r = evaluaCadena(*text).list();
                if (r->size() == 2 && (*r)[0] == util::Value("N") && !Calcu::esCero((*r)[1].number()))
                    expected = calcu_->val2Str((*r)[1].number());
            }
        }
        ASSERT_EQ(entry().text(), expected) << formula;
        ASSERT_EQ(calcu_->valorTotal(), 12.0L);
        ASSERT_EQ(calcu_->valorMemoria(), 4.0);
        ASSERT_EQ(tapeRows().size(), 1u);
    }
}

TEST_F(FunctionKeys, EditingModeHidesTheKeypadAndStoresTheFormulas) {
    open();
    calcu_->setFormula(4, "2");
    calcu_->funcion(0);
    EXPECT_FALSE(dialog().control(id::kF2)->isEnabled());
    EXPECT_TRUE(dialog().control(id::kF4)->isEnabled());

    click(id::kFDef);
    EXPECT_TRUE(calcu_->siEditandoFormulas());
    for (int c = id::kFirstKeypadControl; c <= id::kLastKeypadControl; ++c)
        EXPECT_FALSE(dialog().control(c)->isVisible()) << c;
    for (int k = 2; k <= 6; ++k) {
        EXPECT_TRUE(dialog().control(id::functionButton(k))->isEnabled()) << k;
        EXPECT_TRUE(dialog().control(id::formulaEdit(k))->isVisible()) << k;
    }
    EXPECT_EQ(text(id::kFDef), "Fin");
    EXPECT_EQ(text(id::formulaEdit(4)), "2");
    EXPECT_TRUE(dialog().control(id::formulaEdit(2))->hasFocus());
    click(id::kF5);
    EXPECT_TRUE(dialog().control(id::formulaEdit(5))->hasFocus());

    dialog().edit(id::formulaEdit(2))->setText("  total*2 ");
    dialog().edit(id::formulaEdit(4))->setText("   ");
    click(id::kFDef);
    EXPECT_FALSE(calcu_->siEditandoFormulas());
    EXPECT_EQ(calcu_->formula(2), "TOTAL*2");
    EXPECT_EQ(calcu_->formula(4), "");
    EXPECT_EQ(text(id::kFDef), "DeF");
    for (int c = id::kFirstKeypadControl; c <= id::kLastKeypadControl; ++c)
        EXPECT_TRUE(dialog().control(c)->isVisible()) << c;
    EXPECT_FALSE(dialog().control(id::formulaEdit(2))->isVisible());
    EXPECT_TRUE(dialog().control(id::kF2)->isEnabled());
    EXPECT_FALSE(dialog().control(id::kF4)->isEnabled());
    EXPECT_TRUE(entry().hasFocus());

    type("21");
    click(id::kF2);
    EXPECT_EQ(entry().text(), "42");
}

TEST_F(FunctionKeys, ResultFollowsTheDecimalsSetting) {
    open();
    calcu_->setFormula(2, "1/3");
    type("ddd");
    pressF(2);
    EXPECT_EQ(entry().text(), "0,33");
}

}  // namespace
}  // namespace zaro::calc::testing
