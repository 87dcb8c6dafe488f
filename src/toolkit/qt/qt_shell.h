// The shell on Qt: QMenu for context menus, QFileDialog for file names and,
// for printing, the print module (qt_print_module.h) unless told otherwise.
#pragma once

#include <functional>

#include "toolkit/shell.h"
#include "toolkit/qt/qt_printing.h"

class QWidget;

namespace zaro::tk::qt {

class QtShell : public Shell {
public:
    using PrintFunction = std::function<PrintOutcome(QWidget* parent, const QtPrintDocument& document)>;
    // Without `print`, the print module beside the program, loaded at the first print.
    explicit QtShell(PrintFunction print = {});

    std::optional<std::size_t> popupMenu(const Dialog* owner, const std::vector<MenuItem>& items) override;
    std::optional<SaveChoice> saveFileName(const Dialog* owner, std::string_view caption,
                                           const std::vector<FileType>& types) override;
    PrintOutcome print(const Dialog* owner, const PrintDocument& document) override;
    void setAccessibleName(Control& control, std::string_view name) override;
    void setAccessibleTable(CustomControl& control, std::shared_ptr<AccessibleTable> table) override;
    // Qt 6.4 has no announcement event: the text becomes the control's
    // accessible description, and an alert is raised on it.
    void announce(Control& control, std::string_view text) override;

private:
    PrintFunction print_;
};

}  // namespace zaro::tk::qt
