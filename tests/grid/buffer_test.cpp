// The page reader, the cell-text cache and the refresh operations.
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "grid/jgride_test_peer.h"

namespace zaro::grid::testing {
namespace {

class GridBuffer : public GridTest {
protected:
    // A grid of 10 rows (no header, 18-pixel rows) whose first page is painted.
    JGride& tenRows(int records, std::vector<ColumnSpec> columns = {{1, 100}, {2, 100}}) {
        make(records, 300, 188, std::move(columns), [](JGride& g) { g.setTamCabecera(0); });
        paint();
        return *grid;
    }
};

TEST_F(GridBuffer, ReadPageFillsTheScreenWindow) {
    struct Case {
        int records;
        std::int64_t first;
        std::vector<std::int64_t> shown;
        bool principio, final;
    };
    const Case cases[] = {
        {3, 1, span(1, 3), true, true},      // a source shorter than the page
        {30, 1, span(1, 10), true, false},
        {10, 1, span(1, 10), true, true},    // the page ends on the last record
        {30, 25, span(25, 30), false, true}, // no retry: rows 7 to 10 stay empty
        {30, 30, span(21, 30), false, true}, // the last record alone: read from 21 again
    };
    for (const Case& c : cases) {
        tenRows(c.records);
        source->goTo(2);
        ASSERT_TRUE(grid->readPage(c.first, 0));
        EXPECT_EQ(rows(), c.shown) << c.records << " from " << c.first;
        EXPECT_EQ(peer(grid).filasVista(), static_cast<int>(c.shown.size()));
        EXPECT_EQ(peer(grid).siPrincipio(), c.principio) << c.records << " from " << c.first;
        EXPECT_EQ(peer(grid).siFinal(), c.final) << c.records << " from " << c.first;
        EXPECT_EQ(source->recNo(), 2) << "the source is put back";
        EXPECT_EQ(grid->bufferValor(1, 1), util::Value("R" + std::to_string(c.shown[0])));
        EXPECT_EQ(grid->bufferValor(11, 1), util::Value(""));
        EXPECT_EQ(grid->bufferValor(static_cast<int>(c.shown.size()) + 1, 1), util::Value(""));
    }
    EXPECT_EQ(peer(grid).filaActual(), 10);  // after the retry the last record is current
}

TEST_F(GridBuffer, ReadPageSelectsTheRecordAndStartsAtTheCurrentRecord) {
    tenRows(30);
    source->goTo(7);
    ASSERT_TRUE(grid->readPage(0, 9));
    EXPECT_EQ(rows(), span(7, 16));
    EXPECT_EQ(peer(grid).filaActual(), 3);
}

TEST_F(GridBuffer, OnePageReadBetweenTwoPaints) {
    tenRows(30);
    ASSERT_TRUE(grid->readPage(5, 0));
    const int reads = source->fieldGets;
    EXPECT_FALSE(grid->readPage(12, 0));
    EXPECT_EQ(rows(), span(5, 14));
    EXPECT_EQ(source->fieldGets, reads);
    paint();
    EXPECT_TRUE(grid->readPage(12, 0));
}

TEST_F(GridBuffer, APageNeverHoldsMoreThan255Rows) {
    make(400, 300, 18 * 300, {{1, 100}}, [](JGride& g) { g.setTamCabecera(0); });
    EXPECT_EQ(grid->rowCount(), 300);
    EXPECT_EQ(rows(), span(1, 255));
    EXPECT_FALSE(peer(grid).siFinal());
    paint();
}

TEST_F(GridBuffer, PagesSeenBeforeComeFromTheCache) {
    tenRows(40, {{1, 100}, {2, 100}, {4, 60}});
    EXPECT_EQ(grid->bufferValor(1, 3), util::Value("owner CALC"));
    EXPECT_EQ(owner.columnaCalls, 10);
    control->pressKey(tk::VK_NEXT);
    paint();
    EXPECT_EQ(rows(), span(11, 20));
    const int reads = source->fieldGets;
    const int ownerCalls = owner.columnaCalls;
    EXPECT_EQ(reads, 40);  // two pages, two source fields each
    control->pressKey(tk::VK_PRIOR);
    paint();
    EXPECT_EQ(rows(), span(1, 10));
    EXPECT_EQ(source->fieldGets, reads);
    EXPECT_EQ(owner.columnaCalls, ownerCalls);
    EXPECT_EQ(grid->bufferValor(10, 2), util::Value("10"));
}

TEST_F(GridBuffer, EveryRowOfThePageKeepsItsSlotWhileScrolling) {
    make(600, 300, 18 * 255, {{1, 100}}, [](JGride& g) { g.setTamCabecera(0); });
    paint();
    peer(grid).setFilaActual(255);
    for (int step = 0; step < 300; ++step) {
        control->pressKey(tk::VK_DOWN);
        paint();
        for (int r = 1; r <= peer(grid).filasLeidas(); ++r) {
            const int s = peer(grid).ranuraVista(r);
            ASSERT_EQ(peer(grid).cache().record(s), peer(grid).recVista(r)) << "row " << r << " step " << step;
            ASSERT_EQ(grid->bufferValor(r, 1), util::Value("R" + std::to_string(peer(grid).recVista(r))));
        }
    }
    EXPECT_EQ(rows(), span(301, 555));
    EXPECT_EQ(source->fieldGets, 555);  // each record read once
}

// A step down past the last row moves the rows already read: the page, its
// ends, the current row and the source's record are those a page read from
// the new first row gives, and the step reads one record.
TEST_F(GridBuffer, StepDownMovesThePageAsAPageReadWould) {
    make(12, 300, 188, {{1, 100}}, [](JGride& g) { g.setTamCabecera(0); });
    paint();
    peer(grid).setFilaActual(10);
    for (int first = 2; first <= 3; ++first) {
        const int reads = source->fieldGets;
        control->pressKey(tk::VK_DOWN);
        EXPECT_EQ(source->fieldGets, reads + 1);
        EXPECT_EQ(rows(), span(first, first + 9));
        EXPECT_FALSE(peer(grid).siPrincipio());
        EXPECT_EQ(peer(grid).siFinal(), first == 3);  // record 12 is the last
        EXPECT_EQ(peer(grid).filaActual(), 10);
        EXPECT_EQ(source->recNo(), first);
        paint();
        EXPECT_EQ(grid->bufferValor(10, 1), util::Value("R" + std::to_string(first + 9)));
    }
    control->pressKey(tk::VK_DOWN);  // on the last record: nothing moves
    paint();
    EXPECT_EQ(rows(), span(3, 12));
    EXPECT_EQ(grid->getCurRec(), 12);
}

TEST(SlotCache, ReplacesTheFirstFreeSlotThenTheLeastRecentlyUsed) {
    SlotCache cache;
    cache.newGeneration();
    for (int r = 1; r <= 200; ++r) cache.assign(cache.victim(), r, 1);
    EXPECT_EQ(cache.find(200), 200);
    cache.newGeneration();
    for (int r = 201; r <= 256; ++r) cache.assign(cache.victim(), r, 1);
    for (int r = 1; r <= 100; ++r) cache.touch(cache.find(r));
    cache.newGeneration();
    EXPECT_EQ(cache.victim(), 101);  // lowest age, first of equals
    cache.assign(101, 1000, 1);
    EXPECT_EQ(cache.find(101), 0);
    EXPECT_EQ(cache.find(1000), 101);
    cache.touch(102);
    EXPECT_EQ(cache.victim(), 103);
    cache.release(150);
    EXPECT_EQ(cache.victim(), 150);  // a free slot first
    EXPECT_EQ(cache.find(0), 0);
    // Ages keep their order past 65,535 pages: slot 7, last used on page
    // 65,530, is older than slots used on page 65,540.
    while (cache.generation() < 65530) cache.newGeneration();
    for (int s = 1; s <= 256; ++s) cache.touch(s);
    while (cache.generation() < 65540) cache.newGeneration();
    for (int s = 1; s <= 256; ++s)
        if (s != 7) cache.touch(s);
    cache.newGeneration();
    EXPECT_EQ(cache.victim(), 7);
}

TEST_F(GridBuffer, RefreshModesRereadWhatChanged) {
    tenRows(30);
    // Mode 3 with the record on screen: the highlight moves, nothing is read.
    source->goTo(6);
    peer(grid).setFilaActual(2);
    control->invalidations.clear();
    const int reads = source->fieldGets;
    grid->refresh(RefreshKind::kFollowSource);
    EXPECT_EQ(peer(grid).filaActual(), 6);
    EXPECT_EQ(source->fieldGets, reads);
    ASSERT_EQ(control->invalidations.size(), 2u);
    EXPECT_EQ(control->invalidations[0], (tk::RECT{0, 18, 200, 36}));
    EXPECT_EQ(control->invalidations[1], (tk::RECT{0, 90, 200, 108}));
    // Mode 3 off screen: the page is rebuilt with the record on the current row.
    source->goTo(25);
    grid->refresh(RefreshKind::kFollowSource);
    EXPECT_EQ(peer(grid).recVista(6), 25);
    EXPECT_EQ(rows(), span(20, 29));
    paint();
    // Mode 1: the changed record alone is read again.
    source->goTo(22);
    source->fieldPut(util::Value("TEXTO"), util::Value("nuevo"));
    const int before = source->fieldGets;
    grid->refresh(RefreshKind::kCurrentRecord);
    EXPECT_EQ(source->fieldGets, before + 2);
    EXPECT_EQ(grid->bufferValor(3, 1), util::Value("nuevo"));
    paint();
    // The current row alone, from where the source stands.
    peer(grid).setFilaActual(4);
    source->goTo(23);
    source->fieldPut(util::Value("TEXTO"), util::Value("otro"));
    grid->refrescaCRow();
    EXPECT_EQ(grid->bufferValor(4, 1), util::Value("otro"));
    EXPECT_EQ(peer(grid).filasLeidas(), 10);
}

TEST_F(GridBuffer, RefrescaCRowBeyondTheRowsReadRefreshesAroundTheSource) {
    tenRows(5);  // five rows read, room for ten
    peer(grid).setFilaActual(8);
    source->goTo(3);
    grid->refrescaCRow();
    EXPECT_EQ(peer(grid).filaActual(), 3) << "the highlight goes to the source's record";
    EXPECT_EQ(peer(grid).filasLeidas(), 5);
}

TEST_F(GridBuffer, UpdateRecKeepsTheCurrentRowsPosition) {
    tenRows(30);
    peer(grid).setFilaActual(4);
    EXPECT_TRUE(grid->updateRec(20));
    EXPECT_EQ(peer(grid).recVista(4), 20);
    EXPECT_EQ(peer(grid).filaActual(), 4);
    EXPECT_FALSE(grid->updateRec(1));  // not painted yet
    paint();
    peer(grid).setFilaActual(4);
    EXPECT_TRUE(grid->updateRec(2));  // not enough records above: it starts at the first
    EXPECT_EQ(rows(), span(1, 10));
    EXPECT_EQ(peer(grid).filaActual(), 2);
    EXPECT_EQ(grid->getCurRec(), 2);
}

TEST_F(GridBuffer, EmptySourceGivesAnEmptyScreen) {
    tenRows(0);
    EXPECT_EQ(peer(grid).filasLeidas(), 0);
    EXPECT_TRUE(peer(grid).siFinal());
    EXPECT_EQ(grid->getCurRec(), 0);
    for (const DrawCall& c : texts(paint())) EXPECT_EQ(c.text, "");  // rows without records are blank cells
    for (int key : {tk::VK_DOWN, tk::VK_UP, tk::VK_NEXT, tk::VK_PRIOR, tk::VK_END, tk::VK_HOME}) {
        control->pressKey(key);
        paint();
    }
    grid->refresh(RefreshKind::kAll);
    grid->refrescaCRow();
    control->mouseDown(1, tk::POINT{20, 20});
    control->doubleClick(1, tk::POINT{20, 20});
    control->send(tk::Message{tk::WM_VSCROLL, tk::SB_THUMBPOSITION | (5u << 16), 0});
    EXPECT_EQ(peer(grid).filasLeidas(), 0);
    EXPECT_TRUE(owner.calls.empty());
}

}  // namespace
}  // namespace zaro::grid::testing
