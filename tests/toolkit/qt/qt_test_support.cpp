#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace zaro::tk::qt::test {

namespace {
int argc = 1;
char name[] = "qt_toolkit_tests";
char* argv[] = {name, nullptr};
std::unique_ptr<QApplication> app;

// The application is made before the first test and destroyed after the
// last, while Qt's own globals still exist.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { application(); }
    void TearDown() override { app.reset(); }
};
const auto* kEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
}  // namespace

QApplication& application() {
    if (!app) app = std::make_unique<QApplication>(argc, argv);
    return *app;
}

DialogTemplate testTemplate() {
    DialogTemplate t;
    t.name = "PRUEBA";
    t.caption = "Prueba";
    t.x = 27;
    t.y = 25;
    t.width = 323;
    t.height = 150;
    t.backgroundColor = rgb(0, 112, 166);
    const std::uint32_t visible = WS_VISIBLE;
    t.controls = {
        {kGrid, ControlKind::Custom, "HISTORICO", "", 2, 3, 208, 105, visible | WS_BORDER | WS_TABSTOP},
        {kEntry, ControlKind::Edit, "ENTRADA", "", 2, 126, 208, 19, visible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
         FontSpec{"MS Sans Serif", 12, true, false}},
        {kEight, ControlKind::PushButton, "OCHO", "8", 234, 35, 16, 14, visible | BS_FLAT | WS_TABSTOP,
         FontSpec{"MS Sans Serif", 8, true, false}},
        {kMemory, ControlKind::StaticText, "MEMORIA", "", 216, 3, 88, 12, visible | SS_RIGHT | SS_SUNKEN | WS_BORDER,
         FontSpec{}, kSystemColor, rgb(187, 193, 187)},
        {kOther, ControlKind::Edit, "OTRA", "", 216, 126, 50, 14, visible | WS_BORDER | WS_TABSTOP},
        {kSalir, ControlKind::PushButton, "SALIR", "Salir", 279, 124, 43, 21, visible | BS_FLAT | WS_TABSTOP},
    };
    return t;
}

}  // namespace zaro::tk::qt::test
