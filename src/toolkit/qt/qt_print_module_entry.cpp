// The print module's one entry (see qt_print_module.h).
#include <QtGlobal>

#include "toolkit/qt/qt_printing.h"

extern "C" Q_DECL_EXPORT int zaroImprime(QWidget* parent, const zaro::tk::qt::QtPrintDocument* document) {
    zaro::tk::qt::QtPrinting printing;
    return static_cast<int>(printing.print(parent, *document));
}
