/*
 * Exposes an AccessibleTable through Qt accessibility. install records the widget's table in a
 * registry and installs a factory once. When Qt asks for that widget's interface, the factory
 * builds an AccessibleTableWidget that presents the table as rows times columns cells, numbered
 * row by row. Cell interfaces are made on first request, registered with Qt and cached by
 * position, and the table interface deletes them when it is destroyed. Selection is by whole rows,
 * taken from the table's current row.
 */
#include "toolkit/qt/qt_accessible_table.h"

#include <QPointer>
#include <QWidget>

#include "toolkit/qt/qt_text.h"

namespace zaro::tk::qt {
namespace {

class Cell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    Cell(const AccessibleTableWidget& table, QWidget* widget, int row, int column)
        : table_(table), widget_(widget), row_(row), column_(column) {}

    // A cell stays valid only while its widget exists and its position still fits the table, which
    // can shrink after the cell was made.
    bool isValid() const override { return widget_ && row_ < table_.rowCount() && column_ < table_.columnCount(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return const_cast<AccessibleTableWidget*>(&table_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        // Name and Value both give the cell text; other text kinds are empty.
        if (t != QAccessible::Name && t != QAccessible::Value) return {};
        return isValid() ? toQString(table_.table().cellText(row_, column_)) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        s.selectable = true;
        s.selected = isSelected();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return table_.isRowSelected(row_); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    const AccessibleTableWidget& table_;
    QPointer<QWidget> widget_;
    int row_, column_;
};

// Maps each installed widget to its table; the destroyed connection made in install removes the
// entry.
std::map<QObject*, std::shared_ptr<AccessibleTable>>& registry() {
    static std::map<QObject*, std::shared_ptr<AccessibleTable>> tables;
    return tables;
}

QAccessibleInterface* factory(const QString&, QObject* object) {
    const auto found = registry().find(object);
    // Only registered widgets get this interface; for any other object Qt builds its usual one.
    if (found == registry().end() || !object->isWidgetType()) return nullptr;
    return new AccessibleTableWidget(static_cast<QWidget*>(object), found->second);
}

}  // namespace

AccessibleTableWidget::AccessibleTableWidget(QWidget* widget, std::shared_ptr<AccessibleTable> table)
    : QAccessibleWidget(widget, QAccessible::Table), table_(std::move(table)) {}

AccessibleTableWidget::~AccessibleTableWidget() {
    // The cells are registered with Qt and hold a reference to this table, so they are deleted
    // along with it.
    for (const auto& [key, id] : cells_) QAccessible::deleteAccessibleInterface(id);
}

void AccessibleTableWidget::install(QWidget* widget, std::shared_ptr<AccessibleTable> table) {
    // The static initialiser runs once, so the factory is installed on the first install only.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
    // An interface Qt made for the widget before now would hide the table.
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    // Installing again for the same widget replaces its table.
    registry()[widget] = std::move(table);
    QObject::connect(widget, &QObject::destroyed, [widget] { registry().erase(widget); });
}

void* AccessibleTableWidget::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int AccessibleTableWidget::childCount() const { return rowCount() * columnCount(); }

QAccessibleInterface* AccessibleTableWidget::child(int index) const {
    const int columns = columnCount();
    // With 3 columns, index 7 is row 2, column 1; with no columns there are no cells.
    return columns > 0 && index >= 0 ? cellAt(index / columns, index % columns) : nullptr;
}

int AccessibleTableWidget::indexOfChild(const QAccessibleInterface* child) const {
    auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    // Inverse of child: row 2, column 1 of 3 columns gives 7; a child that is not a cell gives -1.
    return cell ? cell->rowIndex() * columnCount() + cell->columnIndex() : -1;
}

QAccessibleInterface* AccessibleTableWidget::cellAt(int row, int column) const {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    const auto key = std::make_pair(row, column);
    auto found = cells_.find(key);
    if (found == cells_.end())
        found = cells_.emplace(key, QAccessible::registerAccessibleInterface(new Cell(*this, widget(), row, column))).first;
    return QAccessible::accessibleInterface(found->second);
}

// Every column of a selected row counts as selected: 2 rows of 3 columns is 6 cells.
int AccessibleTableWidget::selectedCellCount() const { return selectedRowCount() * columnCount(); }

QList<QAccessibleInterface*> AccessibleTableWidget::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows())
        for (int column = 0; column < columnCount(); ++column) cells << cellAt(row, column);
    return cells;
}

QString AccessibleTableWidget::columnDescription(int column) const { return toQString(table_->columnName(column)); }

QList<int> AccessibleTableWidget::selectedRows() const {
    const int row = table_->currentRow();
    // At most one row is selected: the current row, or none when currentRow is negative.
    return row >= 0 ? QList<int>{row} : QList<int>{};
}

}  // namespace zaro::tk::qt
