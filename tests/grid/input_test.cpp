// Keys, wheel, scroll bar, mouse, header drags, focus and owner callbacks.
#include <gtest/gtest.h>

#include "toolkit/headless/post_queue.h"
#include "grid/grid_messages.h"
#include "grid_fixture.h"
#include "grid/jgride_test_peer.h"

namespace zaro::grid::testing {
namespace {

using tk::Message;
using tk::POINT;
using tk::RECT;

class GridInput : public GridTest {
protected:
    // 300 x 198: an 18-pixel header and ten rows, over `records` records,
    // first page painted.
    JGride& standard(int records = 30, std::vector<ColumnSpec> columns = {{1, 100}, {2, 100}}) {
        make(records, 300, 198, std::move(columns));
        paint();
        control->invalidations.clear();
        return *grid;
    }
    // Shows records first.. with the highlight on `row`, painted.
    void showFrom(std::int64_t first, int row) {
        ASSERT_TRUE(grid->readPage(first, 0));
        peer(grid).setFilaActual(row);
        paint();
        control->invalidations.clear();
    }
    RECT rowRect(int row) const { return RECT{0, 18 + (row - 1) * 18, peer(grid).anchoTotal(), 18 + row * 18}; }
    void hold(int key) { toolkit.keysDown[key] = true; }
    void send(std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam = 0) {
        control->send(Message{msg, wParam, lParam});
    }
};

TEST_F(GridInput, ArrowKeysMoveTheHighlightAndScrollAtTheEdges) {
    struct Case {
        const char* what;
        std::int64_t first;
        int row;
        int key;
        std::int64_t firstAfter;
        int rowAfter;
        bool wholeRepaint;
    };
    const Case cases[] = {
        {"down on the last row", 1, 10, tk::VK_DOWN, 2, 10, true},
        {"down on the last record", 21, 10, tk::VK_DOWN, 21, 10, false},
        {"down inside the page", 1, 3, tk::VK_DOWN, 1, 4, false},
        {"up on the first row", 5, 1, tk::VK_UP, 4, 1, true},
        {"up on the first record", 1, 1, tk::VK_UP, 1, 1, false},
        {"page down", 1, 4, tk::VK_NEXT, 11, 4, true},
        {"end at the last page", 21, 4, tk::VK_END, 21, 10, false},
        {"page up", 15, 4, tk::VK_PRIOR, 5, 4, true},
        {"home at the first page", 1, 6, tk::VK_HOME, 1, 1, false},
    };
    for (const Case& c : cases) {
        standard();
        showFrom(c.first, c.row);
        control->pressKey(c.key);
        EXPECT_EQ(peer(grid).recVista(1), c.firstAfter) << c.what;
        EXPECT_EQ(peer(grid).filaActual(), c.rowAfter) << c.what;
        const bool whole = !control->invalidations.empty() && !control->invalidations.back();
        EXPECT_EQ(whole, c.wholeRepaint) << c.what;
    }
    standard();
    showFrom(1, 3);
    control->pressKey(tk::VK_UP);
    EXPECT_EQ(control->invalidations, (std::vector<std::optional<RECT>>{rowRect(3), rowRect(2)}));
}

TEST_F(GridInput, ScrollBarArrowsKeepTheHighlightOnItsScreenRow) {
    standard();
    showFrom(1, 3);
    send(tk::WM_VSCROLL, tk::SB_LINEDOWN);
    EXPECT_EQ(peer(grid).recVista(1), 2);
    EXPECT_EQ(peer(grid).filaActual(), 3);
    EXPECT_EQ(grid->getCurRec(), 4);
    paint();
    send(tk::WM_VSCROLL, tk::SB_LINEUP);
    EXPECT_EQ(peer(grid).recVista(1), 1);
    EXPECT_EQ(peer(grid).filaActual(), 3);
    paint();
    send(tk::WM_VSCROLL, tk::SB_LINEUP);  // at the top: the highlight moves up instead
    EXPECT_EQ(peer(grid).filaActual(), 2);
    paint();
    send(tk::WM_VSCROLL, tk::SB_PAGEDOWN);
    EXPECT_EQ(peer(grid).recVista(1), 11);
    paint();
    send(tk::WM_VSCROLL, tk::SB_THUMBTRACK | (20u << 16));  // ignored
    EXPECT_EQ(peer(grid).recVista(1), 11);
}

TEST_F(GridInput, ThumbPositionsAreScaledToTheKeyCount) {
    struct Case {
        int records;
        unsigned position;
        std::int64_t record;
    };
    for (const Case c : {Case{64000, 16000, 32000}, Case{64000, 32000, 64000}, Case{20000, 0, 1}, Case{30, 25, 25}}) {
        standard(c.records);
        EXPECT_EQ(peer(grid).ultimaCuenta(), c.records);
        EXPECT_EQ(control->scrollMax(), std::min(c.records, 32000));
        send(tk::WM_VSCROLL, tk::SB_THUMBPOSITION | (c.position << 16));
        EXPECT_EQ(grid->getCurRec(), c.record) << c.records << " at " << c.position;
    }
    // A position beyond the range finds no key and changes nothing.
    standard(30);
    send(tk::WM_VSCROLL, tk::SB_THUMBPOSITION | (500u << 16));
    EXPECT_EQ(grid->getCurRec(), 1);
    EXPECT_EQ(peer(grid).recVista(1), 1);
}

TEST_F(GridInput, TheScrollBarFollowsTheCurrentRecord) {
    standard(64000);
    showFrom(32000, 1);
    EXPECT_EQ(control->scrollPos(), 16000);
    showFrom(63991, 10);
    EXPECT_EQ(control->scrollPos(), 32000);
    EXPECT_EQ(control->scrollRangeSets, 1);  // the range is set only when the count changes
}

TEST_F(GridInput, TheWheelScrollsOneStepPerMessage) {
    struct Case {
        std::int16_t delta;
        bool ctrl;
        std::int64_t firstAfter;
        int rowAfter;
    };
    for (const Case c : {Case{120, false, 15, 4}, Case{-360, false, 15, 6}, Case{0, false, 15, 6},
                         Case{120, true, 5, 5}, Case{-120, true, 25, 6}}) {
        standard();
        showFrom(15, 5);
        const auto wParam = (static_cast<std::uint64_t>(static_cast<std::uint16_t>(c.delta)) << 16) |
                            (c.ctrl ? tk::MK_CONTROL : 0u);
        send(tk::WM_MOUSEWHEEL, wParam);
        EXPECT_EQ(peer(grid).recVista(1), c.firstAfter) << c.delta << (c.ctrl ? " ctrl" : "");
        EXPECT_EQ(peer(grid).filaActual(), c.rowAfter) << c.delta << (c.ctrl ? " ctrl" : "");
    }
}

TEST_F(GridInput, CtrlHomeAndCtrlEndJumpToTheEnds) {
    standard();
    showFrom(11, 4);
    hold(tk::VK_CONTROL);
    control->pressKey(tk::VK_HOME);
    EXPECT_EQ(peer(grid).recVista(1), 1);
    EXPECT_EQ(grid->getCurRec(), 1);
    EXPECT_EQ(peer(grid).filaActual(), 1);
    paint();
    peer(grid).setFilaActual(4);
    control->pressKey(tk::VK_END);  // the last record stands where the highlight was
    EXPECT_EQ(peer(grid).filaActual(), 4);
    EXPECT_EQ(grid->getCurRec(), 30);
    EXPECT_EQ(peer(grid).filasLeidas(), 4);
    EXPECT_EQ(peer(grid).recVista(1), 27);
}

TEST_F(GridInput, ColumnKeysMoveTheCurrentColumnAndScrollColumns) {
    standard(30, {{1, 100}, {2, 100}, {1, 100}});
    control->pressKey(tk::VK_TAB);
    EXPECT_EQ(peer(grid).columnaActiva(), 2);
    EXPECT_EQ(control->invalidations.back(), rowRect(1));
    control->pressKey(tk::VK_RIGHT);  // column 3 ends at 300 > 300 - 17 - 2
    EXPECT_EQ(peer(grid).columnaActiva(), 3);
    EXPECT_EQ(peer(grid).colOcultas(), 1);
    EXPECT_FALSE(control->invalidations.back());
    control->pressKey(tk::VK_TAB);  // no column to the right: nothing
    EXPECT_EQ(peer(grid).columnaActiva(), 3);
    hold(tk::VK_SHIFT);
    control->pressKey(tk::VK_TAB);
    EXPECT_EQ(peer(grid).columnaActiva(), 2);
    EXPECT_EQ(peer(grid).colOcultas(), 1);
    control->pressKey(tk::VK_LEFT);  // column 1 is hidden: show it
    EXPECT_EQ(peer(grid).columnaActiva(), 1);
    EXPECT_EQ(peer(grid).colOcultas(), 0);
    EXPECT_EQ(peer(grid).desplazaX(), 0);
    control->pressKey(tk::VK_LEFT);
    EXPECT_EQ(peer(grid).columnaActiva(), 1);
}

TEST_F(GridInput, KeysReachTheOwnerAsTheirCallbacks) {
    standard();
    grid->setATeclasControl({113, 114, 115, 116, 117});
    EXPECT_EQ(control->send(Message{tk::WM_GETDLGCODE, 0, 0}), tk::DLGC_WANTALLKEYS);
    EXPECT_EQ(control->send(Message{tk::WM_ERASEBKGND, 0, 0}), 1);
    control->pressKey(tk::VK_RETURN);
    control->pressKey(tk::VK_ESCAPE);
    control->pressKey(tk::VK_F2);
    control->pressKey('A', 'a');           // not a grid key: it arrives as a character
    control->typeChar(static_cast<char>(0xF1));  // ñ
    control->typeChar('\b');               // below 32: nothing
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"TeclaControl 13", "TeclaControl 27", "TeclaControl 113",
                                                     "TeclaPulsada 97", "TeclaPulsada 241"}));
    EXPECT_EQ(peer(grid).ultimaTecla(), 8);
    EXPECT_FALSE(control->send(Message{tk::WM_KEYDOWN, 'B', 0}));
    // An editable grid starts an edit on Enter and characters; on a cell
    // that may not be edited the edit hands them to the owner, and keeps
    // none of them for a later edit.
    owner.calls.clear();
    grid->setSiEditable(true);
    control->pressKey(tk::VK_RETURN);
    EXPECT_EQ(peer(grid).ultimaTecla(), 0);
    control->typeChar('x');
    EXPECT_EQ(peer(grid).ultimaTecla(), 0);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"TeclaControl 13", "TeclaPulsada 120"}));
}

