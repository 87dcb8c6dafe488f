// Painting: header styles, cells, colours, check boxes and the bottom strip.
#include <gtest/gtest.h>

#include <algorithm>

#include "grid_fixture.h"
#include "grid/jgride_test_peer.h"

namespace zaro::grid::testing {
namespace {

using tk::RECT;
using tk::rgb;
// Every header caption and cell text call is expected to carry these flags: clip the text to its
// rectangle and fill that rectangle with the background colour.
constexpr std::uint32_t kCellText = tk::ETO_CLIPPED | tk::ETO_OPAQUE;

class GridPaint : public GridTest {
protected:
    // 300 x 198: an 18-pixel header and ten 18-pixel rows.
    JGride& standard(int records = 30, std::vector<ColumnSpec> columns = {{1, 100}, {2, 100}}) {
        return make(records, 300, 198, std::move(columns));
    }
    // Keeps only the calls whose text matches exactly. The tests use it to find one header
    // caption, or the empty strings drawn for cells that show no text.
    static std::vector<DrawCall> withText(const std::vector<DrawCall>& calls, const std::string& text) {
        std::vector<DrawCall> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [&](const DrawCall& c) { return c.text == text; });
        return out;
    }
    // The text call of screen row `row` in the column starting at screen x `left`.
    static DrawCall cell(RecordingCanvas& canvas, int row, int left, int header = 18) {
        // Matches a row by the top of its rectangle: the header height plus 18 pixels for each row
        // above it. For example, row 2 under an 18-pixel header has a top of 18 + 18 = 36.
        for (const DrawCall& c : canvas.log().of(DrawOp::ExtTextOut))
            if (c.rect.top == header + (row - 1) * 18 && c.rect.left == left) return c;
        // On a miss this records a non-fatal failure and returns an empty text call. The test then
        // goes on, and its later expectations fail instead of reading invalid data.
        ADD_FAILURE() << "no cell at row " << row << " x " << left;
        DrawCall none;
        none.op = DrawOp::ExtTextOut;
        return none;
    }
};

TEST_F(GridPaint, FramedHeaderDrawsCentredCaptionsInTwoFrames) {
    standard();
    auto& canvas = paint();
    const auto caption = withText(texts(canvas), "Numero");
    ASSERT_EQ(caption.size(), 1u);
    // The caption is centred in the second column, which spans 100 to 200, so x is 150; it sits 2
    // pixels below the top.
    EXPECT_EQ(caption[0].x, 150);
    EXPECT_EQ(caption[0].y, 2);
    EXPECT_EQ(caption[0].flags, kCellText);
    EXPECT_EQ(caption[0].rect, (RECT{100, 0, 200, 18}));
    EXPECT_EQ(caption[0].state.textAlign, tk::TA_CENTER);
    EXPECT_EQ(caption[0].state.textColor, rgb(255, 255, 255));
    EXPECT_EQ(caption[0].state.bkColor, rgb(128, 128, 128));
    EXPECT_EQ(caption[0].state.bkMode, tk::OPAQUE);
    EXPECT_EQ(caption[0].state.font, peer(grid).font());
    const auto frames = canvas.log().of(DrawOp::FrameRect);
    // There are two frames per column: an outer one in the line colour and an inner white one
    // inset by a pixel. The outer frame starts at 99 so that it shares its left edge with the
    // previous column.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[2].rect, (RECT{99, 0, 200, 18}));
    EXPECT_EQ(frames[2].brush.color, peer(grid).colorLineas());
    EXPECT_EQ(frames[3].rect, (RECT{100, 1, 199, 17}));
    EXPECT_EQ(frames[3].brush.color, rgb(255, 255, 255));
    const auto fills = canvas.log().of(DrawOp::FillRect);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].rect, (RECT{200, 0, 300, 18}));  // the band right of the columns
    EXPECT_EQ(fills[0].brush.color, peer(grid).colorFondo());
    EXPECT_TRUE(canvas.log().of(DrawOp::DrawFrameControl).empty());
}

