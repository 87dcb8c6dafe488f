#include "resources/calcu_template.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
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

// The template row by row: number, kind, symbol, caption, position, size,
// font, styles and tab stop. Captions are those of the template; the two
// currency buttons are renamed when the window opens.
TEST(CalcuTemplate, EveryControlIsWhereAndWhatTheWindowNeeds) {
    enum Kind { Key, Wide, LineRight, LineCentre, Grid, Entry, Formula };
    enum Font { Dialog, Keypad, Display, Own };
    struct Row {
        int id;
        Kind kind;
        const char* symbol;
        const char* caption;
        int x, y, w, h;
        Font font;
    };
    const Row rows[] = {
        {100, Grid, "HISTORICO", "", 2, 3, 208, 105, Own},
        {101, Entry, "ENTRADA", "", 2, 126, 208, 19, Display},
        {102, Key, "MMENOS", "M-", 270, 18, 16, 15, Dialog},
        {103, Key, "OCHO", "8", 234, 35, 16, 14, Keypad},
        {104, Key, "NUEVE", "9", 252, 35, 16, 14, Keypad},
        {105, Key, "DIVIDIR", "/", 270, 35, 16, 14, Keypad},
        {106, Key, "DECIMALES", "D:?", 288, 84, 16, 15, Dialog},
        {107, Key, "SIETE", "7", 216, 35, 16, 14, Keypad},
        {108, Key, "MR", "MR", 288, 18, 16, 15, Dialog},
        {109, Key, "MULTIPLICAR", "x", 288, 35, 16, 14, Keypad},
        {110, Key, "SEIS", "6", 252, 51, 16, 15, Keypad},
        {111, Key, "CINCO", "5", 234, 51, 16, 15, Keypad},
        {112, Key, "CUATRO", "4", 216, 51, 16, 15, Keypad},
        {113, Key, "BORRARACTUAL", "C", 216, 124, 16, 21, Keypad},
        {114, Key, "RESTAR", "-", 270, 51, 16, 15, Keypad},
        {115, Key, "TRES", "3", 252, 68, 16, 15, Keypad},
        {116, Key, "DOS", "2", 234, 68, 16, 15, Keypad},
        {117, Key, "UNO", "1", 216, 68, 16, 15, Keypad},
        {118, Key, "IGUAL", "=", 270, 84, 16, 15, Keypad},
        {119, Key, "SUMAR", "+", 288, 51, 16, 15, Keypad},
        {120, Key, "PUNTO", ".", 252, 84, 16, 15, Keypad},
        {121, Key, "SIGNO", "+/-", 216, 84, 16, 15, Keypad},
        {122, Key, "CERO", "0", 234, 84, 16, 15, Keypad},
        {123, Key, "MMAS", "M+", 252, 18, 16, 15, Dialog},
        {124, Wide, "GRABAR", "Grabar", 234, 124, 42, 21, Keypad},
        {125, Wide, "SALIR", "Salir", 279, 124, 43, 21, Keypad},
        {126, Key, "PORCENTAJE", "%", 270, 68, 16, 15, Keypad},
        {127, Key, "MC", "MC", 234, 18, 16, 15, Dialog},
        {128, LineRight, "MEMORIA", "", 216, 3, 88, 12, Dialog},
        {129, Key, "INICIALIZAR", "AC", 216, 101, 16, 20, Keypad},
        {130, Key, "BORRARHISTORICO", "HE", 216, 18, 16, 15, Keypad},
        {131, Wide, "PESETAS", "Pesetas", 234, 101, 42, 20, Dialog},
        {132, Wide, "EUROS", "Euros", 279, 101, 43, 20, Dialog},
        {133, Key, "INCREMENTO", "Inc", 288, 68, 16, 15, Keypad},
        {134, LineRight, "RESULTADO", "", 2, 110, 188, 14, Display},
        {135, LineCentre, "OPERACION", "", 190, 110, 20, 14, Display},
        {136, Key, "F6", "F6", 306, 84, 16, 15, Dialog},
        {137, Key, "F5", "F5", 306, 68, 16, 15, Dialog},
        {138, Key, "F4", "F4", 306, 51, 16, 15, Dialog},
        {139, Key, "F2", "F2", 306, 18, 16, 15, Dialog},
        {140, Key, "F3", "F3", 306, 35, 16, 14, Dialog},
        {141, Key, "FDEF", "DeF", 306, 3, 16, 12, Dialog},
        {142, Formula, "EF2", "", 2, 18, 302, 15, Display},
        {143, Formula, "EF3", "", 2, 35, 302, 14, Display},
        {144, Formula, "EF4", "", 2, 51, 302, 15, Display},
        {145, Formula, "EF5", "", 2, 68, 302, 15, Display},
        {146, Formula, "EF6", "", 2, 84, 302, 15, Display},
    };
    using tk::ControlKind;
    auto kindOf = [](Kind k) {
        switch (k) {
        case Key: case Wide: return ControlKind::PushButton;
        case LineRight: case LineCentre: return ControlKind::StaticText;
        case Grid: return ControlKind::Custom;
        default: return ControlKind::Edit;
        }
    };
    auto styleOf = [](Kind k) -> std::uint32_t {
        const std::uint32_t line = tk::WS_VISIBLE | tk::WS_BORDER | tk::SS_SUNKEN;
        switch (k) {
        case Key: return tk::WS_VISIBLE | tk::BS_FLAT | BS_CENTER | BS_VCENTER;
        case Wide: return tk::WS_VISIBLE | tk::BS_FLAT;
        case LineRight: return line | tk::SS_RIGHT;
        case LineCentre: return line | tk::SS_CENTER;
        case Grid: return tk::WS_VISIBLE | tk::WS_BORDER;
        case Entry: return tk::WS_VISIBLE | tk::WS_TABSTOP | tk::ES_AUTOHSCROLL;
        case Formula: return tk::WS_BORDER | tk::ES_UPPERCASE | tk::ES_AUTOHSCROLL;
        }
        return 0;
    };
    auto fontOf = [](Font f) {
        switch (f) {
        case Keypad: return tk::FontSpec{"MS Sans Serif", 8, true};
        case Display: return tk::FontSpec{"MS Sans Serif", 12, true};
        default: return tk::FontSpec{};
        }
    };
    const tk::DialogTemplate& t = calcuTemplate();
    ASSERT_EQ(t.controls.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& want = rows[i];
        const tk::ControlTemplate& c = t.controls[i];
        SCOPED_TRACE(want.symbol);
        EXPECT_EQ(c.id, want.id);
        EXPECT_EQ(c.kind, kindOf(want.kind));
        EXPECT_EQ(c.symbol, want.symbol);
        EXPECT_EQ(c.caption, want.caption);
        EXPECT_EQ((std::array{c.x, c.y, c.width, c.height}), (std::array{want.x, want.y, want.w, want.h}));
        const tk::FontSpec font = fontOf(want.font);
        EXPECT_EQ(c.font.face, font.face);
        EXPECT_EQ(c.font.pointSize, font.pointSize);
        EXPECT_EQ(c.font.bold, font.bold);
        EXPECT_EQ(c.style, styleOf(want.kind));
        const bool sunkenEdit = want.kind == Entry || want.kind == Formula;
        EXPECT_EQ(c.exStyle, sunkenEdit ? tk::WS_EX_CLIENTEDGE : 0u);
        EXPECT_EQ((c.style & tk::WS_TABSTOP) != 0, want.id == calcu::kEntrada);
    }
}

}  // namespace
}  // namespace zaro::resources