TEST_F(GridInput, TheEditorsClosingMessageMovesAsItSays) {
    standard(30, {{1, 100}, {2, 100}});
    showFrom(1, 3);
    // Each step is painted, as the screen is between two messages: the
    // paint leaves the source on the current record. The editor posts its
    // message; it arrives once the queue is drained.
    control->postMessage(Message{JGride::kMsgFinEdicion, 0, 2});  // row down
    EXPECT_EQ(peer(grid).filaActual(), 3);
    tk::headless::postQueue().drain();
    EXPECT_EQ(peer(grid).filaActual(), 4);
    paint();
    send(JGride::kMsgFinEdicion, 0, 3);  // next cell
    EXPECT_EQ(peer(grid).columnaActiva(), 2);
    EXPECT_EQ(peer(grid).filaActual(), 4);
    paint();
    send(JGride::kMsgFinEdicion, 0, 3);  // past the last cell: first column, next row
    EXPECT_EQ(peer(grid).columnaActiva(), 1);
    EXPECT_EQ(peer(grid).filaActual(), 5);
    paint();
    grid->dirEdicionSaltaA(util::Symbol("NUMERO"), true);
    EXPECT_EQ(grid->dirEdicion(), EditDirection::kDownToField);
    send(JGride::kMsgFinEdicion, 0, 6);  // down one row, to the column of the field named
    EXPECT_EQ(peer(grid).filaActual(), 6);
    EXPECT_EQ(peer(grid).columnaActiva(), 2);
    paint();
    grid->setColumnaActiva(1);
    EXPECT_EQ(grid->miraColCampo(util::Symbol("NUMERO")), 2);
    EXPECT_EQ(grid->miraSiguienteCampo(), util::Symbol("NUMERO"));
    send(JGride::kMsgFinEdicion, 0, 5);  // to the column of the field named
    EXPECT_EQ(peer(grid).columnaActiva(), 2);
    EXPECT_EQ(grid->dirEdicion(), EditDirection::kNone);
    EXPECT_EQ(grid->miraSiguienteCampo(), std::nullopt);
    send(JGride::kMsgFinEdicion, 0, 4);  // previous cell
    EXPECT_EQ(peer(grid).columnaActiva(), 1);
}