TEST_F(GridPaint, HeaderInOneColourIsDrawnAsPushButtons) {
    standard();
    peer(grid).setHeaderColors(rgb(9, 9, 9), rgb(9, 9, 9), rgb(0, 0, 0));
    auto& canvas = paint();
    const auto buttons = canvas.log().of(DrawOp::DrawFrameControl);
    // With equal text and background colours, the header turns into one push button per column,
    // and the grid draws no FrameRect at all.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1].rect, (RECT{100, 0, 200, 18}));
    EXPECT_EQ(buttons[1].flags, tk::DFC_BUTTON);
    EXPECT_EQ(buttons[1].flags2, tk::DFCS_BUTTONPUSH);
    const auto captions = canvas.log().of(DrawOp::DrawText);
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[1].text, "Numero");
    // The caption is inset 4 pixels on each side and 2 pixels from the top and bottom of the
    // button {100, 0, 200, 18}.
    EXPECT_EQ(captions[1].rect, (RECT{104, 2, 196, 16}));
    EXPECT_EQ(captions[1].flags, tk::DT_CENTER);
    EXPECT_EQ(captions[1].state.textColor, canvas.sysColor(tk::COLOR_BTNTEXT));
    EXPECT_EQ(captions[1].state.bkColor, canvas.sysColor(tk::COLOR_BTNFACE));
    EXPECT_TRUE(canvas.log().of(DrawOp::FrameRect).empty());
}

TEST_F(GridPaint, ColumnsScrolledOutAreNotDrawnAndTheNextStartsAtZero) {
    // standard() rebuilds the grid on each pass, so the framed header and the push-button header
    // are both checked from a fresh state.
    for (bool systemStyle : {false, true}) {
        standard(30, {{2, 100}, {2, 100}, {1, 100}});
        if (systemStyle) peer(grid).setHeaderColors(rgb(9, 9, 9), rgb(9, 9, 9), 0);
        grid->escondeColHasta(2);
        // Hiding up to column 2 skips the two 100-pixel columns, giving an offset of 200. The
        // third column, which shows field 1 ("Texto"), is then drawn from x 0.
        ASSERT_EQ(peer(grid).desplazaX(), 200);
        auto& canvas = paint();
        const auto header = systemStyle ? canvas.log().of(DrawOp::DrawFrameControl) : withText(texts(canvas), "Texto");
        ASSERT_EQ(header.size(), 1u);
        EXPECT_EQ(header[0].rect, (RECT{0, 0, 100, 18}));
        EXPECT_TRUE(withText(texts(canvas), "Numero").empty());
        const DrawCall first = cell(canvas, 1, 0);
        EXPECT_EQ(first.text, "R1");
        // Left-aligned cell text starts 3 pixels inside the cell.
        EXPECT_EQ(first.x, 3);
        EXPECT_EQ(first.rect, (RECT{0, 18, 100, 36}));
        for (const DrawCall& c : texts(canvas)) EXPECT_EQ(c.rect.left, 0);
    }
}

TEST_F(GridPaint, CellsAreAlignedInsideTheirRectangles) {
    auto fields = numberedFields();
    // fields[0] describes field 1, which is the first column here.
    fields[0].align = kAlignCenter;
    make(30, 300, 198, {}, [&](JGride& g) { g.setup(source.get(), fields, {{1, 100}, {2, 100}}); });
    auto& canvas = paint();
    const DrawCall centred = cell(canvas, 2, 0);
    // Centred text in the span 0 to 100 gets x 50. Row 2 starts at 36, so its text y is 36 + 2 =
    // 38.
    EXPECT_EQ(centred.x, 50);
    EXPECT_EQ(centred.y, 38);
    EXPECT_EQ(centred.state.textAlign, tk::TA_CENTER);
    const DrawCall right = cell(canvas, 2, 100);
    EXPECT_EQ(right.text, "2");
    // Right-aligned text sits 5 pixels inside the right edge: 200 - 5 = 195.
    EXPECT_EQ(right.x, 195);
    EXPECT_EQ(right.state.textAlign, tk::TA_RIGHT);
    EXPECT_EQ(right.flags, kCellText);
    EXPECT_EQ(right.rect, (RECT{100, 36, 200, 54}));
}

