// The value list dialog: a modal pick list placed beside the mouse pointer,
// shown by a grid over an in-memory table of the caller's rows. It answers
// the picked row, or in marking mode every ticked row, and leaves the
// answer in the pick-result register as well.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "grid/jgride.h"
#include "table/jtabla.h"
#include "toolkit/dialog.h"
#include "util/value.h"

namespace zaro::dialogs {

// The question the right button asks (Windows-1252).
inline constexpr std::string_view kTerminamosEligiendo = "\xBF Terminamos eligiendo ?";

class VAltLista : public tk::DialogHandler, public grid::GridOwner {
public:
    static constexpr int kRowHeight = 20;
    static constexpr tk::COLORREF kTickedBackground = tk::rgb(212, 212, 212);

    // Creates the dialog from its template and the grid "QOB" on its custom
    // control. `owner` owns the dialog and its closing question's box
    // (null: none).
    // Throws std::logic_error when the template's grid control is missing.
    explicit VAltLista(const tk::Dialog* owner);
    ~VAltLista() override;
    VAltLista(const VAltLista&) = delete;
    VAltLista& operator=(const VAltLista&) = delete;

    // Lays the grid out over `table` with `columns` (widths in characters,
    // turned into pixels here), sizes the dialog to whole rows within the
    // usable screen height, places it by the pointer and clears the
    // pick-result register. `table` must outlive the dialog.
    VAltLista& setupVideo(table::JTabla& table, std::vector<grid::GridField> columns, bool marking);
    // Puts the result in the register when `accept`, and ends the dialog.
    void termina(bool accept);

    tk::Dialog& window() { return *window_; }
    grid::JGride& grid() { return *grid_; }
    tk::CustomControl& gridControl() { return *control_; }
    bool marking() const { return marking_; }

    // The grid's callbacks.
    bool gridDobleClick(util::Symbol grid) override;
    bool gridTeclaControl(util::Symbol grid, int key) override;
    bool gridTeclaPulsada(util::Symbol grid, int character) override;
    bool gridPonValor(util::Symbol grid, std::int64_t record, util::Symbol field, const util::Value& value) override;
    bool gridBotonDerecho(util::Symbol grid) override;
    grid::RowColors gridPreguntaColor(util::Symbol grid, bool currentRow) override;

private:
    void flipTick();

    const tk::Dialog* owner_;
    std::unique_ptr<tk::Dialog> window_;
    tk::CustomControl* control_ = nullptr;
    std::unique_ptr<grid::JGride> grid_;
    table::JTabla* table_ = nullptr;
    bool marking_ = false;
};

// The table and the dialog of one ALTLISTA call, built and laid out; run()
// shows it modally. `layout` is a width in characters (every row is one
// value, left-aligned) or a list of {width, alignment} pairs (every row is
// a list of at least that many values). Throws std::invalid_argument for a
// layout of neither form or a row shorter than it.
class AltLista {
public:
    AltLista(const tk::Dialog* owner, const util::ValueList& rows, const util::Value& layout, std::string_view title,
             bool marking);
    VAltLista& dialog() { return *dialog_; }
    table::JTabla& table() { return *table_; }
    // Shows the dialog modally; then: in marking mode the list of picked
    // positions (empty when none or cancelled), otherwise the picked
    // position (0 when cancelled).
    util::Value run();

private:
    std::unique_ptr<table::JTabla> table_;
    std::unique_ptr<VAltLista> dialog_;
    bool marking_;
};

util::Value altLista(const tk::Dialog* owner, const util::ValueList& rows, const util::Value& layout,
                     std::string_view title, bool marking);

}  // namespace zaro::dialogs