TEST_F(GridInput, ClicksSelectCellsBelowTheHeaderOnly) {
    struct Case {
        int header;
        POINT at;
        int row, column;
    };
    const Case cases[] = {
        {18, POINT{150, 18 + 3 * 18 + 5}, 4, 2},
        {18, POINT{150, 18}, 1, 1},         // the header's lower edge: nothing
        {18, POINT{250, 19}, 1, 1},         // right of every column: the row but not the column
        {0, POINT{150, 0}, 1, 1},           // no header: y = 0 is nothing either
        {0, POINT{150, 1}, 1, 2},
    };
    for (const Case& c : cases) {
        make(30, 300, 198, {{1, 100}, {2, 100}}, [&](JGride& g) { g.setTamCabecera(c.header); });
        paint();
        control->mouseDown(1, c.at);
        EXPECT_EQ(peer(grid).filaActual(), c.row) << c.at.x << "," << c.at.y;
        EXPECT_EQ(peer(grid).columnaActiva(), c.column) << c.at.x << "," << c.at.y;
        EXPECT_TRUE(control->hasFocus());
    }
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(GridInput, RightButtonMakesTheRowCurrentThenTellsTheOwner) {
    standard(7);
    control->mouseDown(2, POINT{20, 18 + 4 * 18 + 2});
    EXPECT_EQ(peer(grid).filaActual(), 5);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"BotonDerecho 5"}));
    control->mouseDown(2, POINT{20, 195});  // below the records
    EXPECT_EQ(owner.calls.size(), 1u);
}

