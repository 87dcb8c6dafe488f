// tablas: shows and edits one dBASE table in a grid window.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/qt/qt_application.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_toolkit.h"
#include "dbf/db_server.h"
#include "dbserver/notices.h"
#include "dialogs/message_boxes.h"
#include "tablas/tablas_options.h"
#include "tablas/tablas_window.h"
#include "util/ansi.h"
#include "util/settings.h"

namespace {

using namespace zaro;

std::string reasonOf(const dbf::DbError& e) {
    if (e.osCode == dbf::kOsSharingViolation || e.osCode == dbf::kOsLockViolation)
        return "otro programa la tiene abierta en exclusiva";
    return e.description.empty() ? "no se puede abrir" : e.description;
}

int browse(const tablas::Options& options) {
    dbf::setDefaultExclusive(!options.readOnly);
    dbf::setDefaultDriver("DBFCDX");
    util::setSeparators(util::NumberSeparators{'.', ','});
    dbserver::setNoticeSink([](std::string_view text) { (void)dialogs::mensaje(nullptr, text); });
    // The folder the installed calculator shares, whatever folder tablas starts in.
    std::error_code ignored;
    std::filesystem::create_directories(tablas::sharedDataFolder(), ignored);

    dbf::DbServer server(options.file, options.readOnly ? dbf::ShareMode::kShared : dbf::ShareMode::kExclusive,
                         options.readOnly);
    if (!server.isOpen()) {
        const std::string text = "No se puede abrir la tabla " + util::utf8ToAnsi(options.file) + ":\n" +
                                 reasonOf(server.lastError());
        (void)dialogs::mensaje(nullptr, text);
        std::fprintf(stderr, "tablas: %s: %s\n", options.file.c_str(), reasonOf(server.lastError()).c_str());
        return tablas::kExitFailure;
    }
    int status = tablas::kExitOk;
    {
        tablas::TablasWindow window(server, options.readOnly);
        auto* qtWindow = dynamic_cast<tk::qt::QtDialog*>(&window.window());
        window.window().show();
        if (qtWindow) {
            QObject::connect(qtWindow->widget(), &QDialog::finished, QApplication::instance(), &QApplication::quit);
            status = QApplication::exec();
        }
    }
    if (!server.close()) {
        std::fprintf(stderr, "tablas: %s: %s\n", options.file.c_str(), server.lastError().description.c_str());
        return tablas::kExitFailure;
    }
    return status;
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
    try {
        tk::qt::QtApplication application(argc, argv);
        QApplication::setApplicationName(QStringLiteral("tablas"));
        tk::qt::QtToolkit toolkit;
        tk::setToolkit(&toolkit);
        const int status = browse(options);
        tk::setToolkit(nullptr);
        return status;
    } catch (const std::exception& e) {
        tk::qt::reportUnexpected("the start-up", &e);
    } catch (...) {
        tk::qt::reportUnexpected("the start-up", nullptr);
    }
    return tablas::kExitFailure;
}
