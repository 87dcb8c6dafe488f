#include "toolkit/qt/qt_application.h"

#include <QFontDatabase>
#include <QMessageBox>
#include <cstdio>
#include <string>

#include "toolkit/error_boundary.h"

namespace zaro::tk::qt {

QtApplication::QtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void followDesktopFont() {
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Through QGuiApplication, as a theme change itself would: the fonts of
    // classes of widgets stay the theme's.
    if (QGuiApplication::font() != desktop) QGuiApplication::setFont(desktop);
}

bool QtApplication::notify(QObject* receiver, QEvent* event) {
    if (event->type() == QEvent::ThemeChange) followDesktopFont();
    for (;;) {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            // The error handler, once connected, decides: go on, retry, or end.
            if (hasUnexpectedHandler()) {
                if (handleUnexpected(std::current_exception())) continue;
                return false;
            }
            try {
                throw;
            } catch (const std::exception& e) {
                reportUnexpected("an event handler", &e);
            } catch (...) {
                reportUnexpected("an event handler", nullptr);
            }
            return false;
        }
    }
}

void reportUnexpected(std::string_view where, const std::exception* error) {
    const std::string what = error ? error->what() : "an error of unknown kind";
    std::fprintf(stderr, "calculadora: unexpected error in %.*s: %s\n", static_cast<int>(where.size()), where.data(),
                 what.c_str());
    std::fflush(stderr);
    if (!QCoreApplication::instance()) return;
    // A box shown while another one is open would stack up; one is enough.
    static bool showing = false;
    if (showing) return;
    showing = true;
    try {
        QMessageBox::critical(nullptr, QStringLiteral("Calculadora ZARO"),
                              QStringLiteral("Se ha producido un error inesperado:\n%1")
                                  .arg(QString::fromLocal8Bit(what.c_str())));
    } catch (...) {
    }
    showing = false;
}

}  // namespace zaro::tk::qt
