#include "toolkit/qt/qt_print_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <cstdio>

namespace zaro::tk::qt {

QStringList PrintModule::programFiles() {
    const QDir programs(QCoreApplication::applicationDirPath());
    return {programs.filePath(kPrintModuleFile),
            QDir::cleanPath(programs.filePath(QStringLiteral(ZARO_PRINT_MODULE_DIR "/") + kPrintModuleFile))};
}

PrintEntry PrintModule::load() {
    QStringList refusals;
    for (const QString& file : files_) {
        if (!QFile::exists(file)) continue;
        // Never unloaded: Qt Print Support keeps plugins and objects of its own.
        QLibrary module(file);
        if (auto entry = reinterpret_cast<PrintEntry>(module.resolve(kPrintEntry))) return entry;
        refusals << module.errorString();
    }
    const QString why = refusals.isEmpty() ? QStringLiteral("not found in ") + files_.join(QStringLiteral(", "))
                                           : refusals.join(QStringLiteral("; "));
    std::fprintf(stderr, "calculadora: printing is not available: the print module %s\n", qPrintable(why));
    std::fflush(stderr);
    return nullptr;
}

PrintOutcome PrintModule::print(QWidget* parent, const QtPrintDocument& document) {
    if (!tried_) {
        tried_ = true;
        entry_ = load();
    }
    if (!entry_) return PrintOutcome::Failed;
    return static_cast<PrintOutcome>(entry_(parent, &document));
}

}  // namespace zaro::tk::qt
