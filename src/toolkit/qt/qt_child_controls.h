// Edits and drop-down lists made as children of a custom control's surface
// (a grid's cell editors). They are destroyed with their wrapper; keys they
// do not want travel on to the surface, as a dialog key would.
#pragma once

#include <QPointer>
#include <memory>

#include "toolkit/child_controls.h"
#include "toolkit/qt/qt_controls.h"

namespace zaro::tk::qt {

// Hands the keys a child control does not want to its parent widget.
class ParentKeys : public DialogKeys {
public:
    explicit ParentKeys(QWidget* parent) : parent_(parent) {}
    void dialogKey(int virtualKey, bool shift) override;
    void command(int) override {}

private:
    QPointer<QWidget> parent_;
};

namespace detail {
struct ParentKeysHolder {
    explicit ParentKeysHolder(QWidget* parent) : parentKeys(std::make_unique<ParentKeys>(parent)) {}
    std::unique_ptr<ParentKeys> parentKeys;
};
}  // namespace detail

class QtChildEdit : private detail::ParentKeysHolder, public QtEdit, public WindowStyles {
public:
    QtChildEdit(QWidget* parent, int id, const RECT& rect, std::uint32_t style);
    ~QtChildEdit() override;

    std::uint32_t style() const override { return style_; }
    void setStyle(std::uint32_t style) override;
    std::uint32_t exStyle() const override { return exStyle_; }
    void setExStyle(std::uint32_t exStyle) override;

private:
    void applyStyles();
    QPointer<QWidget> guard_;
    std::uint32_t style_;
    std::uint32_t exStyle_ = WS_EX_CLIENTEDGE;
};

class QtChildComboBox : private detail::ParentKeysHolder, public QtComboBox, public WindowStyles {
public:
    QtChildComboBox(QWidget* parent, int id, const RECT& rect, std::uint32_t style);
    ~QtChildComboBox() override;

    std::uint32_t style() const override { return style_; }
    void setStyle(std::uint32_t style) override;
    std::uint32_t exStyle() const override { return exStyle_; }
    void setExStyle(std::uint32_t exStyle) override;

private:
    void applyStyles();
    QPointer<QWidget> guard_;
    std::uint32_t style_;
    std::uint32_t exStyle_ = WS_EX_CLIENTEDGE;
};

// The surface a custom control's children go on; null for other controls.
QWidget* childParentOf(CustomControl& control);

}  // namespace zaro::tk::qt
