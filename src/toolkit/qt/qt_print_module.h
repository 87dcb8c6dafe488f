// The print module: qt_printing.cpp and Qt Print Support in a shared module
// (kPrintModuleFile) that the window programs load when the user first
// prints, so that their start loads and relocates no printing library.
#pragma once

#include <QStringList>

#include "toolkit/qt/qt_printing.h"

namespace zaro::tk::qt {

inline constexpr char kPrintModuleFile[] = "calculadora-impresion.so";
inline constexpr char kPrintEntry[] = "zaroImprime";
// The module's entry: prints `document` (QtPrinting::print) and answers its
// PrintOutcome as an int.
using PrintEntry = int (*)(QWidget* parent, const QtPrintDocument* document);

class PrintModule {
public:
    // `files`: where the module may be, tried in order at the first print.
    explicit PrintModule(QStringList files) : files_(std::move(files)) {}

    // The module's printing. Failed, and said on standard error, when the
    // module cannot be loaded (then it is not tried again).
    PrintOutcome print(QWidget* parent, const QtPrintDocument& document);

    // Beside the running program (the build), then in the installed
    // programs' library folder.
    static QStringList programFiles();

private:
    PrintEntry load();

    QStringList files_;
    PrintEntry entry_ = nullptr;
    bool tried_ = false;
};

}  // namespace zaro::tk::qt