TEST_F(GridInput, BottomStripMarkersScrollColumns) {
    standard(30, {{1, 100}, {2, 100}, {1, 100}});
    paint();
    ASSERT_TRUE(peer(grid).siMasDerecha());
    make(5, 300, 198, {{1, 100}, {2, 100}, {1, 100}});
    paint();
    control->mouseDown(1, POINT{270, 192});  // right marker, below the five records
    EXPECT_EQ(peer(grid).colOcultas(), 1);
    EXPECT_FALSE(control->invalidations.back());
    paint();
    control->mouseDown(1, POINT{10, 150});  // below the records but above the strip
    EXPECT_EQ(peer(grid).colOcultas(), 1);
    control->doubleClick(1, POINT{10, 195});  // left marker
    EXPECT_EQ(peer(grid).colOcultas(), 0);
}

TEST_F(GridInput, DoubleClicksGoToTheOwner) {
    standard(30, {{1, 100}, {2, 100}, {1, 100}});
    grid->escondeColHasta(1);
    paint();
    const int reads = source->fieldGets;
    control->doubleClick(1, POINT{50, 5});  // drawn under the pointer: column 2
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"CambiaOrden NUMERO"}));
    EXPECT_GT(source->fieldGets, reads);  // a full refresh follows
    paint();
    control->doubleClick(1, POINT{50, 17});  // y + 1 = 18 is not above the header's edge: row 1
    control->doubleClick(2, POINT{50, 40});  // the right button: nothing
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"CambiaOrden NUMERO", "DobleClick"}));

    // An owner that answers false is still followed by the full refresh.
    paint();
    owner.cambiaOrdenAnswer = false;
    const int before = source->fieldGets;
    control->doubleClick(1, POINT{50, 5});
    EXPECT_GT(source->fieldGets, before);
}