TEST_F(GridPaint, WithoutAHeaderRowOneStartsAtTheTop) {
    // With no header, 180 pixels hold exactly ten 18-pixel rows. That gives ten texts in the
    // single column and no header frames.
    make(30, 300, 180, {{1, 100}}, [](JGride& g) { g.setTamCabecera(0); });
    auto& canvas = paint();
    EXPECT_TRUE(canvas.log().of(DrawOp::FrameRect).empty());
    const auto t = texts(canvas);
    ASSERT_EQ(t.size(), 10u);
    EXPECT_EQ(t[0].rect, (RECT{0, 0, 100, 18}));
    EXPECT_EQ(t[0].y, 2);
}

TEST_F(GridPaint, APaintBelowTheHeaderDrawsOnlyTheRowsItMeets) {
    standard();
    const RECT below{0, 40, 300, 60};
    auto& canvas = control->paint(&below);
    const auto t = texts(canvas);
    // The band 40 to 60 crosses row 2 (36 to 54) and row 3 (54 to 72) but not the header (0 to
    // 18), so no frame is drawn.
    ASSERT_EQ(t.size(), 4u);  // rows 2 and 3, two columns each
    EXPECT_EQ(t[0].text, "R2");
    EXPECT_EQ(t[3].text, "3");
    EXPECT_TRUE(canvas.log().of(DrawOp::FrameRect).empty());
}

TEST_F(GridPaint, TheCurrentCellHasItsColoursAndTheRowFollowsLineaCompleta) {
    for (bool wholeRow : {false, true}) {
        standard();
        grid->setSiLineaCompleta(wholeRow);
        // Column 2 becomes active, so the active cell of row 1 is the one at x 100.
        grid->setColumnaActiva(2);
        auto& canvas = paint();
        const DrawCall active = cell(canvas, 1, 100);
        EXPECT_EQ(active.state.textColor, peer(grid).colorTextoCa());
        EXPECT_EQ(active.state.bkColor, peer(grid).colorFondoCa());
        const DrawCall other = cell(canvas, 1, 0);
        EXPECT_EQ(other.state.textColor, wholeRow ? peer(grid).colorTextoCa() : peer(grid).colorTexto());
        EXPECT_EQ(other.state.bkColor, wholeRow ? peer(grid).colorFondoCa() : peer(grid).colorFondo());
        const DrawCall plain = cell(canvas, 2, 100);
        EXPECT_EQ(plain.state.textColor, peer(grid).colorTexto());
        EXPECT_EQ(plain.state.bkColor, peer(grid).colorFondo());
    }
    EXPECT_EQ(source->recNo(), 1);  // painting the current row leaves the source on it
    // The scroll range equals the 30 records, and the position follows the current record, 1.
    EXPECT_EQ(control->scrollMax(), 30);
    EXPECT_EQ(control->scrollPos(), 1);
}

TEST_F(GridPaint, ColoursAreSentOnlyWhenTheyChange) {
    standard();
    const RECT row3{0, 54, 300, 72};
    // Both cells of row 3 share the same colours, so each colour is set only once for the whole
    // row.
    auto& canvas = control->paint(&row3);
    EXPECT_EQ(canvas.log().of(DrawOp::SetTextColor).size(), 1u);
    EXPECT_EQ(canvas.log().of(DrawOp::SetBkColor).size(), 1u);
}

