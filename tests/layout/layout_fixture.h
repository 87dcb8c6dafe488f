// The headless toolkit with a 1024 by 768 screen, a temporary shared folder
// and a window to place.
#pragma once

#include <gtest/gtest.h>

#include "toolkit/headless/headless_dialog.h"
#include "layout/window_position.h"
#include "support/temp_folder.h"

namespace zaro::layout {

class LayoutFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        toolkit_.metrics = {{tk::SM_CXSCREEN, 1024}, {tk::SM_CYSCREEN, 768},   {tk::SM_CXFULLSCREEN, 1024},
                            {tk::SM_CYFULLSCREEN, 738}, {tk::SM_CXDLGFRAME, 3}, {tk::SM_CYDLGFRAME, 4},
                            {tk::SM_CXVSCROLL, 17},   {20 /* SM_CYVSCROLL */, 18}, {tk::SM_CYCAPTION, 22},
                            {30 /* SM_CXSIZE */, 21}};
        tk::setToolkit(&toolkit_);
        place(window_, {100, 50, 400, 300});
    }
    void TearDown() override { tk::setToolkit(nullptr); }

    static void place(tk::Dialog& window, WindowRect r) {
        window.moveWindow(tk::RECT{r.left, r.top, r.left + r.width, r.top + r.height});
    }

    tk::headless::HeadlessToolkit toolkit_;
    testsupport::TempFolder folder_;
    tk::DialogHandler handler_;
    tk::headless::HeadlessDialog window_{tk::DialogTemplate{}, handler_};
};

}  // namespace zaro::layout
