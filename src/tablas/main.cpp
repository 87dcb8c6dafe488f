// tablas: shows and edits one dBASE table in a grid window.
#include <QApplication>
#include <QIcon>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "toolkit/qt/qt_program.h"
#include "errors/def_error.h"
#include "errors/fatal_signals.h"
#include "tablas/start.h"
#include "tablas/tablas_options.h"

namespace {

using namespace zaro;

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
    const std::optional<int> status = tk::qt::runUntilClosed(browser->window().window());
    const int stored = browser->finish();
    return status && *status != tablas::kExitOk ? *status : stored;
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
    tk::qt::ProgramStart program;
    program.name = QStringLiteral("tablas");
    program.prepare = [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tablas.svg"))); };
    program.start = [&] { return browse(options, shared); };
    program.failureStatus = tablas::kExitFailure;
    return tk::qt::runQtProgram(argc, argv, program);
}
