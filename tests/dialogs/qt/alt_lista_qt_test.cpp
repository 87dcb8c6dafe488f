// The value list dialog on real Qt widgets, offscreen: it belongs to its
// owner window, and the keys that accept a pick and the close box end it as
// they say.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "dialogs/alt_lista.h"
#include "toolkit/qt/qt_custom_control.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_toolkit.h"
#include "util/settings.h"

namespace zaro::dialogs {
namespace {

int argc = 1;
char programName[] = "dialogs_qt_tests";
char* argv[] = {programName, nullptr};
std::unique_ptr<QApplication> app;

class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { app.reset(); }
};
const auto* kEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

class AltListaQt : public ::testing::Test {
protected:
    void SetUp() override {
        if (!app) app = std::make_unique<QApplication>(argc, argv);
        toolkit = std::make_unique<tk::qt::QtToolkit>();
        tk::setToolkit(toolkit.get());
        util::setSeparators(util::NumberSeparators{'.', ','});
        tk::DialogTemplate t;
        t.name = "DUENO";
        t.caption = "Ventana";
        t.width = 300;
        t.height = 200;
        owner = toolkit->createDialog(t, handler);
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ownerWidget()));
    }
    void TearDown() override {
        owner.reset();
        tk::setToolkit(nullptr);
        toolkit.reset();
    }
    QWidget* ownerWidget() { return static_cast<tk::qt::QtDialog&>(*owner).widget(); }
    static QWidget* widgetOf(VAltLista& d) { return static_cast<tk::qt::QtDialog&>(d.window()).widget(); }
    static QWidget* surfaceOf(VAltLista& d) {
        return static_cast<tk::qt::QtCustomControl&>(d.gridControl()).frame()->surface();
    }
    // Runs the pick in marking mode over three rows; `inside` acts while it is open.
    util::Value pick(const std::function<void(VAltLista&)>& inside) {
        AltLista call(owner.get(), {util::Value("Uno"), util::Value("Dos"), util::Value("Tres")}, util::Value(10),
                      "Elige", true);
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(widgetOf(call.dialog())));
            inside(call.dialog());
        });
        return call.run();
    }
    static std::vector<std::int64_t> positions(const util::Value& v) {
        std::vector<std::int64_t> out;
        if (v.isList() && v.list())
            for (const util::Value& p : *v.list()) out.push_back(p.integer());
        return out;
    }

    std::unique_ptr<tk::qt::QtToolkit> toolkit;
    tk::DialogHandler handler;
    std::unique_ptr<tk::Dialog> owner;
};

TEST_F(AltListaQt, TheDialogBelongsToItsOwnerWindow) {
    bool owned = false, transient = false, dialogKind = false;
    pick([&](VAltLista& d) {
        QWidget* w = widgetOf(d);
        owned = w->parentWidget() == ownerWidget();
        transient = w->windowHandle() && w->windowHandle()->transientParent() == ownerWidget()->windowHandle();
        dialogKind = (w->windowFlags() & Qt::WindowType_Mask) == Qt::Dialog;
        QTest::keyClick(surfaceOf(d), Qt::Key_Escape);
    });
    EXPECT_TRUE(owned);
    EXPECT_TRUE(transient) << "it stays above its owner";
    EXPECT_TRUE(dialogKind) << "no task-bar entry of its own";
}

// Down and Enter tick the second row before any paint; W (or F4) accepts
// the ticked rows; the close box cancels.
TEST_F(AltListaQt, ControlKeysAcceptThePickAndTheCloseBoxCancels) {
    for (const Qt::Key accept : {Qt::Key_W, Qt::Key_F4}) {
        const util::Value picked = pick([&](VAltLista& d) {
            QWidget* grid = surfaceOf(d);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
            QTest::keyClick(grid, accept);
        });
        EXPECT_EQ(positions(picked), (std::vector<std::int64_t>{2})) << static_cast<int>(accept);
    }
    const util::Value cancelled = pick([&](VAltLista& d) {
        QWidget* grid = surfaceOf(d);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        widgetOf(d)->close();
    });
    EXPECT_TRUE(positions(cancelled).empty());
}

}  // namespace
}  // namespace zaro::dialogs