TEST_F(GridPaint, OwnerColoursReplaceTheRowsButNotAColumnsOwn) {
    auto fields = numberedFields();
    fields[1].textColor = rgb(28, 12, 12);
    fields[1].backColor = rgb(226, 230, 226);
    make(30, 300, 198, {}, [&](JGride& g) {
        g.setup(source.get(), fields, {{1, 100}, {2, 100}});
        // This makes the grid ask the owner for a colour per row. The owner returns -1 to keep the
        // grid's own colour, as the unchanged text colour below shows.
        g.setSiPreguntaColor(true);
    });
    paint();
    owner.colors = [](bool current) { return current ? RowColors{-1, -1} : RowColors{-1, rgb(212, 212, 212)}; };
    owner.calls.clear();
    // The source is moved away on purpose, so the test can check where painting leaves it.
    source->goTo(17);
    auto& canvas = paint();
    // The owner is asked once per visible row. The first number in each call is 1 only for the
    // current row.
    EXPECT_EQ(owner.calls.size(), 10u);
    EXPECT_EQ(owner.calls[0], "PreguntaColor 1 1");
    EXPECT_EQ(owner.calls[4], "PreguntaColor 0 5");
    const DrawCall asked = cell(canvas, 2, 0);
    EXPECT_EQ(asked.state.textColor, peer(grid).colorTexto());
    EXPECT_EQ(asked.state.bkColor, rgb(212, 212, 212));
    // Field 2 has its own colours, and they win over the owner's background.
    const DrawCall own = cell(canvas, 2, 100);
    EXPECT_EQ(own.state.textColor, rgb(28, 12, 12));
    EXPECT_EQ(own.state.bkColor, rgb(226, 230, 226));
    const DrawCall current = cell(canvas, 1, 0);
    // The current cell keeps the current-cell colours whatever the owner returns.
    EXPECT_EQ(current.state.textColor, peer(grid).colorTextoCa());  // the current cell, whatever the owner says
    const DrawCall currentRowOther = cell(canvas, 1, 100);
    EXPECT_EQ(currentRowOther.state.bkColor, rgb(226, 230, 226));
    EXPECT_EQ(source->recNo(), 1);  // painting the current row leaves the source on it
    // Without the current row, the source is put back after each question.
    owner.calls.clear();
    source->goTo(17);
    const RECT rows2and3{0, 40, 300, 60};
    control->paint(&rows2and3);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"PreguntaColor 0 2", "PreguntaColor 0 3"}));
    EXPECT_EQ(source->recNo(), 17);
}

TEST_F(GridPaint, CheckBoxesShowLogicalValuesOnly) {
    auto fields = numberedFields();
    // fields[3] describes field 4, the second column. Field 3, in the first column, is the logical
    // one.
    fields[3].align = kAlignCheckBox;  // a text column shown as a check box
    make(30, 300, 198, {}, [&](JGride& g) { g.setup(source.get(), fields, {{3, 30}, {4, 30}}); });
    auto& canvas = paint();
    const auto boxes = canvas.log().of(DrawOp::RoundRect);
    ASSERT_EQ(boxes.size(), 10u);  // one per row in the logical column, none in the text one
    // The box is 12 pixels wide, centred on x 15 in the 0 to 30 column, so it spans 9 to 21. It
    // runs from 3 to 15 pixels below the row top of 18, and its corners are rounded by 6.
    EXPECT_EQ(std::tie(boxes[0].x, boxes[0].y, boxes[0].x2, boxes[0].y2), std::make_tuple(9, 21, 21, 33));
    EXPECT_EQ(std::tie(boxes[0].ex, boxes[0].ey), std::make_tuple(6, 6));
    EXPECT_EQ(boxes[0].state.pen, tk::Pen{});
    EXPECT_EQ(boxes[0].state.brush, tk::Brush{});
    const auto lines = canvas.log().of(DrawOp::LineTo);
    // Six cross lines are drawn for each of the five true rows, giving 30.
    ASSERT_EQ(lines.size(), 30u);  // a cross of six lines on the five true rows
    EXPECT_EQ(std::tie(lines[0].x2, lines[0].y2, lines[0].x, lines[0].y), std::make_tuple(12, 24, 18, 30));
    EXPECT_EQ(std::tie(lines[3].x2, lines[3].y2, lines[3].x, lines[3].y), std::make_tuple(12, 29, 18, 23));
    EXPECT_EQ(std::tie(lines[5].x2, lines[5].y2, lines[5].x, lines[5].y), std::make_tuple(13, 29, 18, 24));
    const auto blanks = withText(texts(canvas), "");
    // Both columns still draw an empty text call in every row: 2 columns × 10 rows = 20.
    ASSERT_EQ(blanks.size(), 20u);
    EXPECT_EQ(blanks[0].x, 5);
    EXPECT_EQ(blanks[0].rect, (RECT{0, 18, 30, 36}));
}

