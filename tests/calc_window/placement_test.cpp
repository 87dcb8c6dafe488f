// The calculator opened for a target control: on a tall screen it opens
// beside the target and takes its text (headless toolkit, exact rectangles).
#include <gtest/gtest.h>

#include "../support/temp_folder.h"
#include "toolkit/headless/headless_dialog.h"
#include "calc/calcu.h"
#include "layout/datos_video.h"
#include "resources/calcu_template.h"
#include "util/currency.h"
#include "support/settings_guard.h"
#include "util/settings.h"

namespace zaro::window::testing {
namespace {

class NoTape : public calc::TapeView {
public:
    void ponBien() override {}
    void refresh(grid::RefreshKind) override {}
};

struct PlacementCase {
    int screenWidth, screenHeight;
    tk::RECT target;
    tk::POINT expected;  // the window's top-left corner
};

class TargetControl : public ::testing::Test {
protected:
    testsupport::SettingsGuard settings_;
    void SetUp() override {
        tk::setToolkit(&toolkit_);
        util::setSeparators(util::NumberSeparators{'.', ','});
        util::monedas("Pesetas", "Euros", 166.386);
        caller_.name = "CALLER";
        caller_.width = 200;
        caller_.height = 100;
        caller_.controls.push_back(tk::ControlTemplate{1, tk::ControlKind::Edit, "CAMPO", "", 2, 2, 60, 12, tk::WS_VISIBLE, {}});
    }
    void TearDown() override {
        layout::setVideo(nullptr);
        tk::setToolkit(nullptr);
    }

    tk::headless::HeadlessToolkit toolkit_;
    tk::DialogTemplate caller_;
    tk::DialogHandler callerLogic_;
    testsupport::TempFolder folder_;
};

TEST_F(TargetControl, WindowOpensBesideTheTargetOnTallScreensAndTakesItsText) {
    const tk::RECT templatePlace = [] {
        tk::DialogHandler none;
        return tk::headless::HeadlessDialog(resources::calcuTemplate(), none).windowRect();
    }();
    const int w = templatePlace.width(), h = templatePlace.height();
    const PlacementCase cases[] = {
        {1024, 768, {100, 700, 300, 720}, {100, 700 - h}},    // above the target
        {1024, 768, {100, 100, 300, 120}, {100, 120}},        // no room above: below it
        {1024, 768, {900, 700, 1000, 720}, {1024 - w, 700 - h}},  // kept inside the screen's width
        {400, 768, {100, 700, 300, 720}, {0, 700 - h}},       // a negative left becomes 0
        {1024, 600, {100, 500, 300, 520}, {templatePlace.left, templatePlace.top}},  // short screen: stays
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screenWidth << "x" << c.screenHeight << " target " << c.target.left
                                        << "," << c.target.top);
        toolkit_.metrics[tk::SM_CXSCREEN] = c.screenWidth;
        toolkit_.metrics[tk::SM_CYSCREEN] = c.screenHeight;
        layout::setVideo(std::make_unique<layout::DatosVideo>(folder_ / "video"));
        // The window reads the screen through VIDEO, which read it at its creation.
        toolkit_.metrics[tk::SM_CXSCREEN] = 5000;
        toolkit_.metrics[tk::SM_CYSCREEN] = c.screenHeight > 760 ? 600 : 900;

        auto callerWindow = toolkit_.createDialog(caller_, callerLogic_);
        callerWindow->show();
        tk::Control* target = callerWindow->control(1);
        target->setRect(c.target);
        target->setText("1234,5");

        calc::Calcu calcu(folder_.path(), [](tk::Dialog&, table::JTabla&) { return std::make_unique<NoTape>(); });
        auto window = toolkit_.createDialog(resources::calcuTemplate(), calcu);
        window->show();  // INIT: no target yet
        calcu.setup(target);
        auto& headless = static_cast<tk::headless::HeadlessDialog&>(*window);
        headless.paint();
        const tk::RECT placed = window->windowRect();
        EXPECT_EQ(placed.left, c.expected.x);
        EXPECT_EQ(placed.top, c.expected.y);
        EXPECT_EQ(placed.width(), w);
        EXPECT_EQ(placed.height(), h);
        EXPECT_EQ(window->control(101)->text(), "1234,5");

        // Only the first paint places the window.
        window->moveWindow(tk::RECT{5, 5, 5 + w, 5 + h});
        headless.paint();
        EXPECT_EQ(window->windowRect().left, 5);

        // "Grabar" hands the value to the target, not to the clipboard.
        toolkit_.clipboard().setText("before");
        window->control(101)->setText("77");
        calcu.grabaClipboard();
        EXPECT_EQ(target->text(), "77");
        EXPECT_EQ(toolkit_.clipboard().text(), "before");
    }
}

}  // namespace
}  // namespace zaro::window::testing
