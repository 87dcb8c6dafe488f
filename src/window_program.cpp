#include "window_program.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string_view>

#include "toolkit/error_boundary.h"
#include "toolkit/qt/qt_application.h"
#include "toolkit/qt/qt_clipboard_keeper.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_program.h"
#include "app/folders.h"
#include "app/launch.h"
#include "app/second_starts.h"
#include "app/single_instance.h"
#include "app/start.h"
#include "params/command_line.h"

namespace {

using zaro::app::SingleInstance;

// Another calculator holds the folder and did not take this command line.
int sayNoAnswer(int& argc, char** argv) {
    zaro::tk::qt::QtApplication application(argc, argv);
    QMessageBox::warning(nullptr, QStringLiteral("Calculadora ZARO"),
                         QStringLiteral("La calculadora ya est\u00e1 abierta en esta carpeta, pero no responde."));
    return 1;
}

int run(int& argc, char** argv) {
    // One window per shared folder: a second start hands its command line
    // to the first, which comes to the front, and leaves. The command
    // `calculadora` (launcher.cpp) does this before it starts this program;
    // this is for two starts that met.
    const SingleInstance::Arguments arguments(argv, argv + argc);
    zaro::app::setFolders(zaro::app::workingFolderText(), zaro::app::userDataFolder());
    SingleInstance instance{std::filesystem::path(zaro::app::carpetaComun()), zaro::app::privateRuntimeFolder()};
    const bool askedAlready = std::getenv(zaro::app::kNoAnswerVariable) != nullptr;
    ::unsetenv(zaro::app::kNoAnswerVariable);  // not for the programs this one starts
    if (instance.claim() == SingleInstance::Claim::Running) {
        if (!askedAlready && instance.handOver(arguments)) return 0;
        return sayNoAnswer(argc, argv);
    }
    // Later starts are heard from now on, before anything of the start can
    // hold it in a modal box.
    const bool listening = instance.listen();
    if (!listening) std::fprintf(stderr, "calculadora: a second start on this folder cannot reach this window\n");
    zaro::app::SecondStarts secondStarts(instance);

    zaro::tk::qt::ProgramStart program;
    program.name = QStringLiteral("calculadora");
    program.prepare = [&] {
        // ICOCALC and ICOCALCPEQUE, the large and the small icon, from the
        // program's resources.
        QIcon icon;
        icon.addPixmap(zaro::tk::qt::pngPixmap(QStringLiteral(":/icons/icocalc.png")));
        icon.addPixmap(zaro::tk::qt::pngPixmap(QStringLiteral(":/icons/icocalcpeque.png")));
        QApplication::setWindowIcon(icon);
        if (listening)
            (void)zaro::tk::qt::watchReadable(instance.socket(), [&secondStarts] {
                secondStarts.serve([](zaro::tk::Dialog* window) { zaro::tk::qt::bringToFront(window); });
            });
    };
    program.start = [&] {
        int status = 0;
        {
            const auto calculadora = zaro::app::start();
            // A target on this command line: placed at the first paint.
            calculadora->takeCommandLine(arguments);
            secondStarts.open(calculadora.get());
            status = zaro::tk::qt::runUntilClosed(calculadora->window()).value_or(0);
            secondStarts.open(nullptr);
        }
        // The value "Grabar" copied must outlive the program.
        if (zaro::tk::qt::clipboardNeedsKeeper() &&
            !zaro::tk::qt::handClipboardToKeeper(QCoreApplication::applicationFilePath()))
            std::fprintf(stderr, "calculadora: the copied value could not be kept on the clipboard\n");
        return status;
    };
    return zaro::tk::qt::runQtProgram(argc, argv, program);
}

}  // namespace

int calculadoraVentana(int argc, char** argv) {
    // The command line as given, before Qt takes its own options out of it.
    zaro::params::setLineaComandos(zaro::params::lineaComandosDe(argc, argv));
    if (argc == 3 && std::string_view(argv[1]) == zaro::tk::kKeeperOption) {
        QGuiApplication keeper(argc, argv);
        return zaro::tk::qt::keepClipboard(QString::fromUtf8(argv[2]));
    }
    zaro::app::prepareErrorHandling();
    try {
        return run(argc, argv);
    } catch (...) {
        (void)zaro::tk::handleUnexpected(std::current_exception(), zaro::tk::Escape::kStart);
    }
    return 1;
}
