// What a window asks of the desktop beyond its controls: a context menu at
// the mouse, a file name to save to, a printed document, and what screen
// readers say of its controls. Header-only, like
// the process's toolkit it sits beside; start-up installs the Qt one, tests a
// scripted one, and without either every request is declined.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zaro::tk {

class Dialog;
class Control;
class CustomControl;

struct MenuItem {
    std::string text;  // Windows-1252
    bool enabled = true;
};

// One choice of a save dialog's file types: "Texto (*.txt)" and "txt".
struct FileType {
    std::string description;  // Windows-1252
    std::string extension;    // without the dot
};

struct SaveChoice {
    std::filesystem::path path;  // ends in the chosen type's extension
    std::size_t type = 0;        // index into the types offered
};

// A document of monospaced lines, laid out as a paper roll.
struct PrintLine {
    std::string text;  // Windows-1252
    bool shaded = false;
};
struct PrintDocument {
    std::string title;  // Windows-1252; printed at the top
    std::vector<PrintLine> lines;
};

enum class PrintOutcome { Printed, Cancelled, NoPrinter, Failed };

// What a screen reader reads of a custom control that shows a table. Rows
// and columns count from 0; texts are Windows-1252.
class AccessibleTable {
public:
    virtual ~AccessibleTable() = default;
    virtual int rowCount() = 0;
    virtual int columnCount() = 0;
    virtual std::string columnName(int column) = 0;
    virtual std::string cellText(int row, int column) = 0;
    virtual int currentRow() = 0;  // -1 when there is none
};

class Shell {
public:
    virtual ~Shell() = default;
    // Shows the menu at the mouse cursor and waits; the chosen item, or
    // nullopt when the menu was dismissed.
    virtual std::optional<std::size_t> popupMenu(const Dialog* owner, const std::vector<MenuItem>& items) = 0;
    // The system's save dialog; nullopt when cancelled.
    virtual std::optional<SaveChoice> saveFileName(const Dialog* owner, std::string_view caption,
                                                   const std::vector<FileType>& types) = 0;
    // The system's print dialog, then the document on the chosen printer.
    virtual PrintOutcome print(const Dialog* owner, const PrintDocument& document) = 0;

    // Screen readers: the name a control is read by; a custom control read
    // as a table; a text spoken now on behalf of a control (a new result).
    virtual void setAccessibleName(Control& control, std::string_view name) {}
    virtual void setAccessibleTable(CustomControl& control, std::shared_ptr<AccessibleTable> table) {}
    virtual void announce(Control& control, std::string_view text) {}
};

// Declines everything: no menu, no file, no printer.
class NullShell : public Shell {
public:
    std::optional<std::size_t> popupMenu(const Dialog*, const std::vector<MenuItem>&) override { return std::nullopt; }
    std::optional<SaveChoice> saveFileName(const Dialog*, std::string_view, const std::vector<FileType>&) override {
        return std::nullopt;
    }
    PrintOutcome print(const Dialog*, const PrintDocument&) override { return PrintOutcome::NoPrinter; }
};

inline Shell*& currentShell() {
    static Shell* current = nullptr;
    return current;
}

// The process's shell; a NullShell when none is installed.
inline Shell& shell() {
    static NullShell none;
    Shell* current = currentShell();
    return current ? *current : none;
}
inline void setShell(Shell* shell) { currentShell() = shell; }

}  // namespace zaro::tk