TEST_F(GridInput, InitCanMakeTheGridAsANewChildWindow) {
    auto made = JGride::create(*dialog, 900, tk::RECT{10, 20, 310, 218}, owner, util::Symbol("LISTA"));
    ASSERT_NE(made, nullptr);
    auto* child = dynamic_cast<HeadlessCustomControl*>(dialog->control(900));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->rect(), (tk::RECT{10, 20, 310, 218}));
    EXPECT_TRUE(child->scrollBarVisible());
    VectorSource rows = VectorSource::numbered(30);
    made->setup(&rows, numberedFields(), {{1, 100}, {2, 100}});
    made->setupSize();
    EXPECT_EQ(made->rowCount(), 10);  // (198 - 18) / 18
    EXPECT_EQ(JGride::create(*dialog, 900, tk::RECT{0, 0, 50, 50}, owner, util::Symbol("OTRA")), nullptr);
    made.reset();
}

// An owner with none of the optional callbacks.
class BareOwner : public GridOwner {};

TEST_F(GridInput, AnOwnerWithoutOptionalCallbacksIsLeftAlone) {
    BareOwner bare;
    make(30, 300, 198, {{1, 100}, {2, 100}}, nullptr, &bare);
    paint();
    const int reads = source->fieldGets;
    control->doubleClick(1, POINT{50, 5});
    EXPECT_EQ(source->fieldGets, reads);  // no refresh when the owner has no GRIDCAMBIAORDEN
    EXPECT_FALSE(peer(grid).siLeyendo());
    control->pressKey(tk::VK_RETURN);
    control->pressKey(tk::VK_ESCAPE);
    control->typeChar('a');
    control->mouseDown(2, POINT{20, 40});
    control->doubleClick(1, POINT{20, 40});
    EXPECT_EQ(peer(grid).filaActual(), 2);
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(GridInput, DraggingAColumnEdgeResizesIt) {
    standard(30, {{1, 100}, {2, 100}, {1, 100}});
    control->mouseMove(POINT{103, 5});  // within 4 pixels of column 1's right edge
    EXPECT_TRUE(control->hasMouseCapture());
    EXPECT_EQ(peer(grid).colRaton(), 1);
    EXPECT_EQ(peer(grid).modoArrastre(), 1);
    control->mouseMove(POINT{150, 60}, tk::MK_LBUTTON);
    control->mouseMove(POINT{160, 60}, tk::MK_LBUTTON);
    auto& log = control->screenLog();
    const auto bands = log.of(DrawOp::PatBlt);
    ASSERT_EQ(bands.size(), 3u);  // drawn at 150, erased, drawn at 160
    EXPECT_EQ(std::tie(bands[0].x, bands[0].y, bands[0].x2, bands[0].y2), std::make_tuple(149, 0, 2, 198));
    EXPECT_EQ(bands[1].x, 149);
    EXPECT_EQ(bands[2].x, 159);
    EXPECT_EQ(bands[0].flags, tk::PATINVERT);
    control->mouseUp(1, POINT{160, 60});
    EXPECT_EQ(peer(grid).columns()[0].width, 160);
    EXPECT_EQ(peer(grid).columns()[1].left, 160);
    EXPECT_EQ(peer(grid).columns()[2].right, 360);
    EXPECT_EQ(peer(grid).anchoTotal(), 360);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"PantallaRehacerAncho"}));
    EXPECT_FALSE(control->invalidations.back());
    EXPECT_FALSE(control->hasMouseCapture());
    EXPECT_TRUE(log.invertedBands().empty());
    EXPECT_EQ(peer(grid).xArrastre(), 0);
}

