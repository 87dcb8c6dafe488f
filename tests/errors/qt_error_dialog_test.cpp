// The error dialog on real Qt widgets, and the Qt event dispatch handing an
// escaped exception to the error handler.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "error_texts.h"
#include "errors/def_error.h"
#include "errors/run_time.h"
#include "support/temp_folder.h"
#include "toolkit/error_boundary.h"
#include "toolkit/headless/scripted_error_dialog.h"
#include "toolkit/qt/qt_application.h"
#include "toolkit/qt/qt_error_dialog.h"
#include "toolkit/qt/qt_toolkit.h"
#include "toolkit/toolkit.h"

namespace zaro::errors {
namespace {

tk::qt::QtApplication& application() {
    static int argc = 1;
    static char name[] = "errors_qt_tests";
    static char* argv[] = {name, nullptr};
    static tk::qt::QtApplication app(argc, argv);
    return app;
}

struct Seen {
    QString title, text;
    QStringList buttons;
};

// Shows the dialog and, once it is up, notes what it shows and presses `press`.
int showAndPress(const tk::ErrorDialogRequest& request, const QString& press, Seen& seen) {
    (void)application();
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.title = box->windowTitle();
        seen.text = box->text();
        for (QAbstractButton* b : box->buttons()) {
            seen.buttons << b->text();
            if (b->text() == press) b->click();
        }
    });
    tk::qt::QtErrorDialog dialog;
    return dialog.show(request);
}

TEST(QtErrorDialog, OffersOnlyWhatIsAllowedAndAnswersTheChoice) {
    tk::ErrorDialogRequest request{"ERROR", "Error Code:  21 [ OPEN ERROR ]\r\nFilename: a\xF1o.dbf\r\n", true,
                                   tk::kErrorAnswerRetry, 0x80000000u};
    Seen seen;
    EXPECT_EQ(showAndPress(request, "Reintentar", seen), tk::kErrorAnswerRetry);
    EXPECT_EQ(seen.title, "ERROR");
    EXPECT_EQ(seen.text, QString::fromUtf8("Error Code:  21 [ OPEN ERROR ]\nFilename: a\xC3\xB1o.dbf\n"));
    EXPECT_EQ(seen.buttons.size(), 3);
    EXPECT_TRUE(seen.buttons.contains("Continuar"));

    Seen def;
    EXPECT_EQ(showAndPress(request, "Continuar", def), tk::kErrorAnswerDefault);

    request.allowDefault = false;
    request.retryChoice = 0;
    request.title = "WARNING";
    Seen endOnly;
    EXPECT_EQ(showAndPress(request, "Terminar", endOnly), tk::kErrorAnswerEnd);
    EXPECT_EQ(endOnly.buttons, QStringList{"Terminar"});
    EXPECT_EQ(endOnly.title, "WARNING");
}

TEST(QtErrorDialog, AnExceptionEscapingAnEventHandlerReachesTheHandler) {
    (void)application();
    testsupport::TempFolder folder;
    setDefErrorSettings(DefErrorSettings{folder.path(), true, false, testing::sampleContext});
    tk::headless::ScriptedErrorDialog dialog;
    tk::setErrorDialog(&dialog);
    tk::setUnexpectedHandler(defErrorFor);

    int attempts = 0;
    QObject target;
    QMetaObject::invokeMethod(&target, [] { throw std::logic_error("roto"); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &target,
        [&] {
            if (++attempts > 1) return;
            Error e;
            e.genCode = 23;
            e.canRetry = true;
            throw ErrorException(e);
        },
        Qt::QueuedConnection);
    dialog.answers = {tk::kErrorAnswerDefault, tk::kErrorAnswerRetry};
    QCoreApplication::processEvents();

    EXPECT_EQ(attempts, 2);
    ASSERT_EQ(dialog.shown.size(), 2u);
    EXPECT_TRUE(dialog.shown[0].message.starts_with(
        "Error Code:  roto\r\nSubsystem: std::logic_error\r\nDescription: roto\r\nCallStack: \r\nzaro::errors::defErrorFor"))
        << dialog.shown[0].message;
    EXPECT_NE(dialog.shown[0].message.find("zaro::tk::qt::QtApplication::notify (Line: "), std::string::npos)
        << dialog.shown[0].message;
    EXPECT_TRUE(std::filesystem::exists(folder / "QXERROR.LOG"));
    tk::setUnexpectedHandler({});
    tk::setErrorDialog(nullptr);
}

// While the error dialog is up, Qt goes on delivering timers and paints:
// one that fails again is logged and answered with its default, and the
// program goes on once the first error's dialog is answered.
TEST(QtErrorDialog, FurtherErrorsWhileTheDialogIsUpAreLoggedAndGoOn) {
    (void)application();
    testsupport::TempFolder folder;
    setDefErrorSettings(DefErrorSettings{folder.path(), true, false, testing::sampleContext});
    tk::qt::QtToolkit toolkit;
    tk::setToolkit(&toolkit);
    tk::qt::QtErrorDialog dialog;
    tk::setErrorDialog(&dialog);
    tk::setUnexpectedHandler(defErrorFor);

    int further = 0;
    QStringList shown;
    QTimer failing;  // as a paint that fails every time
    failing.setInterval(1);
    QObject::connect(&failing, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (further < 3) {
            ++further;
            throw std::runtime_error("otra vez");
        }
        failing.stop();
        shown << box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Continuar") b->click();
    });
    failing.start();
    QTimer closer;  // any other box (one that ends the program) is closed
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Continuar") return;
        box->reject();
    });
    closer.start();
    QObject target;
    QMetaObject::invokeMethod(&target, [] { throw std::logic_error("la primera"); }, Qt::QueuedConnection);
    for (int i = 0; i < 50 && failing.isActive(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    EXPECT_EQ(further, 3);
    ASSERT_EQ(shown.size(), 1) << "one dialog, for the first error";
    EXPECT_TRUE(shown[0].startsWith("Error Code:  la primera")) << shown[0].toStdString();
    std::ifstream in(folder / "QXERROR.LOG", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t entries = 0;
    for (std::size_t at = log.find("Description: otra vez"); at != std::string::npos;
         at = log.find("Description: otra vez", at + 1))
        ++entries;
    EXPECT_EQ(entries, 3u) << log;
    EXPECT_NE(log.find("Description: la primera"), std::string::npos);
    tk::setUnexpectedHandler({});
    tk::setErrorDialog(nullptr);
    tk::setToolkit(nullptr);
}

}  // namespace
}  // namespace zaro::errors

// A message box brings up Qt Gui's font machinery, which keeps process-long
// caches (fontconfig, freetype and Qt Gui's own, whose allocation stacks end
// inside libQt6Gui); they are not leaks of the error dialog.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libfreetype.so\nleak:libQt6Gui.so\n";
}
