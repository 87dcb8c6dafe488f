#include "toolkit/qt/qt_program.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <exception>

#include "toolkit/error_boundary.h"
#include "toolkit/qt/qt_application.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_error_dialog.h"
#include "toolkit/qt/qt_font.h"
#include "toolkit/qt/qt_shell.h"
#include "toolkit/qt/qt_toolkit.h"
#include "toolkit/toolkit.h"

namespace zaro::tk::qt {
namespace {

// The toolkit, the error dialog and the shell exist as long as the application object.
class Installed {
public:
    Installed(Toolkit& toolkit, ErrorDialog& dialog, Shell& shell) {
        setToolkit(&toolkit);
        setErrorDialog(&dialog);
        setShell(&shell);
    }
    ~Installed() {
        setShell(nullptr);
        setErrorDialog(nullptr);
        setToolkit(nullptr);
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

}  // namespace

int runQtProgram(int& argc, char** argv, const ProgramStart& program) {
    try {
        FontConfigurationPreload fontConfiguration;  // read while Qt connects to the display
        QtApplication application(argc, argv);
        QApplication::setApplicationName(program.name);
        QApplication::setDesktopFileName(program.name);
        if (program.prepare) program.prepare();
        QtToolkit toolkit;
        QtErrorDialog errorDialog;
        QtShell shell;
        const Installed installed(toolkit, errorDialog, shell);
        fontConfiguration.wait();
        for (;;) {
            // An error of the start goes to the error handler while the
            // application can still show its dialog; a retry starts again.
            try {
                return program.start();
            } catch (...) {
                if (!handleUnexpected(std::current_exception(), Escape::kStart)) return program.failureStatus;
            }
        }
    } catch (...) {
        (void)handleUnexpected(std::current_exception(), Escape::kStart);
    }
    return program.failureStatus;
}

std::optional<int> runUntilClosed(Dialog& window) {
    auto* dialog = dynamic_cast<QtDialog*>(&window);
    if (!dialog || !window.isOpen()) return std::nullopt;
    const QMetaObject::Connection ends =
        QObject::connect(dialog->widget(), &QDialog::finished, QCoreApplication::instance(), &QCoreApplication::quit);
    const int status = QApplication::exec();
    QObject::disconnect(ends);
    return status;
}

QObject* watchReadable(int fd, std::function<void()> readable) {
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [readable = std::move(readable)] { readable(); });
    return notifier;
}

void bringToFront(Dialog* window) {
    auto* dialog = dynamic_cast<QtDialog*>(window);
    bringToFront(dialog ? static_cast<QWidget*>(dialog->widget()) : QApplication::activeModalWidget());
}

}  // namespace zaro::tk::qt