TEST_F(GridInput, EdgeDragsThatWouldLeaveFifteenPixelsOrLessChangeNothing) {
    standard();
    control->mouseMove(POINT{100, 5});
    control->mouseMove(POINT{15, 60}, tk::MK_LBUTTON);
    control->mouseMove(POINT{12, 60}, tk::MK_LBUTTON);  // 12 wide: not followed
    EXPECT_EQ(control->screenLog().of(DrawOp::PatBlt).size(), 1u);
    control->mouseUp(1, POINT{12, 60});
    EXPECT_EQ(peer(grid).columns()[0].width, 100);
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_TRUE(control->screenLog().invertedBands().empty());
}

TEST_F(GridInput, DraggingAHeaderMovesTheColumnWithAnOutlineDrawnTwice) {
    standard(30, {{1, 100}, {2, 100}, {3, 50}});
    control->mouseMove(POINT{30, 5});
    EXPECT_EQ(peer(grid).modoArrastre(), 2);
    control->mouseMove(POINT{30, 60}, tk::MK_LBUTTON);
    auto& log = control->screenLog();
    EXPECT_EQ(log.invertedBands(), (std::vector<std::tuple<int, int, int, int>>{
                                       {0, 0, 2, 198}, {0, 0, 100, 2}, {0, 18, 100, 2}, {0, 198, 100, 2}, {100, 0, 2, 198}}));
    control->mouseMove(POINT{250, 60}, tk::MK_LBUTTON);
    EXPECT_EQ(log.of(DrawOp::PatBlt).size(), 15u);
    EXPECT_EQ(log.invertedBands().size(), 5u);
    control->mouseUp(1, POINT{250, 60});
    EXPECT_EQ(grid->aColumnasN(), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(log.of(DrawOp::PatBlt).size(), 20u);
    EXPECT_TRUE(log.invertedBands().empty());
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"PantallaRehacerAncho"}));
}

TEST_F(GridInput, HeaderHotZonesObeyTheirFlagsAndTheCaptureEnds) {
    standard();
    grid->setSiTamColumnas(false);
    control->mouseMove(POINT{97, 5});  // the edge zone wins over the body, and resizing is off
    EXPECT_EQ(peer(grid).colRaton(), 0);
    EXPECT_FALSE(control->hasMouseCapture());
    control->mouseMove(POINT{50, 5});
    EXPECT_TRUE(control->hasMouseCapture());
    control->mouseMove(POINT{50, 30});  // out of the header band
    EXPECT_FALSE(control->hasMouseCapture());
    grid->setSiMovColumnas(false);
    control->mouseMove(POINT{50, 5});
    EXPECT_FALSE(control->hasMouseCapture());
    grid->setSiMovColumnas(true);
    control->mouseMove(POINT{50, 5});
    control->mouseMove(POINT{60, 5}, tk::MK_LBUTTON);
    EXPECT_EQ(control->screenLog().invertedBands().size(), 5u);
    control->setFocus();
    control->loseFocus();  // losing the focus ends the drag without a change
    EXPECT_FALSE(peer(grid).siConFoco());
    EXPECT_FALSE(control->hasMouseCapture());
    EXPECT_TRUE(control->screenLog().invertedBands().empty());
    control->mouseUp(1, POINT{60, 5});
    EXPECT_EQ(grid->aColumnasN(), (std::vector<int>{1, 2}));
    // A press and release without a drag changes nothing.
    control->mouseMove(POINT{50, 5});
    control->mouseDown(1, POINT{50, 5});
    control->mouseUp(1, POINT{50, 5});
    EXPECT_EQ(grid->aColumnasN(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(owner.calls.empty());
}

}  // namespace
}  // namespace zaro::grid::testing

