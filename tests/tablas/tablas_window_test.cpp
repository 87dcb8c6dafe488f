// The table browser's window on the in-memory toolkit: refused values,
// appending, deleting and recalling, the order list and read-only opening.
#include <gtest/gtest.h>

#include "dbf/db_server.h"
#include "support/temp_folder.h"
#include "tablas/tablas_window.h"
#include "toolkit/headless/headless_custom_control.h"
#include "toolkit/headless/headless_dialog.h"
#include "toolkit/headless/post_queue.h"
#include "grid/jgride_test_peer.h"

namespace zaro::tablas {
namespace {

using tk::headless::HeadlessCustomControl;
using tk::headless::HeadlessDialog;

// Makes the custom controls the in-memory dialogs lack, and queues keys for
// the grid of the next dialog after the first (a list the window opens),
// which its modal loop then delivers.
class WindowToolkit : public tk::headless::HeadlessToolkit {
public:
    // For each Custom control, any queued keys are posted as WM_KEYDOWN messages. listKeys is not
    // cleared here, so every dialog made while it is non-empty gets the same keys. Tests set it
    // only after the window's own dialog was made with it empty.
    std::unique_ptr<tk::Dialog> createDialog(const tk::DialogTemplate& tmpl, tk::DialogHandler& handler) override {
        auto d = std::make_unique<HeadlessDialog>(tmpl, handler);
        for (const tk::ControlTemplate& c : tmpl.controls) {
            if (c.kind != tk::ControlKind::Custom) continue;
            auto control = std::make_unique<HeadlessCustomControl>(*d, c.id, tk::RECT{0, 0, 600, 300});
            // The list is painted before the user's keys reach it.
            if (!listKeys.empty())
                tk::headless::postQueue().post(alive, [shown = control.get()] { shown->paint(); });
            for (int key : listKeys)
                control->postMessage(tk::Message{tk::WM_KEYDOWN, static_cast<std::uint64_t>(key), 0});
            d->addControl(std::move(control));
        }
        return d;
    }
    std::vector<int> listKeys;
    // A token handed over with every posted paint; it lives exactly as long as the toolkit.
    std::shared_ptr<const int> alive = std::make_shared<const int>(0);
};

class TablasWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        tk::setToolkit(&toolkit);
        file = folder / "ventas.dbf";
        // IMPORTE N 5,1 holds at most five characters, point and one decimal included. 99.5 fits,
        // while 123456.0 does not.
        const dbf::Structure s{{"CLIENTE", 'C', 8, 0}, {"IMPORTE", 'N', 5, 1}, {"NOTA", 'M', 10, 0}};
        ASSERT_TRUE(dbf::DbServer::createTable(file, s));
        dbf::DbServer t(file, dbf::ShareMode::kExclusive);
        for (const char* n : {"Pepa", "Ana", "Luis"}) {
            ASSERT_TRUE(t.append());
            t.fieldPut(util::Value("CLIENTE"), util::Value(n));
            t.fieldPut(util::Value("IMPORTE"), util::Value(2.5, 1));
            // A two-line memo; the grid shows only the text before the CR LF.
            t.fieldPut(util::Value("NOTA"), util::Value("primera\r\nsegunda"));
        }
        ASSERT_TRUE(t.createOrder("CLIENTE", folder / "ventas.cdx", "CLIENTE"));
        // Leaves the table in natural order, which F4's first list entry stands for.
        t.setOrder(0);
        ASSERT_TRUE(t.close());
    }
    void TearDown() override {
        // Drops posted tasks so none run against a later test's objects.
        tk::headless::postQueue().clear();
        tk::setToolkit(nullptr);
    }
    // A bad_cast is thrown if the grid's control is not the headless one this toolkit made.
    HeadlessCustomControl& control(TablasWindow& w) { return dynamic_cast<HeadlessCustomControl&>(w.gridControl()); }

    WindowToolkit toolkit;
    testsupport::TempFolder folder;
    std::filesystem::path file;
};

TEST_F(TablasWindowTest, AValueTheFieldCannotHoldIsRefusedAndTheRecordKeepsItsOwn) {
    dbf::DbServer server(file, dbf::ShareMode::kExclusive);
    TablasWindow w(server, false);
    // Refused with one box naming the field, and record 2 keeps its 2.5.
    EXPECT_FALSE(w.gridPonValor(util::Symbol("TABLA"), 2, util::Symbol("IMPORTE"), util::Value(123456.0, 1)));
    ASSERT_EQ(toolkit.shown.size(), 1u);
    EXPECT_NE(toolkit.shown[0].text.find("IMPORTE"), std::string::npos);
    ASSERT_TRUE(server.goTo(2));
    EXPECT_EQ(server.fieldGet(util::Value("IMPORTE")).number(), 2.5);
    EXPECT_TRUE(w.gridPonValor(util::Symbol("TABLA"), 2, util::Symbol("IMPORTE"), util::Value(99.5, 1)));
    ASSERT_TRUE(server.goTo(2));
    EXPECT_EQ(server.fieldGet(util::Value("IMPORTE")).number(), 99.5);
}

