// calculadora: starts the calculator window and runs until it closes.
#include <QIcon>
#include <exception>

#include "toolkit/qt/qt_application.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_shell.h"
#include "toolkit/qt/qt_toolkit.h"
#include "app/start.h"

int main(int argc, char** argv) {
    using zaro::tk::qt::reportUnexpected;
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
        zaro::tk::qt::QtShell shell;
        zaro::tk::setShell(&shell);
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
