// Grid display defaults, the font factory, colour darkening, cell texts and
// the recording canvas's XOR record.
#include <gtest/gtest.h>

#include "grid/grid_defaults.h"
#include "toolkit/headless/recording_canvas.h"
#include "grid/load_win_font.h"
#include "grid/cell_text.h"
#include "grid/vt_dark_color.h"
#include "grid_fixture.h"
#include "grid/jgride_test_peer.h"

namespace zaro::grid::testing {
namespace {

using tk::rgb;

TEST(GridDefaults, PorDefectoFillsEveryMember) {
    QobConfDefecto d;
    d.porDefecto();
    EXPECT_EQ(d.colorTexto, rgb(64, 0, 0));
    EXPECT_EQ(d.colorFondo, rgb(255, 255, 255));
    EXPECT_EQ(d.colorTextoCa, rgb(255, 255, 255));
    EXPECT_EQ(d.colorFondoCa, rgb(0, 75, 150));
    EXPECT_EQ(d.colorTextoH, rgb(255, 255, 255));
    EXPECT_EQ(d.colorFondoH, rgb(128, 128, 128));
    EXPECT_EQ(d.colorRecuadroH, rgb(255, 255, 255));
    EXPECT_EQ(d.tipoLetra, "MS Sans Serif");
    EXPECT_EQ(d.tamLetra, 8);
    EXPECT_FALSE(d.siNegrita);
    EXPECT_FALSE(d.siCursiva);
    EXPECT_FALSE(d.siBuscaArriba);
    EXPECT_TRUE(d.siGrabarAutomatico);
    EXPECT_EQ(d.alturaLinea, 18);
    d.ponTipoLetra("Arial", 10, true, true);
    EXPECT_EQ(d.tipoLetra, "Arial");
    EXPECT_EQ(d.tamLetra, 10);
    EXPECT_TRUE(d.siNegrita && d.siCursiva);
}

TEST(LoadWinFont, FillsTheFontRecordFromItsArguments) {
    const auto courier = loadWinFont("Courier", -12, false, false, false);
    ASSERT_TRUE(courier);
    EXPECT_EQ(courier->logFont, (tk::LogFont{-12, 0, 0, 0, tk::FW_NORMAL, 0, 0, 0, "Courier"}));
    const auto styled = loadWinFont("Arial", 20, true, true, true);
    EXPECT_EQ(styled->logFont, (tk::LogFont{20, 0, 0, 0, tk::FW_BOLD, 255, 255, 0, "Arial"}));
    const std::string longFace(40, 'F');
    EXPECT_EQ(loadWinFont(longFace, -8, false, false, false)->logFont.faceName, std::string(31, 'F'));
}

TEST(VtDarkColor, DarkensEachComponentRoundingHalvesUp) {
    EXPECT_EQ(vtDarkColor(rgb(255, 255, 255), 35), rgb(166, 166, 166));
    EXPECT_EQ(vtDarkColor(rgb(255, 255, 255), 30), rgb(179, 179, 179));
    EXPECT_EQ(vtDarkColor(rgb(10, 20, 30) | 0xFF000000u, 50), rgb(5, 10, 15));  // top byte dropped
    EXPECT_EQ(vtDarkColor(rgb(1, 3, 5), 50), rgb(1, 2, 3));                     // 0.5, 1.5, 2.5 away from zero
}

TEST(CellContent, DisplayKindsTurnValuesIntoCellTexts) {
    struct Case {
        util::Value value;
        int kind;
        util::Value expected;
    };
    const auto d = *util::Date::fromYmd(2024, 3, 5);
    const Case cases[] = {
        {util::Value("abc   "), 2, util::Value("abc")},
        {util::Value("  abc"), 2, util::Value("  abc")},
        {util::Value(12.5, 2), 3, util::Value("12,50")},
        {util::Value(7), 3, util::Value("7")},
        {util::Value(0.0004, 4), 4, util::Value("")},
        {util::Value(0.001, 3), 4, util::Value("0")},
        {util::Value(1234567.0, 0), 4, util::Value("1.234.567")},
        {util::Value(12.4, 1), 5, util::Value("12")},
        {util::Value(0.0, 0), 5, util::Value("0")},
        {util::Value(-1234.5, 1), 6, util::Value("-1.235")},
        {util::Value(2.5, 0), 3, util::Value("3")},
        {util::Value(-2.5, 0), 3, util::Value("-3")},
        {util::Value(-0.4, 0), 3, util::Value("0")},
        {util::Value(1234567.5, 1), 5, util::Value("1.234.568")},
        {util::Value(0.49999999999999994, 0), 5, util::Value("0")},
        {util::Value(999999999999.0, 0), 5, util::Value("999.999.999.999")},
        {util::Value(1e12, 0), 5, util::Value(std::string(15, '*'))},
        {util::Value(0.0, 0), 9, util::Value("")},
        {util::Value(0.5, 1), 9, util::Value("0,5")},
        {util::Value(d), 7, util::Value("05/03/2024")},
        {util::Value(util::Date()), 10, util::Value("")},
        {util::Value(d), 10, util::Value("05/03/2024")},
        {util::Value(true), 0, util::Value(true)},
        {util::Value(true), 2, util::Value(true)},  // a type the kind does not expect: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellContent(c.value, c.kind), c.expected) << "kind " << c.kind << " of " << cellText(c.value);
    EXPECT_EQ(formatWholeGrouped(1234567), "      1.234.567");
    EXPECT_EQ(formatWholeGrouped(1e13), std::string(15, '*'));
}

TEST(RecordingCanvas, BandsInvertedTwiceLeaveNothingInverted) {
    tk::headless::RecordingCanvas canvas;
    canvas.setTextColor(rgb(1, 2, 3));
    canvas.patBlt(10, 0, 2, 100, tk::PATINVERT);
    canvas.extTextOut(5, 6, tk::ETO_OPAQUE, nullptr, "x");
    EXPECT_EQ(canvas.log().invertedBands().size(), 1u);
    canvas.patBlt(10, 0, 2, 100, tk::PATINVERT);
    EXPECT_TRUE(canvas.log().invertedBands().empty());
    const auto text = canvas.log().of(tk::headless::DrawOp::ExtTextOut);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].state.textColor, rgb(1, 2, 3));
    EXPECT_FALSE(text[0].hasRect);
}

class GridDefaultsTest : public GridTest {};

TEST_F(GridDefaultsTest, EveryGridStartsFromTheSharedDefaults) {
    make(3, 300, 200);
    grid->setTamFila(20);
    grid->setColorTexto(rgb(1, 1, 1));
    EXPECT_TRUE(defectosGridCreated());
    for (int i = 0; i < 9; ++i) {
        auto c = std::make_unique<HeadlessCustomControl>(*dialog, 200 + i, tk::RECT{0, 0, 100, 100});
        JGride later(*c, owner, util::Symbol("OTRO"));
        EXPECT_EQ(later.alturaReg(), 18);
        EXPECT_EQ(later.alturaCab(), 18);
        EXPECT_EQ(peer(later).colorTexto(), rgb(64, 0, 0));
        EXPECT_EQ(peer(later).colorFondoCa(), rgb(0, 75, 150));
        EXPECT_EQ(peer(later).colorLineas(), rgb(166, 166, 166));
        EXPECT_EQ(peer(later).colorFondoH(), rgb(128, 128, 128));
        // 8 points at 96 dpi: a character height of 11 pixels.
        EXPECT_EQ(peer(later).font()->logFont, (tk::LogFont{-11, 0, 0, 0, tk::FW_NORMAL, 0, 0, 0, "MS Sans Serif"}));
    }
    EXPECT_EQ(defectosGrid().alturaLinea, 18);
}

}  // namespace
}  // namespace zaro::grid::testing
