// tablas: shows and edits one dBASE table in a grid window.
#include <QApplication>
#include <QIcon>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "toolkit/qt/qt_application.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_error_dialog.h"
#include "toolkit/qt/qt_font.h"
#include "toolkit/qt/qt_shell.h"
#include "toolkit/qt/qt_toolkit.h"
#include "errors/def_error.h"
#include "errors/fatal_signals.h"
#include "tablas/start.h"
#include "tablas/tablas_options.h"

namespace {

using namespace zaro;

// The toolkit, the error dialog and the shell exist as long as the application object.
struct ToolkitInstalled {
    ToolkitInstalled(tk::Toolkit& toolkit, tk::ErrorDialog& dialog, tk::Shell& shell) {
        tk::setToolkit(&toolkit);
        tk::setErrorDialog(&dialog);
        tk::setShell(&shell);
    }
    ~ToolkitInstalled() {
        tk::setShell(nullptr);
        tk::setErrorDialog(nullptr);
        tk::setToolkit(nullptr);
    }
    ToolkitInstalled(const ToolkitInstalled&) = delete;
    ToolkitInstalled& operator=(const ToolkitInstalled&) = delete;
};

// tablas starts in any folder: its error log goes beside the shared folder
// of the installed calculator, never into the folder the terminal stands in.
std::filesystem::path logFolder(const std::filesystem::path& shared) { return shared.parent_path().parent_path(); }

// For start-up measurements: TABLAS_PAINTED_FD names a descriptor that
// gets one line when the first page is on the screen.
void reportFirstPaint(tablas::TablasWindow& window) {
    const char* fd = std::getenv("TABLAS_PAINTED_FD");
    if (!fd || !*fd) return;
    const int descriptor = std::atoi(fd);
    window.setOnFirstPaint([descriptor] {
        (void)!::write(descriptor, "painted\n", 8);
        ::close(descriptor);
    });
}

int browse(const tablas::Options& options, const std::filesystem::path& shared) {
    auto browser = tablas::start(options, shared);
    if (!browser) return tablas::kExitFailure;
    reportFirstPaint(browser->window());
    auto* window = dynamic_cast<tk::qt::QtDialog*>(&browser->window().window());
    if (window && browser->window().window().isOpen()) {
        QObject::connect(window->widget(), &QDialog::finished, QApplication::instance(), &QApplication::quit);
        const int status = QApplication::exec();
        const int stored = browser->finish();
        return status != tablas::kExitOk ? status : stored;
    }
    return browser->finish();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const tablas::Options options = tablas::parseOptions(args);
    if (options.action == tablas::Options::Action::kHelp) {
        std::fputs(tablas::usageText().c_str(), stdout);
        return tablas::kExitOk;
    }
    if (options.action == tablas::Options::Action::kUsageError) {
        std::fprintf(stderr, "tablas: %s\n%s", options.error.c_str(), tablas::usageText().c_str());
        return tablas::kExitUsage;
    }
    // As the calculator: the error handler (with the regional settings) and
    // the log of fatal signals first.
    const std::filesystem::path shared(tablas::sharedDataFolder());
    const std::filesystem::path logs = logFolder(shared);
    std::error_code ignored;
    std::filesystem::create_directories(logs, ignored);
    errors::installDefError(errors::DefErrorSettings{logs, true, false, {}});
    if (!errors::installFatalSignalHandlers(logs))
        std::fprintf(stderr, "tablas: crashes will not be logged: a signal handler was refused\n");
    try {
        tk::qt::FontConfigurationPreload fontConfiguration;  // read while Qt connects to the display
        tk::qt::QtApplication application(argc, argv);
        QApplication::setApplicationName(QStringLiteral("tablas"));
        QApplication::setDesktopFileName(QStringLiteral("tablas"));
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tablas.svg")));
        tk::qt::QtToolkit toolkit;
        tk::qt::QtErrorDialog errorDialog;
        tk::qt::QtShell shell;
        const ToolkitInstalled installed(toolkit, errorDialog, shell);
        fontConfiguration.wait();
        for (;;) {
            // An error of the start-up goes to the error handler while the
            // application can still show its dialog; a retry starts again.
            try {
                return browse(options, shared);
            } catch (...) {
                if (!errors::defErrorFor(std::current_exception())) return tablas::kExitFailure;
            }
        }
    } catch (...) {
        (void)errors::defErrorFor(std::current_exception());
    }
    return tablas::kExitFailure;
}
