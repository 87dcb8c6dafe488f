// The Qt toolkit: dialogs, clipboard, message boxes, screen metrics, cursor
// and key state. Needs a QApplication.
#pragma once

#include <QObject>
#include <set>

#include "toolkit/toolkit.h"

namespace zaro::tk::qt {

class QtClipboard : public Clipboard {
public:
    void setText(std::string_view ansi) override;
    std::string text() const override;
};

class QtToolkit : public Toolkit, private QObject {
public:
    QtToolkit();
    ~QtToolkit() override;

    using Toolkit::messageBox;
    std::unique_ptr<Dialog> createDialog(const DialogTemplate& tmpl, DialogHandler& handler) override;
    std::unique_ptr<Dialog> createOwnedDialog(const DialogTemplate& tmpl, DialogHandler& handler,
                                              const Dialog* owner) override;
    Clipboard& clipboard() override { return clipboard_; }
    int messageBox(std::string_view caption, std::string_view text, std::uint32_t type) override;
    int messageBox(const Dialog* owner, std::string_view caption, std::string_view text,
                   std::uint32_t type) override;
    int systemMetric(int index) const override;
    POINT cursorPos() const override;
    void setCursorPos(POINT at) override;
    bool isKeyDown(int virtualKey) const override;
    int logPixelsY() const override;
    void processPendingMessages() override;
    std::unique_ptr<EditControl> createChildEdit(CustomControl& parent, int id, const RECT& rect,
                                                 std::uint32_t style) override;
    std::unique_ptr<ComboBox> createChildComboBox(CustomControl& parent, int id, const RECT& rect,
                                                  std::uint32_t style) override;
    bool isKeyToggled(int virtualKey) const override { return virtualKey == VK_INSERT && insertToggled_; }
    void beep() override;

    // The folder of the icon resources (<name in lower case>.png).
    void setIconFolder(std::string folder) { iconFolder_ = std::move(folder); }

private:
    // Follows the keys held down, for isKeyDown.
    bool eventFilter(QObject* watched, QEvent* event) override;

    QtClipboard clipboard_;
    std::set<int> keysDown_;
    bool insertToggled_ = false;
    std::string iconFolder_;
};

}  // namespace zaro::tk::qt
