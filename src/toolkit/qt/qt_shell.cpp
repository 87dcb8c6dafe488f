#include "toolkit/qt/qt_shell.h"

#include <QAccessible>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include "toolkit/qt/qt_accessible_table.h"
#include "toolkit/qt/qt_custom_control.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_print_module.h"
#include "toolkit/qt/qt_text.h"

namespace zaro::tk::qt {
namespace {

QWidget* parentOf(const Dialog* owner) {
    const auto* dialog = dynamic_cast<const QtDialog*>(owner);
    return dialog ? dialog->widget() : nullptr;
}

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

QtShell::QtShell(PrintFunction print) : print_(std::move(print)) {
    if (print_) return;
    // One module for every shell of the process, loaded once.
    print_ = [](QWidget* parent, const QtPrintDocument& document) {
        static PrintModule module(PrintModule::programFiles());
        return module.print(parent, document);
    };
}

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

PrintOutcome QtShell::print(const Dialog* owner, const PrintDocument& document) {
    QtPrintDocument text{toQString(document.title), {}};
    text.lines.reserve(document.lines.size());
    for (const PrintLine& line : document.lines) text.lines.emplace_back(toQString(line.text), line.shaded);
    return print_(parentOf(owner), text);
}

}  // namespace zaro::tk::qt
