// clipboard_probe grabar <keeper program> | leer | tomar <text>: see CMakeLists.txt.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string_view>

#include "toolkit/qt/qt_application.h"
#include "toolkit/qt/qt_clipboard_keeper.h"
#include "toolkit/qt/qt_controls.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_toolkit.h"
#include "app/start.h"
#include "resources/calcu_ids.h"

namespace {

int grabar(const QString& keeper) {
    zaro::tk::qt::QtToolkit toolkit;
    zaro::tk::setToolkit(&toolkit);
    {
        const auto calculadora = zaro::app::start();
        auto& window = dynamic_cast<zaro::tk::qt::QtDialog&>(calculadora->window());
        if (!QTest::qWaitForWindowExposed(window.widget())) return 2;
        auto* entry = dynamic_cast<zaro::tk::qt::QtEdit&>(*window.control(zaro::resources::calcu::kEntrada)).editWidget();
        QTest::keyClicks(entry, "7+8=");
        QTest::keyClick(entry, Qt::Key_G);
        if (calculadora->isOpen()) return 3;
    }
    // As the program ends.
    const bool needed = zaro::tk::qt::clipboardNeedsKeeper();
    const bool kept = needed && zaro::tk::qt::handClipboardToKeeper(keeper);
    std::printf("%s\n", kept ? "kept" : needed ? "lost" : "no keeper needed");
    zaro::tk::setToolkit(nullptr);
    return kept ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    zaro::tk::qt::QtApplication application(argc, argv);
    if (mode == "grabar" && argc == 3) return grabar(QString::fromLocal8Bit(argv[2]));
    if (mode == "leer") {
        std::printf("%s\n", QGuiApplication::clipboard()->text().toUtf8().constData());
        return 0;
    }
    if (mode == "tomar" && argc == 3) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(argv[2]));
        QTimer::singleShot(1000, &application, &QCoreApplication::quit);  // serve it for a moment
        return QApplication::exec();
    }
    return 64;
}
