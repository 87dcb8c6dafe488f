// The shell on Qt: QMenu for context menus, QFileDialog for file names and
// Qt Print Support for printing.
#pragma once

#include "toolkit/shell.h"

class QPrinter;
class QWidget;

namespace zaro::tk::qt {

class QtShell : public Shell {
public:
    std::optional<std::size_t> popupMenu(const Dialog* owner, const std::vector<MenuItem>& items) override;
    std::optional<SaveChoice> saveFileName(const Dialog* owner, std::string_view caption,
                                           const std::vector<FileType>& types) override;
    PrintOutcome print(const Dialog* owner, const PrintDocument& document) override;
    void setAccessibleName(Control& control, std::string_view name) override;
    void setAccessibleTable(CustomControl& control, std::shared_ptr<AccessibleTable> table) override;
    // Qt 6.4 has no announcement event: the text becomes the control's
    // accessible description, and an alert is raised on it.
    void announce(Control& control, std::string_view text) override;

    // Lays the document out on `printer` as a paper roll: the title on top,
    // then the lines in a monospaced font, shaded lines on a grey band, as
    // many pages as it takes. False when the printer cannot be painted on.
    static bool paint(QPrinter& printer, const PrintDocument& document);

protected:
    // The system's print dialog; false when the user cancels it.
    virtual bool choosePrinter(QPrinter& printer, QWidget* parent);
};

}  // namespace zaro::tk::qt
