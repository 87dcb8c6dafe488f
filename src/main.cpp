// calculadora: starts the calculator window and runs until it closes.
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "toolkit/qt/qt_application.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_shell.h"
#include "toolkit/qt/qt_single_instance.h"
#include "toolkit/qt/qt_toolkit.h"
#include "app/folders.h"
#include "app/start.h"

int main(int argc, char** argv) {
    using zaro::tk::qt::reportUnexpected;
    try {
        // One window per shared folder: a second start hands its command line
        // to the first, which comes to the front, and leaves. Done before the
        // application connects to the display, so that leaving costs little.
        zaro::app::setFolders(zaro::app::workingFolderText(), zaro::app::userDataFolder());
        zaro::tk::qt::SingleInstance instance{std::filesystem::path(zaro::app::carpetaComun())};
        const auto claim = instance.claim();
        if (claim == zaro::tk::qt::SingleInstance::Claim::Running) {
            QStringList arguments;
            for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
            if (instance.handOver(arguments)) return 0;
            zaro::tk::qt::QtApplication application(argc, argv);
            QMessageBox::warning(nullptr, QStringLiteral("Calculadora ZARO"),
                                 QStringLiteral("La calculadora ya est\u00e1 abierta en esta carpeta, pero no responde."));
            return 1;
        }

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
        zaro::tk::qt::QtShell shell;
        zaro::tk::setShell(&shell);
        int status = 0;
        {
            const auto calculadora = zaro::app::start();
            auto* window = dynamic_cast<zaro::tk::qt::QtDialog*>(&calculadora->window());
            if (window && calculadora->isOpen()) {
                if (claim == zaro::tk::qt::SingleInstance::Claim::First &&
                    !instance.listen([window](const QStringList&) { zaro::tk::qt::bringToFront(window->widget()); }))
                    std::fprintf(stderr, "calculadora: a second start on this folder cannot reach this window\n");
                // Closing the window, by any way, ends the program.
                QObject::connect(window->widget(), &QDialog::finished, &application, &QApplication::quit);
                status = QApplication::exec();
            }
        }
        zaro::tk::setShell(nullptr);
        zaro::tk::setToolkit(nullptr);
        return status;
    } catch (const std::exception& e) {
        reportUnexpected("the start-up", &e);
    } catch (...) {
        reportUnexpected("the start-up", nullptr);
    }
    return 1;
}
