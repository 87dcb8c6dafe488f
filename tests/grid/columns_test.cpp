// Columns, configuration and sizing.
#include <gtest/gtest.h>

#include "../support/temp_folder.h"
#include "grid_fixture.h"
#include "layout/datos_video.h"
#include "grid/jgride_test_peer.h"

namespace zaro::grid::testing {
namespace {

using tk::rgb;

class GridColumns : public GridTest {};

TEST_F(GridColumns, SetupBuildsColumnsWithEdgesAndWidth) {
    make(3, 400, 198, {{2, 134}, {1, 24}, {3, 134}});
    ASSERT_EQ(peer(grid).numCols(), 3);
    const auto& cols = peer(grid).columns();
    EXPECT_EQ(cols[0].caption, "Numero");
    EXPECT_EQ(cols[0].align, kAlignRight);
    EXPECT_EQ(cols[1].left, 134);
    EXPECT_EQ(cols[1].right, 158);
    EXPECT_EQ(cols[2].left, 158);
    EXPECT_EQ(peer(grid).anchoTotal(), 292);
    EXPECT_EQ(grid->anchura(), 294 + 17);
    grid->setSiScroll(false);
    EXPECT_EQ(grid->anchura(), 294);
    EXPECT_EQ(grid->anchoDesde(2), 158);
    EXPECT_EQ(grid->anchoHasta(2), 158);
    EXPECT_EQ(grid->anchoDesde(4), 0);
    EXPECT_EQ(grid->anchoHasta(0), 0);
    EXPECT_EQ(grid->aColumnasN(), (std::vector<int>{2, 1, 3}));
    const auto named = grid->aColumnas();
    ASSERT_EQ(named.size(), 3u);
    EXPECT_EQ(named[0], std::make_pair(util::Symbol("NUMERO"), 134));
    EXPECT_EQ(peer(grid).desplazaX(), 0);  // no offset is left from before there were columns
    EXPECT_EQ(peer(grid).extraX(), 0);
}

TEST_F(GridColumns, ColumnListChangesEmptyTheCacheAndTellTheOwner) {
    make(5, 400, 198);
    grid->readPage(1, 0);
    EXPECT_EQ(peer(grid).filasLeidas(), 5);
    grid->nuevaColumna(3);
    EXPECT_EQ(peer(grid).filasLeidas(), 0);
    EXPECT_EQ(peer(grid).cache().record(1), 0);
    EXPECT_EQ(grid->aColumnasN(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(peer(grid).columns()[2].width, 30);
    grid->borraColumna(1);
    EXPECT_EQ(grid->aColumnasN(), (std::vector<int>{2, 3}));
    EXPECT_EQ(peer(grid).columns()[0].left, 0);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"PantallaRehacerAncho", "PantallaRehacerAncho"}));
    grid->borraColumna(1);  // no column shows field 1 any more
    EXPECT_EQ(owner.calls.size(), 2u);
    EXPECT_TRUE(peer(grid).siPintar());
}

TEST_F(GridColumns, MueveAColumnaMovesThePickedColumnBeforeTheTarget) {
    struct Case {
        int picked, target;
        bool moved;
        std::vector<int> order;
    };
    const Case cases[] = {
        {2, 2, false, {1, 2, 3, 4}},
        {2, 4, true, {1, 3, 2, 4}},
        {2, 5, true, {1, 3, 4, 2}},
        {4, 5, false, {1, 2, 3, 4}},
        {4, 1, true, {4, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        // Widths 50..53 tell the columns apart.
        make(3, 600, 198, {{1, 50}, {2, 51}, {3, 52}, {1, 53}});
        // Pick the column through the header as a user does: hover its body.
        control->mouseMove(tk::POINT{peer(grid).columns()[static_cast<std::size_t>(c.picked - 1)].left + 20, 5});
        ASSERT_EQ(peer(grid).colRaton(), c.picked);
        EXPECT_EQ(grid->mueveAColumna(c.target), c.moved) << c.picked << " to " << c.target;
        std::vector<int> order;
        for (const auto& col : peer(grid).columns()) order.push_back(col.width - 49);
        EXPECT_EQ(order, c.order) << c.picked << " to " << c.target;
        EXPECT_EQ(peer(grid).columns()[3].right, 206);
        EXPECT_EQ(peer(grid).columns()[1].left, peer(grid).columns()[0].width);
    }
}

TEST_F(GridColumns, EscondeColHastaScrollsWholeColumnsAndPansTheLast) {
    // View 300 wide; the scroll bar takes 17, so panning stops past 300 - 17 - 10 = 273.
    make(3, 300, 198, {{1, 100}, {2, 100}, {3, 600}});
    grid->escondeColHasta(2);
    EXPECT_EQ(peer(grid).colOcultas(), 2);
    EXPECT_EQ(peer(grid).desplazaX(), 200);
    grid->escondeColHasta(3);  // every column: pan inside the last one
    EXPECT_EQ(peer(grid).desplazaX(), 300);
    EXPECT_EQ(peer(grid).extraX(), 100);
    grid->escondeColHasta(3);  // 300 > 273: back to the column boundary
    EXPECT_EQ(peer(grid).desplazaX(), 200);
    EXPECT_EQ(peer(grid).extraX(), 0);
    grid->escondeColHasta(3);
    grid->escondeColHasta(1);  // undoes one pan step first
    EXPECT_EQ(peer(grid).desplazaX(), 200);
    EXPECT_EQ(peer(grid).colOcultas(), 2);
    grid->escondeColHasta(1);
    EXPECT_EQ(peer(grid).colOcultas(), 1);
    EXPECT_EQ(peer(grid).desplazaX(), 100);
    grid->escondeColHasta(-5);
    EXPECT_EQ(peer(grid).colOcultas(), 0);
    grid->escondeColHasta(9);  // beyond the columns: nothing
    EXPECT_EQ(peer(grid).desplazaX(), 0);
}

TEST_F(GridColumns, SetupSizeCountsWholeRowsBelowTheHeader) {
    struct Case {
        int header, rowHeight, height, rows;
    };
    const Case cases[] = {{0, 18, 180, 10}, {0, 18, 190, 10}, {18, 18, 198, 10}, {18, 18, 17, 0},
                          {0, 200, 100, 0}, {0, 0, 100, 100}};  // a row height of 0 counts as 1
    for (const Case& c : cases) {
        make(300, 300, c.height, {{1, 100}}, [&](JGride& g) {
            g.setTamCabecera(c.header);
            g.setTamFila(c.rowHeight);
        });
        EXPECT_EQ(grid->rowCount(), c.rows) << c.height << "/" << c.rowHeight;
        EXPECT_EQ(peer(grid).filasLeidas(), std::min(c.rows == 0 ? 255 : c.rows, 255));
        paint();  // drawn without a fault, whatever the geometry
    }
}

TEST_F(GridColumns, PropertiesAndAutomaticEditableFlag) {
    make(3, 300, 198);
    grid->setColorLineas(rgb(1, 2, 3));
    grid->setColorFondo(rgb(200, 100, 0));
    EXPECT_EQ(peer(grid).colorLineas(), rgb(140, 70, 0));  // darkened by 30, replacing the line colour
    grid->setSiMarcoCol(true);
    grid->siEditableAutomatico();
    EXPECT_FALSE(grid->siEditable());
    auto fields = numberedFields();
    fields[1].editKind = 1;
    grid->setup(source.get(), fields, {{1, 100}});
    grid->setSiMarcoCol(true);
    grid->siEditableAutomatico();
    EXPECT_TRUE(grid->siEditable());
    EXPECT_EQ(grid->tamTxt(""), 0);
    EXPECT_EQ(grid->tam10X(), 70);           // ten characters of the headless font
    EXPECT_EQ(grid->tamTxt("abcde"), 5);     // in tenths of that
    EXPECT_EQ(grid->assignFont("Arial", 10, true, false)->logFont.height, -13);
}

TEST_F(GridColumns, AGridWithoutColumnsDrawsOnlyTheBackground) {
    make(3, 300, 198, {});
    EXPECT_EQ(peer(grid).numCols(), 0);
    EXPECT_EQ(peer(grid).anchoTotal(), 0);
    auto& canvas = paint();
    EXPECT_TRUE(canvas.log().of(DrawOp::ExtTextOut).empty());
    for (const DrawCall& c : canvas.log().of(DrawOp::FillRect)) EXPECT_EQ(c.brush.color, peer(grid).colorFondo());
    control->pressKey(tk::VK_RIGHT);
    control->pressKey(tk::VK_DOWN);
    control->mouseDown(1, tk::POINT{10, 40});
    EXPECT_EQ(peer(grid).columnaActiva(), 1);
}

TEST_F(GridColumns, ColumnsNamingMissingFieldsAreLeftOut) {
    make(3, 300, 198, {{1, 100}, {9, 100}, {0, 50}, {2, 80}});
    EXPECT_EQ(grid->aColumnasN(), (std::vector<int>{1, 2}));
    paint();
}

// The layout store keeps a grid's columns, its rows and its ten-character
// width, reading them from the grid itself; the grid takes the scroll bar's
// width from the store's metrics.
TEST_F(GridColumns, TheLayoutStoreReadsARealGridAndTheGridReadsTheStore) {
    testsupport::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    toolkit.metrics[tk::SM_CXVSCROLL] = 21;
    layout::setVideo(std::make_unique<layout::DatosVideo>(folder / "video"));
    toolkit.metrics[tk::SM_CXVSCROLL] = 17;  // after the store has read it
    make(3, 400, 198, {{2, 134}, {1, 24}});
    EXPECT_EQ(grid->anchura(), 158 + 2 + 21);

    layout::DatosVideo& store = *layout::video();
    store.pushSecuencia("7");
    store.agregaGrid(*dialog, *grid);
    ASSERT_EQ(store.registros().size(), 1u);
    EXPECT_EQ(store.registros()[0].numRegs, grid->rowCount());
    const int tenChars = grid->tam10X();
    ASSERT_GT(tenChars, 0);
    const std::string numero = "NUMERO\xB7" + std::to_string(1340 / tenChars) + "." + std::to_string(1340 % tenChars);
    const std::string texto = "TEXTO\xB7" + std::to_string(240 / tenChars) + "." + std::to_string(240 % tenChars);
    EXPECT_EQ(store.registros()[0].campos, numero + "\r\n" + texto + "\r\n");
    layout::setVideo(nullptr);
}

}  // namespace
}  // namespace zaro::grid::testing
