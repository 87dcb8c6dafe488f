// A Calcu window on the in-memory toolkit, with a recording tape view and a
// shared folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/headless/headless_dialog.h"
#include "calc/calcu.h"
#include "resources/calcu_ids.h"
#include "resources/calcu_template.h"
#include "support/settings_guard.h"
#include "support/temp_folder.h"
#include "util/currency.h"
#include "util/settings.h"

namespace zaro::calc::testing {

namespace id = resources::calcu;

// Records what the calculator asks of its tape grid.
class RecordingTapeView : public TapeView {
public:
    // Counts each ponBien call the calculator makes, so a test can check whether it happened.
    void ponBien() override { ++ponBienCalls; }
    // Keeps the modes in call order; AllClearKeepsATypedAmountOnce expects exactly one kAll after
    // an all-clear.
    void refresh(grid::RefreshKind mode) override { refreshModes.push_back(mode); }
    int ponBienCalls = 0;
    std::vector<grid::RefreshKind> refreshModes;
};

// Each test gets a fresh headless toolkit, fixed number separators and currency settings, and an
// empty temporary root; the Calcu and its dialog exist only between open() and TearDown.
class CalcuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before any window is made, so Calcu and its dialog are built on the in-memory
        // toolkit.
        tk::setToolkit(&toolkit_);
        // Fixed separators keep expected texts such as "0,3" the same on every machine.
        util::setSeparators(util::NumberSeparators{'.', ','});
        util::monedas("Pesetas", "Euros", 166.386);
        // folder_ is only a path at this point: nothing creates it, so each test starts with no
        // tape file.
        ASSERT_FALSE(root_.path().empty());
        folder_ = root_ / "Comun";
    }
    void TearDown() override {
        // The dialog was created on *calcu_, so it is destroyed before the Calcu, and the toolkit
        // is unset last.
        dialog_.reset();
        calcu_.reset();
        tk::setToolkit(nullptr);
    }

    // Opens the window (reading the tape file, when there is one).
    void open() {
        // The old dialog is dropped before the old Calcu is replaced, so open() can be called
        // again in a loop.
        dialog_.reset();
        // The factory hands the new view out through the returned pointer; tape_ keeps only a
        // non-owning pointer to it.
        calcu_ = std::make_unique<Calcu>(folder_, [this](tk::Dialog&, table::JTabla&) {
            auto view = std::make_unique<RecordingTapeView>();
            tape_ = view.get();
            return view;
        });
        dialog_ = toolkit_.createDialog(resources::calcuTemplate(), *calcu_);
        dialog_->show();
    }

    // Creates folder_ if needed and writes the bytes as Calcu.dat; a test calls this before open()
    // so the tape is read when the window opens.
    void writeTapeFile(const std::string& bytes) {
        std::filesystem::create_directories(folder_);
        std::FILE* f = std::fopen((folder_ / "Calcu.dat").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Reads the whole file in 64 KiB chunks; a file that cannot be opened gives "<missing>", which
    // tests compare against to show that nothing was saved.
    std::string tapeFile() {
        std::FILE* f = std::fopen((folder_ / "Calcu.dat").c_str(), "rb");
        if (!f) return "<missing>";
        std::string bytes;
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
        std::fclose(f);
        return bytes;
    }

    // The cast holds because every dialog here comes from the fixture's headless toolkit.
    tk::headless::HeadlessDialog& dialog() { return static_cast<tk::headless::HeadlessDialog&>(*dialog_); }
    tk::headless::HeadlessEdit& entry() { return *dialog().as<tk::headless::HeadlessEdit>(id::kEntrada); }
    std::string text(int controlId) { return dialog().control(controlId)->text(); }
    std::string result() { return text(id::kResultado); }
    void click(int controlId) { dialog().as<tk::headless::HeadlessButton>(controlId)->click(); }

    // Types keys into the entry line as a keyboard sends them: each key's
    // virtual-key code, then its character.
    void type(std::string_view keys) {
        for (char c : keys) entry().pressKey(virtualKey(c), c);
    }
    // Digits and capitals send themselves, a lower-case letter sends its capital ('d', 100 − 32 =
    // 68, sends 'D'), '%' sends the '5' key, and any other character gets a fixed code.
    static int virtualKey(char c) {
        if (c >= '0' && c <= '9') return c;
        if (c >= 'a' && c <= 'z') return c - 32;
        if (c >= 'A' && c <= 'Z') return c;
        switch (c) {
        case '.': return tk::VK_DECIMAL;
        case ',': return 0xBC;
        case '+': return tk::VK_ADD;
        case '-': return tk::VK_SUBTRACT;
        case '*': return tk::VK_MULTIPLY;
        case '/': return tk::VK_DIVIDE;
        case '=': return 0xBB;
        case '%': return '5';
        default: return 0xBF;
        }
    }

    // The tape's rows after the lead rows, as "IMPORTE|OPERACION|TOTAL".
    std::vector<std::string> tapeRows() {
        std::vector<std::string> rows;
        table::JTabla& t = calcu_->cinta();
        // commit() first, so any pending edit is in the data that is read below.
        t.commit();
        // Indexing starts at Calcu::kLeadRows, so the lead rows are never part of the compared
        // list.
        for (std::size_t i = Calcu::kLeadRows; i < t.data()->size(); ++i) {
            const util::List& row = (*t.data())[i].list();
            // Columns 1, 0 and 2 are joined, so an amount of 12 with '+' and total 12 reads
            // "12|+|12".
            rows.push_back((*row)[1].text() + "|" + (*row)[0].text() + "|" + (*row)[2].text());
        }
        return rows;
    }

    tk::headless::HeadlessToolkit toolkit_;
    testsupport::SettingsGuard settings_;
    testsupport::TempFolder root_;
    std::filesystem::path folder_;  // the shared folder, made by the save
    std::unique_ptr<Calcu> calcu_;
    std::unique_ptr<tk::Dialog> dialog_;
    RecordingTapeView* tape_ = nullptr;
};

}  // namespace zaro::calc::testing
