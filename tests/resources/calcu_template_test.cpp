#include "resources/calcu_template.h"

#include <gtest/gtest.h>

#include <set>

#include "toolkit/headless/headless_dialog.h"
#include "resources/calcu_ids.h"

namespace zaro::resources {
namespace {

TEST(CalcuTemplate, HoldsTheFortySevenControlsNumbered100To146) {
    const tk::DialogTemplate& t = calcuTemplate();
    EXPECT_EQ(t.name, "CALCU");
    ASSERT_EQ(t.controls.size(), 47u);
    std::set<int> ids;
    std::set<std::string> symbols;
    for (const tk::ControlTemplate& c : t.controls) {
        ids.insert(c.id);
        symbols.insert(c.symbol);
        EXPECT_LE(c.x + c.width, t.width) << c.symbol;
        EXPECT_FALSE(c.symbol.empty());
    }
    EXPECT_EQ(ids.size(), 47u);
    EXPECT_EQ(*ids.begin(), 100);
    EXPECT_EQ(*ids.rbegin(), 146);
    EXPECT_EQ(symbols.size(), 47u);
}

TEST(CalcuTemplate, BuildsADialogWithHiddenFormulaEditsAndUpperCase) {
    struct NoHandler : tk::DialogHandler {} handler;
    tk::headless::HeadlessDialog dialog(calcuTemplate(), handler);
    for (int key = 2; key <= 6; ++key) {
        auto* edit = dialog.as<tk::headless::HeadlessEdit>(calcu::formulaEdit(key));
        ASSERT_NE(edit, nullptr);
        EXPECT_FALSE(edit->isVisible());
        edit->setText("total*1,16");
        EXPECT_EQ(edit->text(), "TOTAL*1,16");
        EXPECT_NE(dialog.control(calcu::functionButton(key)), nullptr);
    }
    ASSERT_NE(dialog.edit(calcu::kEntrada), nullptr);
    EXPECT_TRUE(dialog.edit(calcu::kEntrada)->isVisible());
    EXPECT_EQ(dialog.control(calcu::kDecimales)->text(), "D:?");
    EXPECT_EQ(dialog.control(calcu::kFDef)->text(), "DeF");
}

}  // namespace
}  // namespace zaro::resources
