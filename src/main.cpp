// calculadora: starts the calculator window and runs until it closes.
// Started as `calculadora --guarda-portapapeles <text>` it is the windowless
// keeper of the clipboard's text that "Grabar" left (see qt_clipboard_keeper.h).
#include <QGuiApplication>
#include <QIcon>
#include <cstdio>
#include <exception>
#include <string_view>

#include "toolkit/qt/qt_application.h"
#include "toolkit/qt/qt_clipboard_keeper.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_toolkit.h"
#include "app/start.h"
#include "params/command_line.h"

int main(int argc, char** argv) {
    using zaro::tk::qt::reportUnexpected;
    // The command line as given, before Qt takes its own options out of it.
    zaro::params::setLineaComandos(zaro::params::lineaComandosDe(argc, argv));
    if (argc == 3 && std::string_view(argv[1]) == zaro::tk::qt::kKeeperOption) {
        QGuiApplication keeper(argc, argv);
        return zaro::tk::qt::keepClipboard(QString::fromUtf8(argv[2]));
    }
    try {
        zaro::tk::qt::QtApplication application(argc, argv);
        QApplication::setApplicationName(QStringLiteral("calculadora"));
        QApplication::setDesktopFileName(QStringLiteral("calculadora"));
        // ICOCALC and ICOCALCPEQUE: the large and the small icon.
        QIcon icon;
        icon.addFile(QStringLiteral(":/icons/icocalc.png"), QSize(32, 32));
        icon.addFile(QStringLiteral(":/icons/icocalcpeque.png"), QSize(16, 16));
        QApplication::setWindowIcon(icon);

        zaro::tk::qt::QtToolkit toolkit;
        zaro::tk::setToolkit(&toolkit);
        int status = 0;
        {
            const auto calculadora = zaro::app::start();
            auto* window = dynamic_cast<zaro::tk::qt::QtDialog*>(&calculadora->window());
            if (window && calculadora->isOpen()) {
                // Closing the window, by any way, ends the program.
                QObject::connect(window->widget(), &QDialog::finished, &application, &QApplication::quit);
                status = QApplication::exec();
            }
        }
        // The value "Grabar" copied must outlive the program.
        if (zaro::tk::qt::clipboardNeedsKeeper() &&
            !zaro::tk::qt::handClipboardToKeeper(QCoreApplication::applicationFilePath()))
            std::fprintf(stderr, "calculadora: the copied value could not be kept on the clipboard\n");
        zaro::tk::setToolkit(nullptr);
        return status;
    } catch (const std::exception& e) {
        reportUnexpected("the start-up", &e);
    } catch (...) {
        reportUnexpected("the start-up", nullptr);
    }
    return 1;
}
