// A masked edit on an in-memory edit, with the in-memory toolkit installed
// and the Spanish separators and date format.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "edit/velmar_sle.h"
#include "toolkit/headless/headless_dialog.h"
#include "util/value.h"

namespace zaro::util {
void PrintTo(const Value& v, std::ostream* os);
}

namespace zaro::edit::test {

class EditFixture : public ::testing::Test {
protected:
    static constexpr int kEditId = 10;

    void SetUp() override;
    void TearDown() override;

    // A fresh edit of type `type` with `picture`, showing `buffer` (its
    // length must be the template's) and the caret at `caret` (1-based).
    VelmarSle& makeEdit(char type, const std::string& picture);
    void show(const std::string& buffer, int caret);
    tk::headless::HeadlessEdit& window() { return *dynamic_cast<tk::headless::HeadlessEdit*>(dialog_->control(kEditId)); }
    int caret() const { return sle_->curPos(); }
    const std::string& buffer() const { return sle_->editBuffer(); }
    // Through the window, as Windows delivers them.
    void key(int virtualKey);
    void type(std::string_view text);
    void select(int start, int end) { window().setSelection(start, end); }

    tk::headless::HeadlessToolkit toolkit_;
    tk::DialogHandler handler_;
    std::unique_ptr<tk::Dialog> dialog_;
    std::unique_ptr<VelmarSle> sle_;
};

}  // namespace zaro::edit::test