TEST_F(TablasWindowTest, InsertAppendsDeleteMarksAndRecallsAndMemosShowTheirFirstLine) {
    dbf::DbServer server(file, dbf::ShareMode::kExclusive);
    TablasWindow w(server, false);
    control(w).paint();
    EXPECT_EQ(peer(w.grid()).numCols(), 3);
    // Column 2, IMPORTE, is numeric and so right-aligned.
    EXPECT_EQ(peer(w.grid()).columns()[1].align, grid::kAlignRight);
    EXPECT_EQ(w.grid().bufferValor(1, 3), util::Value("primera"));

    // Delete toggles the current record: the first press marks it, the second recalls it. The row
    // colour follows the deleted flag, and -1 means no colour of its own.
    control(w).pressKey(tk::VK_DELETE);
    ASSERT_TRUE(server.goTo(1));
    EXPECT_TRUE(server.deleted());
    EXPECT_EQ(w.gridPreguntaColor(util::Symbol("TABLA"), true).background, kDeletedBackground);
    control(w).pressKey(tk::VK_DELETE);
    ASSERT_TRUE(server.goTo(1));
    EXPECT_FALSE(server.deleted());
    EXPECT_EQ(w.gridPreguntaColor(util::Symbol("TABLA"), false).background, -1);

    control(w).paint();
    w.grid().setColumnaActiva(2);
    // Insert appends record 4, moves the pointer to it and sends the active column back to the
    // first one.
    control(w).pressKey(tk::VK_INSERT);
    control(w).paint();
    EXPECT_EQ(server.recCount(), 4);
    EXPECT_EQ(w.grid().getCurRec(), 4);
    EXPECT_EQ(peer(w.grid()).columnaActiva(), 1);

    control(w).pressKey(tk::VK_ESCAPE);
    EXPECT_FALSE(w.window().isOpen());
}

TEST_F(TablasWindowTest, F4PicksTheOrderAndTheTitleShowsIt) {
    dbf::DbServer server(file, dbf::ShareMode::kExclusive);
    TablasWindow w(server, false);
    control(w).paint();
    EXPECT_EQ(w.window().caption(), "VENTAS - Tablas ZARO");
    // The list's first entry is the natural order and the second is CLIENTE. In that order Ana,
    // record 2, comes first.
    toolkit.listKeys = {tk::VK_DOWN, tk::VK_RETURN};  // the second entry: the CLIENTE order
    control(w).pressKey(tk::VK_F4);
    EXPECT_EQ(w.window().caption(), "VENTAS [CLIENTE] - Tablas ZARO");
    control(w).paint();
    EXPECT_EQ(peer(w.grid()).recVista(1), 2) << "Ana first";

    toolkit.listKeys = {tk::VK_ESCAPE};
    control(w).pressKey(tk::VK_F4);
    EXPECT_EQ(w.window().caption(), "VENTAS [CLIENTE] - Tablas ZARO") << "Esc leaves the order";
    // Return on the first entry picks the natural order, and the caption loses its bracket.
    toolkit.listKeys = {tk::VK_RETURN};  // "Orden natural"
    control(w).pressKey(tk::VK_F4);
    EXPECT_EQ(w.window().caption(), "VENTAS - Tablas ZARO");
}

TEST_F(TablasWindowTest, F3ShowsTheTickedFields) {
    dbf::DbServer server(file, dbf::ShareMode::kExclusive);
    TablasWindow w(server, false);
    control(w).paint();
    // Tick CLIENTE and NOTA, then F4 (a control key of the marking list) takes them.
    toolkit.listKeys = {tk::VK_RETURN, tk::VK_DOWN, tk::VK_DOWN, tk::VK_RETURN, tk::VK_F4};
    control(w).pressKey(tk::VK_F3);
    EXPECT_EQ(w.grid().aColumnasN(), (std::vector<int>{1, 3}));
    toolkit.listKeys = {tk::VK_ESCAPE};
    control(w).pressKey(tk::VK_F3);
    EXPECT_EQ(w.grid().aColumnasN(), (std::vector<int>{1, 3})) << "Esc keeps the columns";
}

TEST_F(TablasWindowTest, ReadOnlyOpensNoEditor) {
    // The server is opened shared and read-only, and the window is told it is read-only.
    dbf::DbServer server(file, dbf::ShareMode::kShared, true);
    TablasWindow w(server, true);
    control(w).paint();
    w.grid().setColumnaActiva(1);
    control(w).typeChar('x');
    control(w).pressKey(tk::VK_RETURN);
    EXPECT_EQ(peer(w.grid()).textEditor(), nullptr);
    EXPECT_EQ(peer(w.grid()).columnaActiva(), 2) << "Enter moves on";
    control(w).pressKey(tk::VK_INSERT);
    // Insert appends nothing, so the count stays at the three records from SetUp.
    EXPECT_EQ(server.recCount(), 3);
}

}  // namespace
}  // namespace zaro::tablas
