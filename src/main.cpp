// calculadora-ventana.so: the calculator window, a module that the command
// `calculadora` (launcher.cpp) loads and runs in its own process; runs until
// the window closes. Run with `--guarda-portapapeles <text>` it is the
// windowless keeper of the clipboard's text that "Grabar" left (see
// qt_clipboard_keeper.h).
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>
#include <type_traits>

#include "toolkit/qt/qt_application.h"
#include "toolkit/qt/qt_clipboard_keeper.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_error_dialog.h"
#include "toolkit/qt/qt_font.h"
#include "toolkit/qt/qt_shell.h"
#include "toolkit/qt/qt_toolkit.h"
#include "app/folders.h"
#include "app/launch.h"
#include "app/single_instance.h"
#include "app/start.h"
#include "errors/def_error.h"
#include "params/command_line.h"

namespace {

// The toolkit, the error dialog and the shell exist as long as the application object.
struct ToolkitInstalled {
    ToolkitInstalled(zaro::tk::Toolkit& toolkit, zaro::tk::ErrorDialog& dialog, zaro::tk::Shell& shell) {
        zaro::tk::setToolkit(&toolkit);
        zaro::tk::setErrorDialog(&dialog);
        zaro::tk::setShell(&shell);
    }
    ~ToolkitInstalled() {
        zaro::tk::setShell(nullptr);
        zaro::tk::setErrorDialog(nullptr);
        zaro::tk::setToolkit(nullptr);
    }
    ToolkitInstalled(const ToolkitInstalled&) = delete;
    ToolkitInstalled& operator=(const ToolkitInstalled&) = delete;
};

int run(int& argc, char** argv) {
    // One window per shared folder: a second start hands its command line
    // to the first, which comes to the front, and leaves. The command
    // `calculadora` (launcher.cpp) does this before Qt is loaded; this is for
    // two starts that met.
    const zaro::app::SingleInstance::Arguments arguments(argv, argv + argc);
    zaro::app::setFolders(zaro::app::workingFolderText(), zaro::app::userDataFolder());
    zaro::app::SingleInstance instance{std::filesystem::path(zaro::app::carpetaComun())};
    const bool askedAlready = std::getenv(zaro::app::kNoAnswerVariable) != nullptr;
    ::unsetenv(zaro::app::kNoAnswerVariable);  // not for the programs this one starts
    if (instance.claim() == zaro::app::SingleInstance::Claim::Running) {
        if (!askedAlready && instance.handOver(arguments)) return 0;
        zaro::tk::qt::QtApplication application(argc, argv);
        QMessageBox::warning(nullptr, QStringLiteral("Calculadora ZARO"),
                             QStringLiteral("La calculadora ya est\u00e1 abierta en esta carpeta, pero no responde."));
        return 1;
    }

    // Fontconfig reads its files while Qt connects to the display.
    zaro::tk::qt::FontConfigurationPreload fontConfiguration;
    zaro::tk::qt::QtApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("calculadora"));
    QApplication::setDesktopFileName(QStringLiteral("calculadora"));
    // ICOCALC and ICOCALCPEQUE, the large and the small icon, from the
    // program's resources.
    QIcon icon;
    icon.addPixmap(zaro::tk::qt::pngPixmap(QStringLiteral(":/icons/icocalc.png")));
    icon.addPixmap(zaro::tk::qt::pngPixmap(QStringLiteral(":/icons/icocalcpeque.png")));
    QApplication::setWindowIcon(icon);

    zaro::tk::qt::QtToolkit toolkit;
    zaro::tk::qt::QtErrorDialog errorDialog;
    zaro::tk::qt::QtShell shell;
    const ToolkitInstalled installed(toolkit, errorDialog, shell);
    fontConfiguration.wait();
    for (;;) {
        // An error of the start-up goes to the error handler while the
        // application can still show its dialog; a retry starts again.
        try {
            int status = 0;
            {
                const auto calculadora = zaro::app::start();
                auto* window = dynamic_cast<zaro::tk::qt::QtDialog*>(&calculadora->window());
                if (window && calculadora->isOpen()) {
                    // A target on this command line: placed at the first paint.
                    calculadora->takeCommandLine(arguments);
                    std::unique_ptr<QSocketNotifier> handOvers;
                    if (instance.listen()) {
                        handOvers = std::make_unique<QSocketNotifier>(instance.socket(), QSocketNotifier::Read);
                        QObject::connect(handOvers.get(), &QSocketNotifier::activated, [&] {
                            (void)instance.serve([&](const zaro::app::SingleInstance::Arguments& given) {
                                calculadora->takeCommandLine(given);
                                zaro::tk::qt::bringToFront(window->widget());
                            });
                        });
                    } else {
                        std::fprintf(stderr, "calculadora: a second start on this folder cannot reach this window\n");
                    }
                    // Closing the window, by any way, ends the program.
                    QObject::connect(window->widget(), &QDialog::finished, &application, &QApplication::quit);
                    status = QApplication::exec();
                }
            }
            // The value "Grabar" copied must outlive the program.
            if (zaro::tk::qt::clipboardNeedsKeeper() &&
                !zaro::tk::qt::handClipboardToKeeper(QCoreApplication::applicationFilePath()))
                std::fprintf(stderr, "calculadora: the copied value could not be kept on the clipboard\n");
            return status;
        } catch (...) {
            if (!zaro::errors::defErrorFor(std::current_exception())) return 1;
        }
    }
}

}  // namespace

// The entry the command looks up (app/launch.h): the only name this module
// shows.
extern "C" __attribute__((visibility("default"))) int calculadoraVentana(int argc, char** argv,
                                                                        const zaro::app::WindowStart* start) {
    static_assert(std::is_same_v<decltype(&calculadoraVentana), zaro::app::WindowEntry>);
    // The command line as given, before Qt takes its own options out of it.
    zaro::params::setLineaComandos(zaro::params::lineaComandosDe(argc, argv));
    if (argc == 3 && std::string_view(argv[1]) == zaro::tk::kKeeperOption) {
        QGuiApplication keeper(argc, argv);
        return zaro::tk::qt::keepClipboard(QString::fromUtf8(argv[2]));
    }
    zaro::app::prepareErrorHandling();
    try {
        (void)start;
        return run(argc, argv);
    } catch (...) {
        (void)zaro::errors::defErrorFor(std::current_exception());
    }
    return 1;
}
