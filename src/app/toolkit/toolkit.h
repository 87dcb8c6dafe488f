// The windowing toolkit: makes dialogs and fonts, and offers the process-wide
// facilities (clipboard, message boxes, screen metrics, cursor, key state).
#pragma once

#include <memory>
#include <string_view>

#include "app/toolkit/clipboard.h"
#include "app/toolkit/dialog.h"

namespace zaro::tk {

class Toolkit {
public:
    virtual ~Toolkit() = default;

    virtual std::unique_ptr<Dialog> createDialog(const DialogTemplate& tmpl, DialogHandler& handler) = 0;
    virtual Clipboard& clipboard() = 0;
    // Caption and text in Windows-1252; type MB_ flags; returns an ID answer.
    virtual int messageBox(std::string_view caption, std::string_view text, std::uint32_t type) = 0;
    virtual int systemMetric(int index) const = 0;  // SM_ index
    virtual POINT cursorPos() const = 0;
    virtual void setCursorPos(POINT at) = 0;
    virtual bool isKeyDown(int virtualKey) const = 0;  // GetKeyState's high bit
    virtual int logPixelsY() const = 0;
};

// The process's toolkit: the Qt one in the program, the in-memory one in tests.
Toolkit& toolkit();
void setToolkit(Toolkit* toolkit);

}  // namespace zaro::tk