TEST_F(GridPaint, SeparatorLinesAndTheCurrentCellFrame) {
    standard();
    grid->setSiImpLineasSep(true);
    grid->setSiMarcoCol(true);
    const RECT row1{0, 18, 300, 36};
    auto& canvas = control->paint(&row1);
    const auto moves = canvas.log().of(DrawOp::MoveTo);
    const auto lines = canvas.log().of(DrawOp::LineTo);
    ASSERT_EQ(moves.size(), 2u);
    ASSERT_EQ(lines.size(), 4u);
    // The separators run along the bottom of the row (y 35) and up the right side of the column (x
    // 99). That gives one move and two lines for each of the two columns.
    EXPECT_EQ(std::tie(moves[0].x, moves[0].y), std::make_tuple(0, 35));
    EXPECT_EQ(std::tie(lines[0].x, lines[0].y), std::make_tuple(99, 35));
    EXPECT_EQ(std::tie(lines[1].x, lines[1].y), std::make_tuple(99, 17));
    EXPECT_EQ(lines[1].state.pen, (tk::Pen{tk::PS_SOLID, 0, peer(grid).colorLineas()}));
    EXPECT_EQ(canvas.state().pen, tk::Pen{});  // the previous pen is put back
    const auto frames = canvas.log().of(DrawOp::FrameRect);
    ASSERT_EQ(frames.size(), 1u);
    // The frame of the current cell sits just inside the separators and uses the background
    // colour.
    EXPECT_EQ(frames[0].rect, (RECT{0, 18, 99, 35}));
    EXPECT_EQ(frames[0].brush.color, peer(grid).colorFondo());
}

TEST_F(GridPaint, OverflowMarkersShowColumnsBeyondEitherEdge) {
    standard(30, {{1, 100}, {2, 100}, {1, 100}});
    auto& canvas = paint();
    // The existing comment gives the visible width: the 300-pixel control minus 2 and 17 pixels,
    // which is 281.
    EXPECT_TRUE(peer(grid).siMasDerecha());  // 300 > 300 - 2 - 17
    EXPECT_FALSE(peer(grid).siMasIzquierda());
    auto fills = canvas.log().of(DrawOp::FillRect);
    ASSERT_GE(fills.size(), 2u);
    // The bottom strip is 8 pixels high and as wide as the visible area. Each marker is a 20-pixel
    // block at the edge where more columns lie beyond view.
    EXPECT_EQ(fills[fills.size() - 2].rect, (RECT{0, 190, 281, 198}));
    EXPECT_EQ(fills.back().rect, (RECT{261, 190, 281, 198}));
    EXPECT_EQ(fills.back().brush.color, rgb(102, 51, 0));
    grid->escondeColHasta(1);
    fills = paint().log().of(DrawOp::FillRect);
    EXPECT_FALSE(peer(grid).siMasDerecha());
    EXPECT_TRUE(peer(grid).siMasIzquierda());
    EXPECT_EQ(fills.back().rect, (RECT{0, 190, 20, 198}));
    EXPECT_EQ(fills.back().brush.color, rgb(102, 51, 0));
}

TEST_F(GridPaint, TheCurrentRowIsClampedIntoThePage) {
    struct Case {
        int before, after;
    };
    // There are 9 records on a ten-row page. A row past the end is clamped to 9, and a row of zero
    // or below is clamped to 1.
    for (const Case c : {Case{11, 9}, Case{0, 1}, Case{-3, 1}}) {
        standard(9);
        peer(grid).setFilaActual(c.before);
        paint();
        EXPECT_EQ(peer(grid).filaActual(), c.after);
        EXPECT_FALSE(peer(grid).siLeyendo());
    }
}

TEST_F(GridPaint, ARowTallerThanTheControlDrawsOnlyTheHeader) {
    make(30, 300, 50, {{1, 100}}, [](JGride& g) { g.setTamFila(80); });
    // An 80-pixel row does not fit in 50 pixels, so the page holds no rows.
    EXPECT_EQ(grid->rowCount(), 0);
    auto& canvas = paint();
    EXPECT_EQ(texts(canvas).size(), 1u);  // the caption alone
    // Keys, a click and a row update on an empty page are expected to do nothing. updateRow(1)
    // returns false.
    for (int key : {tk::VK_DOWN, tk::VK_NEXT, tk::VK_END, tk::VK_UP}) {
        control->pressKey(key);
        paint();
    }
    control->mouseDown(1, tk::POINT{10, 45});
    EXPECT_FALSE(grid->updateRow(1));
}

}  // namespace
}  // namespace zaro::grid::testing
