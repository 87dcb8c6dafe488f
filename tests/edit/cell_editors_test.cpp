// The grid's cell editors: what they post their grid for each way of
// leaving the cell.
#include <gtest/gtest.h>

#include "edit/cell_editor_notice.h"
#include "edit/md_prop_cb.h"
#include "edit/md_prop_sle.h"
#include "edit_fixture.h"
#include "toolkit/headless/headless_child_controls.h"
#include "toolkit/headless/headless_custom_control.h"
#include "toolkit/headless/post_queue.h"

namespace zaro::edit::test {
namespace {

using tk::headless::HeadlessChildEdit;
using tk::headless::HeadlessComboBox;

constexpr int kGridId = 100;

// Records the notices a grid receives.
class GridLog : public tk::CustomControlHandler {
public:
    void onPaint(tk::Canvas&, const tk::RECT&) override {}
    std::optional<std::int64_t> onMessage(const tk::Message& m) override {
        if (m.msg == kMsgFinEdicion) notices.emplace_back(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        return 0;
    }
    std::vector<std::pair<int, int>> notices;
};

class CellEditorsTest : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        auto grid = std::make_unique<tk::headless::HeadlessCustomControl>(
            *static_cast<tk::headless::HeadlessDialog*>(dialog_.get()), kGridId, tk::RECT{0, 0, 300, 200});
        grid_ = grid.get();
        grid_->setHandler(&log_);
        static_cast<tk::headless::HeadlessDialog*>(dialog_.get())->addControl(std::move(grid));
    }
    // The notices posted so far, delivered.
    std::vector<std::pair<int, int>> notices() {
        tk::headless::postQueue().drain();
        return log_.notices;
    }
    std::unique_ptr<MdPropSle> masked() {
        auto e = std::make_unique<MdPropSle>(*grid_, 11, 21, 58, 14);
        e->setFieldSpec(FieldSpec{'N', 10, 2, "", false});
        e->setTextValue("12,5");
        return e;
    }
    std::unique_ptr<MdPropCb> list() {
        auto cb = std::make_unique<MdPropCb>(*grid_, 10, 20, 61, 150);
        cb->fillUsing({"uno", "dos", "tres"});
        return cb;
    }
    static HeadlessChildEdit& window(MdPropSle& e) { return dynamic_cast<HeadlessChildEdit&>(e.edit()); }
    static HeadlessComboBox& window(MdPropCb& cb) { return dynamic_cast<HeadlessComboBox&>(cb.comboBox()); }

    tk::headless::HeadlessCustomControl* grid_ = nullptr;
    GridLog log_;
};

TEST_F(CellEditorsTest, EditorsAreBorderlessChildrenOverTheCell) {
    auto e = masked();
    auto& w = window(*e);
    EXPECT_EQ(w.id(), kGridId + 1010);
    EXPECT_EQ(w.rect(), (tk::RECT{11, 21, 69, 35}));
    EXPECT_EQ(w.style(), tk::WS_CHILD | tk::WS_VISIBLE | tk::ES_AUTOHSCROLL);
    EXPECT_EQ(w.exStyle() & tk::WS_EX_CLIENTEDGE, 0u);
    EXPECT_TRUE(e->conBrowser());
    EXPECT_EQ(e->editBuffer(), "     12,50");
    auto cb = list();
    auto& c = window(*cb);
    EXPECT_EQ(c.style() & tk::CBS_DROPDOWNLIST, tk::CBS_DROPDOWNLIST);
    EXPECT_EQ(c.style() & tk::CBS_DISABLENOSCROLL, tk::CBS_DISABLENOSCROLL);
    EXPECT_EQ(c.exStyle() & tk::WS_EX_CLIENTEDGE, 0u);
    EXPECT_EQ(cb->currentItemNo(), 1);
}

TEST_F(CellEditorsTest, EachLeavingKeyPostsOneNotice) {
    struct Case {
        int key;
        bool shift;
        std::pair<int, int> notice;
    };
    const Case cases[] = {
        {tk::VK_ESCAPE, false, {0, 3}}, {tk::VK_TAB, false, {1, 3}}, {tk::VK_TAB, true, {1, 4}},
        {tk::VK_UP, false, {1, 1}},     {tk::VK_DOWN, false, {1, 2}}, {tk::VK_RETURN, false, {1, 3}},
    };
    for (const Case& c : cases) {
        log_.notices.clear();
        toolkit_.keysDown.clear();
        if (c.shift) toolkit_.keysDown[tk::VK_SHIFT] = true;
        auto e = masked();
        EXPECT_TRUE(window(*e).pressKey(c.key)) << "the editor wants key " << c.key;
        EXPECT_TRUE(e->locked());
        EXPECT_EQ(notices(), (std::vector<std::pair<int, int>>{c.notice})) << "key " << c.key;
        EXPECT_EQ(e->editBuffer(), "     12,50");
    }
}

TEST_F(CellEditorsTest, EnterIsNotTypedAndASecondEnterPostsNothing) {
    auto e = masked();
    auto& w = window(*e);
    w.deliver(tk::Message{tk::WM_CHAR, '\r', 0});  // a carriage return alone is swallowed
    EXPECT_EQ(e->editBuffer(), "     12,50");
    e->setCurPos(8);
    w.typeText("3");
    EXPECT_EQ(e->editBuffer(), "    123,50");
    w.pressKey(tk::VK_RETURN);
    w.deliver(tk::Message{tk::WM_CHAR, '\r', 0});
    w.pressKey(tk::VK_RETURN);
    w.loseFocus();  // the grid destroys it: locked, no notice
    EXPECT_EQ(notices(), (std::vector<std::pair<int, int>>{{1, 3}}));
    e->update();
    EXPECT_EQ(e->value(), util::Value(123.5, 2));
}

TEST_F(CellEditorsTest, FocusLostPostsOnceEvenIfItComesBack) {
    auto e = masked();
    auto& w = window(*e);
    w.setFocus();
    w.loseFocus();
    w.setFocus();
    w.loseFocus();
    EXPECT_EQ(notices(), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_FALSE(e->locked());
    w.pressKey(tk::VK_TAB);  // a leaving key still posts its own
    EXPECT_EQ(notices(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 3}}));
}

TEST_F(CellEditorsTest, ListEditorMovesWithArrowsAndLeavesWithEnterTabEsc) {
    auto cb = list();
    auto& w = window(*cb);
    w.pressKey(tk::VK_DOWN);
    w.pressKey(tk::VK_DOWN);
    w.pressKey(tk::VK_UP);
    EXPECT_EQ(cb->currentItemNo(), 2);
    EXPECT_TRUE(notices().empty());
    toolkit_.keysDown[tk::VK_SHIFT] = true;
    w.pressKey(tk::VK_TAB);
    w.pressKey(tk::VK_ESCAPE);  // locked: nothing more
    EXPECT_EQ(notices(), (std::vector<std::pair<int, int>>{{1, 4}}));

    log_.notices.clear();
    toolkit_.keysDown.clear();
    auto other = list();
    window(*other).pressKey(tk::VK_ESCAPE);
    window(*other).loseFocus();
    EXPECT_EQ(notices(), (std::vector<std::pair<int, int>>{{0, 3}}));

    log_.notices.clear();
    auto third = list();
    window(*third).loseFocus();
    window(*third).loseFocus();
    third->setLock();
    window(*third).pressKey(tk::VK_RETURN);
    EXPECT_EQ(notices(), (std::vector<std::pair<int, int>>{{0, 0}}));
}

}  // namespace
}  // namespace zaro::edit::test
