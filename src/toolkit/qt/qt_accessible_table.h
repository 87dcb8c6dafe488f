// A custom control read by screen readers as a table: QAccessible's table
// interface over a tk::AccessibleTable, with one accessible per cell.
#pragma once

#include <QAccessibleWidget>
#include <map>
#include <memory>

#include "toolkit/shell.h"

namespace zaro::tk::qt {

class AccessibleTableWidget : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    AccessibleTableWidget(QWidget* widget, std::shared_ptr<AccessibleTable> table);
    ~AccessibleTableWidget() override;

    // Makes `widget` answer QAccessible with `table` from now on.
    static void install(QWidget* widget, std::shared_ptr<AccessibleTable> table);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override { return QAccessible::Table; }
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override { return QString::number(row + 1); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override { return table_->columnCount(); }
    int rowCount() const override { return table_->rowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return row >= 0 && row == table_->currentRow(); }
    // The tape's current row follows the calculation, not the reader.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    AccessibleTable& table() const { return *table_; }

private:
    std::shared_ptr<AccessibleTable> table_;
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};

}  // namespace zaro::tk::qt
