// Printing on Qt Print Support: the system's print dialog, then the document
// laid out as a paper roll. Built twice: into the module the window program
// loads when the user first prints (qt_print_module.h), so that the program
// does not load Qt Print Support at its start, and as a library for tests.
#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "toolkit/shell.h"

class QPrinter;
class QWidget;

namespace zaro::tk::qt {

// A document's texts already in Qt's strings: the module needs nothing but Qt.
struct QtPrintDocument {
    QString title;
    std::vector<std::pair<QString, bool>> lines;  // a line's text; whether it is shaded
};

class QtPrinting {
public:
    virtual ~QtPrinting() = default;
    QtPrinting() = default;
    QtPrinting(const QtPrinting&) = delete;
    QtPrinting& operator=(const QtPrinting&) = delete;

    PrintOutcome print(QWidget* parent, const QtPrintDocument& document);

    // Lays the document out on `printer` as a paper roll: the title on top,
    // then the lines in a monospaced font, shaded lines on a grey band, as
    // many pages as it takes. False when the printer cannot be painted on.
    static bool paint(QPrinter& printer, const QtPrintDocument& document);

protected:
    // The system's print dialog; false when the user cancels it.
    virtual bool choosePrinter(QPrinter& printer, QWidget* parent);
};

}  // namespace zaro::tk::qt