namespace zaro::grid::testing {
namespace {

// Writes down the messages a control receives.
class MessageLog : public tk::CustomControlHandler {
public:
    void onPaint(tk::Canvas&, const tk::RECT&) override {}
    std::optional<std::int64_t> onMessage(const Message& m) override {
        messages.push_back(m);
        return 1;
    }
    std::vector<Message> messages;
};

TEST_F(GridTest, SendKeyPostsTheKeyThatTypesTheCharacterWithItsScanCode) {
    auto c = std::make_unique<HeadlessCustomControl>(*dialog, 300, tk::RECT{0, 0, 50, 20});
    MessageLog log;
    c->setHandler(&log);
    struct Case {
        char ch;
        bool typed;
        std::uint64_t key;
        std::int64_t scan;
    };
    for (const Case k : {Case{'a', true, 'A', 0x1E}, Case{'A', true, 'A', 0x1E}, Case{'7', true, '7', 0x08},
                         Case{' ', true, tk::VK_SPACE, 0x39}, Case{'\xF1', true, tk::VK_OEM_102, 0x56},
                         Case{'\xE1', false, 0, 0}}) {
        log.messages.clear();
        EXPECT_EQ(sendKey(*c, k.ch), k.typed) << k.ch;
        EXPECT_TRUE(log.messages.empty());  // posted, not sent
        EXPECT_FALSE(sysRefreshMsg(*c));
        if (!k.typed) {
            EXPECT_TRUE(log.messages.empty());
            continue;
        }
        ASSERT_EQ(log.messages.size(), 2u);
        EXPECT_EQ(log.messages[0].msg, tk::WM_KEYDOWN);
        EXPECT_EQ(log.messages[0].wParam, k.key);
        EXPECT_EQ(log.messages[0].lParam, (k.scan << 16) + 1);
        EXPECT_EQ(log.messages[1].msg, tk::WM_KEYUP);
        EXPECT_EQ(log.messages[1].lParam, (k.scan << 16) + 0xC0000001LL);
    }
}

TEST_F(GridTest, SysRefreshMsgHandlesOnlyThatWindowsMessagesUpToWmUser) {
    auto editor = std::make_unique<HeadlessCustomControl>(*dialog, 300, tk::RECT{0, 0, 50, 20});
    auto other = std::make_unique<HeadlessCustomControl>(*dialog, 301, tk::RECT{0, 0, 50, 20});
    MessageLog editorLog, otherLog;
    editor->setHandler(&editorLog);
    other->setHandler(&otherLog);
    other->postMessage(Message{tk::WM_CHAR, 'x', 0});
    editor->postMessage(Message{tk::WM_USER + 222, 1, 0});
    editor->postMessage(Message{tk::WM_KEYDOWN, 'A', 1});
    editor->postMessage(Message{tk::WM_USER, 0, 0});
    EXPECT_FALSE(sysRefreshMsg(*editor));
    ASSERT_EQ(editorLog.messages.size(), 2u);
    EXPECT_EQ(editorLog.messages[0].msg, tk::WM_KEYDOWN);
    EXPECT_EQ(editorLog.messages[1].msg, tk::WM_USER);
    EXPECT_TRUE(otherLog.messages.empty());
    // The rest keeps its turn.
    tk::headless::postQueue().drain();
    ASSERT_EQ(otherLog.messages.size(), 1u);
    ASSERT_EQ(editorLog.messages.size(), 3u);
    EXPECT_EQ(editorLog.messages[2].msg, tk::WM_USER + 222);
}

}  // namespace
}  // namespace zaro::grid::testing
