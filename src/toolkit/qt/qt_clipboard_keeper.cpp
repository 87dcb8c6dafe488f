#include "toolkit/qt/qt_clipboard_keeper.h"

#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace zaro::tk::qt {
namespace {

// An X11 clipboard manager owns the selection CLIPBOARD_MANAGER.
bool x11HasClipboardManager() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return false;
    xcb_connection_t* connection = x11->connection();
    constexpr char kName[] = "CLIPBOARD_MANAGER";
    const xcb_intern_atom_cookie_t atomCookie = xcb_intern_atom(connection, 1, sizeof kName - 1, kName);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace

bool clipboardNeedsKeeper() {
    if (!qGuiApp) return false;
    const QString platform = QGuiApplication::platformName();
    const bool x11 = platform == QLatin1String("xcb");
    const bool wayland = platform.startsWith(QLatin1String("wayland"));
    if (!x11 && !wayland) return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard() || clipboard->text().isEmpty()) return false;
    return wayland || !x11HasClipboardManager();
}

bool handClipboardToKeeper(const QString& program, std::chrono::milliseconds wait) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Detached, in the root folder and away from this process's terminal and
    // pipes, which it would otherwise hold open for a day.
    QProcess keeper;
    keeper.setProgram(program);
    keeper.setArguments({QString::fromLatin1(kKeeperOption), clipboard->text()});
    keeper.setWorkingDirectory(QDir::rootPath());
    keeper.setStandardInputFile(QProcess::nullDevice());
    keeper.setStandardOutputFile(QProcess::nullDevice());
    keeper.setStandardErrorFile(QProcess::nullDevice());
    if (!keeper.startDetached()) return false;
    // The keeper has the text when this process loses the clipboard to it.
    QEventLoop loop;
    const QMetaObject::Connection lost = QObject::connect(clipboard, &QClipboard::changed, &loop, [&] {
        if (!clipboard->ownsClipboard()) loop.quit();
    });
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    if (clipboard->ownsClipboard()) loop.exec();
    QObject::disconnect(lost);
    return !clipboard->ownsClipboard();
}

int keepClipboard(const QString& text, std::chrono::milliseconds lifetime) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    QObject::connect(clipboard, &QClipboard::changed, qGuiApp, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) QCoreApplication::quit();
    });
    QTimer::singleShot(lifetime, qGuiApp, &QCoreApplication::quit);
    QGuiApplication::exec();
    return 0;
}

}  // namespace zaro::tk::qt
