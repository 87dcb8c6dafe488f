#include "toolkit/qt/qt_printing.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace zaro::tk::qt {
namespace {

constexpr int kFontPoints = 9;
constexpr int kShadeGrey = 224;  // the result rows' band

}  // namespace

bool QtPrinting::choosePrinter(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

PrintOutcome QtPrinting::print(QWidget* parent, const QtPrintDocument& document) {
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, parent)) return PrintOutcome::Cancelled;
    if (printer.outputFormat() == QPrinter::NativeFormat && QPrinterInfo::availablePrinters().isEmpty())
        return PrintOutcome::NoPrinter;
    return paint(printer, document) ? PrintOutcome::Printed : PrintOutcome::Failed;
}

bool QtPrinting::paint(QPrinter& printer, const QtPrintDocument& document) {
    printer.setDocName(document.title);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(kFontPoints);
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = metrics.lineSpacing();
    // The roll: as wide as the widest line, centred on the page.
    int rollWidth = metrics.horizontalAdvance(document.title);
    for (const auto& [text, shaded] : document.lines) rollWidth = std::max(rollWidth, metrics.horizontalAdvance(text));
    rollWidth = std::min(rollWidth + 2 * metrics.averageCharWidth(), page.width());
    const int left = (page.width() - rollWidth) / 2;
    const int pad = metrics.averageCharWidth();

    int y = 0;
    painter.drawText(QRect(left, y, rollWidth, lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, document.title);
    y += 2 * lineHeight;
    const QColor shade = QColor(kShadeGrey, kShadeGrey, kShadeGrey);
    for (const auto& [text, shaded] : document.lines) {
        if (y + lineHeight > page.height()) {
            if (!printer.newPage()) return false;
            y = 0;
        }
        const QRect band(left, y, rollWidth, lineHeight);
        if (shaded) painter.fillRect(band, shade);
        painter.drawText(band.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += lineHeight;
    }
    return painter.end();
}

}  // namespace zaro::tk::qt
