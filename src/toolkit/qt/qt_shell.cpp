#include "toolkit/qt/qt_shell.h"

#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "toolkit/qt/qt_accessible_table.h"
#include "toolkit/qt/qt_custom_control.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_text.h"

namespace zaro::tk::qt {
namespace {

QWidget* parentOf(const Dialog* owner) {
    const auto* dialog = dynamic_cast<const QtDialog*>(owner);
    return dialog ? dialog->widget() : nullptr;
}

constexpr int kFontPoints = 9;
constexpr int kShadeGrey = 224;  // the result rows' band

// The widgets a control is read through: its own and, for an edit or a
// custom control, the inner widget that takes the focus.
std::vector<QWidget*> widgetsOf(Control& control) {
    if (auto* edit = dynamic_cast<QtEdit*>(&control)) return {edit->widget(), edit->editWidget()};
    if (auto* custom = dynamic_cast<QtCustomControl*>(&control)) return {custom->widget(), custom->frame()->surface()};
    if (auto* c = dynamic_cast<QtControl<Control>*>(&control)) return {c->widget()};
    if (auto* c = dynamic_cast<QtControl<ComboBox>*>(&control)) return {c->widget()};
    return {};
}

}  // namespace

void QtShell::setAccessibleName(Control& control, std::string_view name) {
    for (QWidget* w : widgetsOf(control))
        if (w) w->setAccessibleName(toQString(name));
}

void QtShell::setAccessibleTable(CustomControl& control, std::shared_ptr<AccessibleTable> table) {
    if (auto* custom = dynamic_cast<QtCustomControl*>(&control))
        AccessibleTableWidget::install(custom->frame()->surface(), std::move(table));
}

void QtShell::announce(Control& control, std::string_view text) {
    const std::vector<QWidget*> widgets = widgetsOf(control);
    if (widgets.empty() || !widgets.front()) return;
    QWidget* w = widgets.front();
    w->setAccessibleDescription(toQString(text));
    QAccessibleEvent changed(w, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent alert(w, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

std::optional<std::size_t> QtShell::popupMenu(const Dialog* owner, const std::vector<MenuItem>& items) {
    QMenu menu(parentOf(owner));
    std::vector<QAction*> actions;
    for (const MenuItem& item : items) {
        QAction* action = menu.addAction(toQString(item.text));
        action->setEnabled(item.enabled);
        actions.push_back(action);
    }
    QAction* chosen = menu.exec(QCursor::pos());
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i] == chosen) return i;
    return std::nullopt;
}

std::optional<SaveChoice> QtShell::saveFileName(const Dialog* owner, std::string_view caption,
                                                const std::vector<FileType>& types) {
    QStringList filters;
    for (const FileType& type : types) filters << toQString(type.description);
    QString selected = filters.isEmpty() ? QString() : filters.front();
    const QString name =
        QFileDialog::getSaveFileName(parentOf(owner), toQString(caption), QString(), filters.join(";;"), &selected);
    if (name.isEmpty()) return std::nullopt;
    SaveChoice choice;
    choice.type = static_cast<std::size_t>(std::max<qsizetype>(0, filters.indexOf(selected)));
    // A name that ends in one of the offered extensions picks that type;
    // a name without one gets the chosen type's.
    const QString suffix = QFileInfo(name).suffix().toLower();
    bool known = false;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (suffix == QString::fromStdString(types[i].extension)) {
            choice.type = i;
            known = true;
        }
    }
    QString path = name;
    if (!known && choice.type < types.size()) path += "." + QString::fromStdString(types[choice.type].extension);
    choice.path = std::filesystem::path(path.toStdString());
    return choice;
}

bool QtShell::choosePrinter(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

PrintOutcome QtShell::print(const Dialog* owner, const PrintDocument& document) {
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, parentOf(owner))) return PrintOutcome::Cancelled;
    if (printer.outputFormat() == QPrinter::NativeFormat && QPrinterInfo::availablePrinters().isEmpty())
        return PrintOutcome::NoPrinter;
    return paint(printer, document) ? PrintOutcome::Printed : PrintOutcome::Failed;
}

bool QtShell::paint(QPrinter& printer, const PrintDocument& document) {
    printer.setDocName(toQString(document.title));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(kFontPoints);
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = metrics.lineSpacing();
    // The roll: as wide as the widest line, centred on the page.
    int rollWidth = metrics.horizontalAdvance(toQString(document.title));
    for (const PrintLine& line : document.lines)
        rollWidth = std::max(rollWidth, metrics.horizontalAdvance(toQString(line.text)));
    rollWidth = std::min(rollWidth + 2 * metrics.averageCharWidth(), page.width());
    const int left = (page.width() - rollWidth) / 2;
    const int pad = metrics.averageCharWidth();

    int y = 0;
    painter.drawText(QRect(left, y, rollWidth, lineHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     toQString(document.title));
    y += 2 * lineHeight;
    const QColor shade = QColor(kShadeGrey, kShadeGrey, kShadeGrey);
    for (const PrintLine& line : document.lines) {
        if (y + lineHeight > page.height()) {
            if (!printer.newPage()) return false;
            y = 0;
        }
        const QRect band(left, y, rollWidth, lineHeight);
        if (line.shaded) painter.fillRect(band, shade);
        painter.drawText(band.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter, toQString(line.text));
        y += lineHeight;
    }
    return painter.end();
}

}  // namespace zaro::tk::qt
