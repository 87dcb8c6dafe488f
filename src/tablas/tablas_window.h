// The table browser's window: every record of one open table in a grid,
// one column per field, edited in place through the cell editors, with keys
// to append, delete or recall, choose the order and the shown columns.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbf/db_server.h"
#include "grid/jgride.h"
#include "layout/datos_video.h"
#include "toolkit/dialog.h"

namespace zaro::tablas {

inline constexpr const char* kTitleSuffix = " - Tablas ZARO";
// Rows the grid shows when the layout store has none recorded for the table.
constexpr int kDefaultRows = 20;
// The narrowest window, so that the title stays readable with one column.
constexpr int kMinWindowWidth = 320;
constexpr tk::COLORREF kDeletedBackground = tk::rgb(255, 200, 200);
constexpr int kTablasGrid = 100;
// Posted to the window by its first paint; handled once the paint has finished.
constexpr std::uint32_t kMsgFirstPaint = tk::WM_USER + 300;

const tk::DialogTemplate& tablasTemplate();

// The parts of the layout store's window sequence for a table: its alias in
// pieces of three characters (the store pads a shorter last piece with "0"
// on the left), so that each table keeps its own record.
std::vector<std::string> sequenceParts(std::string_view alias);

class TablasWindow : public tk::DialogHandler, public grid::GridOwner {
public:
    // Shows every record of `server` (open; it must outlive the window).
    // Read-only: no cell opens an editor. With a layout store, the window
    // takes the place, rows and columns recorded under the table's alias.
    TablasWindow(dbf::DbServer& server, bool readOnly, layout::DatosVideo* store = nullptr);
    ~TablasWindow() override;
    TablasWindow(const TablasWindow&) = delete;
    TablasWindow& operator=(const TablasWindow&) = delete;

    tk::Dialog& window() { return *window_; }
    grid::JGride& grid() { return *grid_; }
    tk::CustomControl& gridControl() { return *control_; }
    std::string title() const;

    // Keys: Insert, Delete, F3, F4 and Esc.
    void appendRecord();
    void toggleDeleted();
    void chooseOrder();
    void chooseColumns();
    void close();
    // Records the window's place, the grid's rows and its columns with their
    // widths in the layout store, under the table's alias (the store writes
    // them with grabar()). Nothing without a store.
    void keepLayout();

    // Called once, after the first paint of the window has finished (the
    // grid's first page on the screen).
    void setOnFirstPaint(std::function<void()> done) { onFirstPaint_ = std::move(done); }

    // The grid's callbacks.
    bool gridTeclaControl(util::Symbol grid, int key) override;
    bool gridPonValor(util::Symbol grid, std::int64_t record, util::Symbol field, const util::Value& value) override;
    grid::RowColors gridPreguntaColor(util::Symbol grid, bool currentRow) override;
    util::Value columna(util::Symbol field) override;
    bool onClose() override;
    void onPainted() override;
    std::optional<std::int64_t> onMessage(const tk::Message& message) override;

private:
    std::vector<grid::GridField> fieldsOf() const;
    void showColumns(const std::vector<int>& fields);
    // The columns recorded for the table, as {field number, width}; empty
    // when none names a field of the table.
    std::vector<grid::ColumnSpec> recordedColumns() const;
    // Sizes the window to `rows` rows and the shown columns, at `place`'s
    // left and top (recorded, else centred), and the grid to its client area.
    void fitWindow(int rows, bool firstPlacement);

    dbf::DbServer& server_;
    bool readOnly_;
    layout::DatosVideo* store_;
    std::unique_ptr<tk::Dialog> window_;
    tk::CustomControl* control_ = nullptr;
    std::unique_ptr<grid::JGride> grid_;
    std::vector<grid::GridField> fields_;
    bool closed_ = false;
    std::function<void()> onFirstPaint_;
};

}  // namespace zaro::tablas
