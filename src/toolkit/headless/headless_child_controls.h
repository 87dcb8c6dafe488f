// In-memory child controls of a custom control: the edit and the drop-down
// list that a grid lays over a cell, with window styles tests can read.
#pragma once

#include <string>
#include <vector>

#include "toolkit/child_controls.h"
#include "toolkit/headless/headless_controls.h"

namespace zaro::tk::headless {

class HeadlessChildEdit : public HeadlessEdit, public WindowStyles {
public:
    HeadlessChildEdit(HeadlessDialog& owner, const ControlTemplate& t) : HeadlessEdit(owner, t), style_(t.style) {}
    std::uint32_t style() const override { return style_; }
    void setStyle(std::uint32_t style) override { style_ = style; }
    std::uint32_t exStyle() const override { return exStyle_; }
    void setExStyle(std::uint32_t exStyle) override { exStyle_ = exStyle; }

private:
    std::uint32_t style_;
    std::uint32_t exStyle_ = WS_EX_CLIENTEDGE;  // an edit's sunken edge, as created
};

// A drop-down list: Up and Down move the current item, Home and End go to
// the first and last, after the message filter.
class HeadlessComboBox : public ControlState<ComboBox>, public WindowStyles {
public:
    HeadlessComboBox(HeadlessDialog& owner, const ControlTemplate& t) : ControlState(owner, t), style_(t.style) {}

    std::string text() const override;
    void setText(std::string_view text) override;
    void setChoices(const std::vector<std::string>& choices) override;
    int currentIndex() const override { return current_; }
    void setCurrentIndex(int index) override;
    void setMessageFilter(MessageFilter filter) override { filter_ = std::move(filter); }
    std::int64_t sendMessage(const Message& message) override { return deliver(message).value_or(0); }
    void postMessage(const Message& message) override;
    void setFocus() override;

    std::uint32_t style() const override { return style_; }
    void setStyle(std::uint32_t style) override { style_ = style; }
    std::uint32_t exStyle() const override { return exStyle_; }
    void setExStyle(std::uint32_t exStyle) override { exStyle_ = exStyle; }

    // Test drivers, as HeadlessEdit's.
    std::optional<std::int64_t> deliver(const Message& m);
    bool pressKey(int virtualKey, char ch = 0);
    void loseFocus();
    const std::vector<std::string>& choices() const { return choices_; }

private:
    MessageFilter filter_;
    std::vector<std::string> choices_;
    int current_ = -1;
    std::uint32_t style_;
    std::uint32_t exStyle_ = WS_EX_CLIENTEDGE;
};

}  // namespace zaro::tk::headless
